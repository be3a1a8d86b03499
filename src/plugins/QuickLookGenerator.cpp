/*
 * Draws previews and thumbnails from the picture stored inside a document package. Both entry
 * functions get the decoded picture from pictureFromPackage, which checks its pixel size before
 * decoding, and return null when it does. They then draw into a new bitmap through the current
 * graphics, so a CurrentScope must be alive around each drawPicture call. The thumbnail goes
 * through two bitmaps: one for scaling and one for the background.
 */
#include "plugins/QuickLookGenerator.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "plugins/PictureSize.h"
#include "plugins/QXPackageReader.h"

#include <array>
#include <cmath>

using platform::BitmapImageRep;
using platform::Graphics;
using platform::Rect;

namespace {

// A larger picture is refused before decoding: a few bytes of compressed picture could otherwise ask for
// gigabytes of bitmap.
constexpr uint64_t kMaximumPixels = 64u << 20;

// The package's picture under the first of the names, decoded; null with the logged reason.
std::shared_ptr<BitmapImageRep> pictureFromPackage(const std::string& path, const std::array<const char*, 3>& names,
                                                   const char* purpose) {
    // An unreadable package is not handled here; the loop then finds no name and the failure is
    // logged below.
    auto package = QXPackageReader::withFilePath(path);
    const char* found = nullptr;
    // The order of the names is the order of preference, and the search stops at the first one
    // present.
    for (const char* name : names)
        if (package && package->hasEntryNamed(name)) {
            found = name;
            break;
        }
    if (!found) {
        platform::logf("PlexmoraQL: %s image not created for %s", purpose, path.c_str());
        return nullptr;
    }
    // The entry can exist and still be refused by the reader. The remaining names are not tried in
    // that case.
    auto data = package->dataByName(found);
    auto size = data ? pictureSize(*data) : std::nullopt;
    // The product is formed in 64 bits because 65536 by 65536 would wrap to 0 in 32. A picture of
    // 8192 by 8192 is exactly at the limit and passes.
    if (size && uint64_t(size->first) * size->second > kMaximumPixels) {
        platform::logf("PlexmoraQL: %s picture of %u by %u pixels refused", purpose, size->first, size->second);
        return nullptr;
    }
    // A picture whose size could not be read is not decoded, since the limit could not be applied
    // to it.
    auto image = size ? platform::Image::withData(*data) : std::nullopt;
    if (!image) {
        platform::logf("%s imageSource not created", purpose);
        return nullptr;
    }
    if (image->representations().empty()) {
        platform::logf("%s image not created", purpose);
        return nullptr;
    }
    return image->representations().front();
}

void drawPicture(const BitmapImageRep& picture, const Rect& rect) {
    Graphics::current()->setImageInterpolation(platform::ImageInterpolation::High);
    Graphics::current()->drawBitmap(picture, rect, {}, platform::CompositingOperation::SourceOver, 1);
}

} // namespace

std::shared_ptr<BitmapImageRep> CreateScaleImageProportionalToSize(const BitmapImageRep& image, int width, int height) {
    // Held as doubles so that the divisions below keep their fractions. A 400 by 200 picture in a
    // 100 by 100 box is drawn 100 wide and 200 * 100 / 400 = 50 high, starting at x 0 and y 25.
    const double w = image.pixelsWide(), h = image.pixelsHigh();
    const double drawnWidth = w > h ? width : w * width / h;
    const double drawnHeight = w > h ? h * height / w : height;
    auto bitmap = BitmapImageRep::make(width, height);
    auto graphics = Graphics::withBitmap(bitmap);
    // Makes the new bitmap the target of drawPicture until the function returns.
    Graphics::CurrentScope scope(*graphics);
    drawPicture(image, Rect((width - drawnWidth) / 2, (height - drawnHeight) / 2, drawnWidth, drawnHeight));
    return bitmap;
}

std::shared_ptr<BitmapImageRep> GeneratePreviewForURL(const std::string& path) {
    auto picture = pictureFromPackage(path, {"preview", "preview.jpg", "preview.png"}, "preview");
    if (!picture)
        return nullptr;
    auto bitmap = BitmapImageRep::make(picture->pixelsWide(), picture->pixelsHigh());
    auto graphics = Graphics::withBitmap(bitmap);
    Graphics::CurrentScope scope(*graphics);
    drawPicture(*picture, Rect(0, 0, picture->pixelsWide(), picture->pixelsHigh()));
    return bitmap;
}

std::shared_ptr<BitmapImageRep> GenerateThumbnailForURL(const std::string& path, platform::Size maximumSize) {
    auto picture = pictureFromPackage(path, {"preview", "preview.png", "preview.jpg"}, "thumbnail");
    if (!picture)
        return nullptr;
    // Two pixels for each point: a largest size of 128 by 128 points gives 256 by 256 pixels.
    const int width = int(std::lround(2 * maximumSize.width)), height = int(std::lround(2 * maximumSize.height));
    auto scaled = CreateScaleImageProportionalToSize(*picture, width, height);
    auto bitmap = BitmapImageRep::make(width, height);
    auto graphics = Graphics::withBitmap(bitmap);
    Graphics::CurrentScope scope(*graphics);
    graphics->setFillColor(platform::Color::rgb(0.99, 0.99, 1.0, 1));
    // The fill has to come before the picture, or it would cover it. It shows through the
    // transparent margins of the scaled bitmap: a 400 by 200 picture in 256 by 256 pixels leaves a
    // band of 64 above and below.
    graphics->fillRect(Rect(0, 0, width, height));
    // The scaled bitmap already has this size, so no further scaling takes place.
    drawPicture(*scaled, Rect(0, 0, width, height));
    return bitmap;
}
