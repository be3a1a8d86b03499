#pragma once

#include "platform/graphics/Image.h"

#include <optional>
#include <string>

// Resized, faded and reflected copies of images and the lookup of images in resource folders.

// The image drawn scaled into the whole new size at an opacity, with high-quality interpolation.
platform::Image imageWithSizeFraction(const platform::Image& image, platform::Size size, float fraction);
platform::Image imageWithSize(const platform::Image& image, platform::Size size);
// The image upside down, fading from half opacity at its top edge to nothing `amount` of its height
// below; the rest transparent.
platform::Image reflectedImageAmountReflected(const platform::Image& image, float amount);
// An image file of the resources in `folder`, preferring its "@2x" form on a high-resolution screen.
// A name without extension tries TIFF, PNG, JPEG and GIF files in turn; the path it finds is kept
// for the process. Without a folder, the resources' named image.
std::optional<platform::Image> imageNamedInDirectory(const std::string& name, const std::string& folder);
// A capture of part of the screens (y-up screen coordinates) through the windowing backend; none when it
// cannot read the screen (headless).
std::optional<platform::Image> captureScreenImageForRect(const platform::Rect& rect);
