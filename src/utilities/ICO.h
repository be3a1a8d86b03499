#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"

#include <memory>

// Windows icon data holding every standard size an image has: 256, 128, 64, 56, 48, 36, 32, 28, 24,
// 20 and 16 pixels square, as 32-bit bitmaps with straight (unpremultiplied) alpha.

// A w x h bitmap of the image's representation of exactly that pixel size; none without one.
std::shared_ptr<platform::BitmapImageRep> imageRepresentationForSize(const platform::Image& image, platform::Size size);
// With force, also without one: the whole image drawn unscaled at the origin.
std::shared_ptr<platform::BitmapImageRep> imageRepresentationForSizeForce(const platform::Image& image,
                                                                          platform::Size size, bool force);
platform::Data ICORepresentation(const platform::Image& image);
