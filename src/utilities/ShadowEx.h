#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Shadow.h"

#include <optional>

// Shadows by offset or by angle and distance, optionally scaled to the current context, and the
// drawing of a path's shadow alone. Without a colour a shadow keeps the default shadow colour.

platform::Shadow shadowWithOffsetBlurRadiusColorUseContextScale(platform::Size offset, double blurRadius,
                                                                const std::optional<platform::Color>& color,
                                                                bool useContextScale);
platform::Shadow shadowWithOffsetBlurRadiusColor(platform::Size offset, double blurRadius,
                                                 const std::optional<platform::Color>& color);
platform::Shadow shadowWithAngleDistanceBlurRadiusColorUseContextScale(double angle, double distance, double blurRadius,
                                                                       const std::optional<platform::Color>& color,
                                                                       bool useContextScale);
platform::Shadow shadowWithAngleDistanceBlurRadiusColor(double angle, double distance, double blurRadius,
                                                        const std::optional<platform::Color>& color);

// Radians from the positive x axis; 0 for a zero offset.
double angle(const platform::Shadow& shadow);
void setAngle(platform::Shadow& shadow, double angle);
double distance(const platform::Shadow& shadow);
void setDistance(platform::Shadow& shadow, double distance);

// Draws only the shadow that the filled path would cast, at an opacity.
void drawUsingBezierPathAlpha(const platform::Shadow& shadow, const platform::BezierPath& path, double alpha);
void drawUsingBezierPath(const platform::Shadow& shadow, const platform::BezierPath& path);

// The current context's horizontal scale (1 without a context).
double contextScale();
