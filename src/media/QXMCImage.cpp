/*
 * Loads a picture from its file and derives smaller versions of it. A thumbnail is looked for in
 * the storage's cache, then in the stored thumbnail file, and is otherwise drawn as a preview;
 * what is found or made goes into the cache. The full picture is loaded only in image(), whose
 * broken flag stops further attempts after one failure.
 */
#include "media/QXMCImage.h"

#include "media/QXMCStorage.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cmath>

using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

constexpr double ThumbnailSide = 128;
constexpr double DirectDrawingLimit = 5000;

// The image redrawn into a new bitmap of pixel size (width, height), high interpolation.
Image redrawImage(const Image& image, Size size, const Rect& into) {
    return Image::withSize(size, false, [&](const Rect&) {
        if (auto* graphics = platform::Graphics::current())
            graphics->setImageInterpolation(platform::ImageInterpolation::High);
        image.drawInRect(into, {}, platform::CompositingOperation::SourceOver, 1);
    });
}

std::pair<double, double> pixelSize(const Image& image) {
    if (auto rep = image.bestRepresentationForScale(1e6))
        return {double(rep->pixelsWide()), double(rep->pixelsHigh())};
    return {image.size().width, image.size().height};
}

} // namespace

std::optional<Image> QXMCImage::image() const {
    if (m_brokenItem)
        return std::nullopt;
    auto path = filePath();
    std::optional<Image> picture = path ? Image::withContentsOfFile(*path) : std::nullopt;
    if (!picture || !picture->isValid()) {
        // The exchange makes one caller the first even when several threads fail together, so the
        // log gets one line per item.
        if (!m_brokenItem.exchange(true))
            platform::log("Broken image " + path.value_or(""));
        return std::nullopt;
    }
    return picture;
}

QXMCImage::Reduction QXMCImage::reductionForPixels(double w, double h, double W, double H) {
    double tw = W, th = H;
    // The longer side takes the box's side and the other follows: 4000 × 3000 into 128 × 128 gives
    // 128 × 96 and a scale of 0.032.
    if (h - w > 0)
        tw = W * w / h;
    else
        th = H * h / w;
    tw = std::clamp(std::ceil(tw), 1.0, W);
    th = std::clamp(std::ceil(th), 1.0, H);
    const double scale = std::min(1.0, double(std::min(float(tw / w), float(th / h))));
    return {tw, th, scale};
}

std::optional<Image> QXMCImage::previewCIWithSize(Size size) const {
    if (size.width <= 0 || size.height <= 0)
        return std::nullopt;
    auto picture = image();
    if (!picture)
        return std::nullopt;
    auto [w, h] = pixelSize(*picture);
    // A picture that fits is returned as it is, so this path never enlarges.
    if (w <= size.width && h <= size.height)
        return picture;
    Reduction r = reductionForPixels(w, h, size.width, size.height);
    // At least one pixel is kept: 10000 × 1 into 128 × 128 has a scale of 0.0128, and the height
    // would otherwise round to 0.
    Size target{std::max(1.0, std::round(w * r.scale)), std::max(1.0, std::round(h * r.scale))};
    return redrawImage(*picture, target, Rect(0, 0, target.width, target.height));
}

std::optional<Image> QXMCImage::imageByScalingProportionallyToSize(Size size) const {
    auto picture = image();
    if (!picture || !picture->isValid() || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    Size source = picture->size();
    Rect into(0, 0, size.width, size.height);
    if (!(source == size)) {
        const float rw = float(size.width / source.width), rh = float(size.height / source.height);
        const float k = std::min(rw, rh);
        const double dw = source.width * k, dh = source.height * k;
        into = Rect(0, 0, dw, dh);
        // The side with room to spare is centred: 200 × 100 into 128 × 128 is drawn 128 × 64 at y
        // = 32.
        if (rh > rw)
            into.origin.y = (size.height - dh) / 2;
        else if (rw > rh)
            into.origin.x = (size.width - dw) / 2;
    }
    return redrawImage(*picture, size, into);
}

std::optional<Image> QXMCImage::previewWithSize(Size size) const {
    auto picture = image();
    if (!picture)
        return std::nullopt;
    // A picture of 5000 or more on either side skips the reduction; its preview then has exactly
    // the requested size, with empty margins where the proportions differ.
    if (picture->size().width < DirectDrawingLimit && picture->size().height < DirectDrawingLimit)
        if (auto preview = previewCIWithSize(size))
            return preview;
    return imageByScalingProportionallyToSize(size);
}

std::optional<Image> QXMCImage::thumbnailImage() const {
    const std::string key = thumbnailKey();
    auto& storage = this->storage();
    if (auto cached = storage.cachedObjectForKey(key))
        return cached;
    if (auto path = thumbnailPath())
        if (auto stored = Image::withContentsOfFile(*path); stored && stored->isValid()) {
            storage.saveInCacheObject(*stored, key, 0);
            return stored;
        }
    auto preview = previewWithSize(Size{ThumbnailSide, ThumbnailSide});
    // Only a real picture is cached; after a failed load the broken flag keeps the next try cheap.
    if (preview)
        storage.saveInCacheObject(*preview, key, 1);
    return preview;
}

bool QXMCImage::isThumbnailLoaded() const {
    return storage().cachedObjectForKey(thumbnailKey()).has_value();
}
