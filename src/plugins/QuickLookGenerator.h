#pragma once

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/GeometryTypes.h"

#include <memory>
#include <string>

// Previews and thumbnails of document packages, drawn from the preview picture the application stores in
// every package. Each call reads the package on its own. A package without a usable picture gives null
// (with a logged line), and the file browser then shows its default icon.

// The preview picture at its full pixel size.
std::shared_ptr<platform::BitmapImageRep> GeneratePreviewForURL(const std::string& path);

// The thumbnail for a largest size of W by H points: a bitmap of 2W by 2H pixels filled near-white, with the
// picture scaled into it and centred.
std::shared_ptr<platform::BitmapImageRep> GenerateThumbnailForURL(const std::string& path, platform::Size maximumSize);

// A transparent bitmap of width by height pixels with the picture drawn into it, centred: a wider picture
// fills the width, any other the height.
std::shared_ptr<platform::BitmapImageRep> CreateScaleImageProportionalToSize(const platform::BitmapImageRep& image,
                                                                             int width, int height);
