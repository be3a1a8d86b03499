#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttributes.h"

#include <string>

// Labels of the chart: the system font of a size in a colour and an alignment.
platform::TextAttributes QXGanttLabelAttributes(double fontSize, const platform::Color& color,
                                                platform::TextAlignment alignment = platform::TextAlignment::Left);
// The size of a label in those attributes; zero for an empty text.
platform::Size QXGanttLabelSize(const std::string& text, const platform::TextAttributes& attributes);
// Draws a label in a rectangle, its first line at the rectangle's top edge.
void QXGanttDrawLabel(const std::string& text, const platform::TextAttributes& attributes, const platform::Rect& rect);
