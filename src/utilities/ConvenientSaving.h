#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Image.h"

#include <optional>
#include <string>

// Image file data: PNG, JPEG (the default quality) and TIFF of the image's largest bitmap; empty
// data for an image without one.
platform::Data PNGRepresentation(const platform::Image& image);
platform::Data JPGRepresentation(const platform::Image& image);
// Write the data to the path atomically (a file already there is replaced only once the new one is whole); false
// with an error for an image without a bitmap, one the encoder refuses, or a failed write.
bool saveAsPNGToFileError(const platform::Image& image, const std::string& path, platform::Error* error = nullptr);
bool saveAsJPGToFileError(const platform::Image& image, const std::string& path, platform::Error* error = nullptr);
bool saveAsTIFFToFileError(const platform::Image& image, const std::string& path, platform::Error* error = nullptr);
// A movie's frame at 1/60 second. There is no movie decoding yet: always none.
std::optional<platform::Image> posterImageFromMovieError(const std::string& path, platform::Error* error = nullptr);
