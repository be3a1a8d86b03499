#include "utilities/NSImageEx.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ScreenAccess.h"
#include "utilities/FillGradient.h"
#include "utilities/NSWorkspaceEx.h"

#include <map>

using platform::Bundle;
using platform::Color;
using platform::Graphics;
using platform::Image;

Image imageWithSizeFraction(const Image& image, platform::Size size, float fraction) {
    return Image::withSize(size, false, [&](const platform::Rect& r) {
        Graphics* g = Graphics::current();
        g->setImageInterpolation(platform::ImageInterpolation::High);
        image.drawInRect(r, {}, platform::CompositingOperation::SourceOver, fraction);
        g->setImageInterpolation(platform::ImageInterpolation::Default);
    });
}

Image imageWithSize(const Image& image, platform::Size size) {
    return imageWithSizeFraction(image, size, 1);
}

Image reflectedImageAmountReflected(const Image& image, float amount) {
    platform::Size size = image.size();
    return Image::withSize(size, false, [&](const platform::Rect&) {
        Graphics* g = Graphics::current();
        g->translate(0, size.height);
        g->scale(1, -1);
        fillGradientFromToAngle(platform::BezierPath::withRect({0, 0, size.width, amount * size.height}),
                                Color::whiteColor().withAlpha(0.5), Color::whiteColor().withAlpha(0), 90);
        image.drawAtPoint({0, 0}, {}, platform::CompositingOperation::SourceIn, 1);
    });
}

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string withoutDoubleSuffix(const std::string& base) {
    return endsWith(base, "@2x") ? base.substr(0, base.size() - 3) : base;
}

std::string withDoubleSuffix(const std::string& base) {
    return endsWith(base, "@2x") ? base : base + "@2x";
}

} // namespace

std::optional<Image> imageNamedInDirectory(const std::string& name, const std::string& folder) {
    if (folder.empty())
        return Image::named(name);
    Bundle& bundle = Bundle::main();
    const bool highResolution = mainScreenScale() > 1;
    std::string path;
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        std::string base = name.substr(0, dot), type = name.substr(dot + 1);
        if (highResolution)
            path = bundle.pathForResource(withDoubleSuffix(base), type, folder);
        if (path.empty())
            path = bundle.pathForResource(withoutDoubleSuffix(base), type, folder);
    } else {
        // The paths found are kept for the life of the process (main thread only).
        static std::map<std::string, std::string> cache;
        std::string key = folder + "/" + name;
        if (auto it = cache.find(key); it != cache.end()) {
            path = it->second;
        } else {
            static const char* const kTypes[] = {"TIFF", "tiff", "TIF", "tif", "PNG", "png", "JPEG",
                                                 "jpeg", "JPG",  "jpg", "JPE", "jpe", "GIF", "gif"};
            for (const char* type : kTypes) {
                if (highResolution)
                    path = bundle.pathForResource(withDoubleSuffix(name), type, folder);
                if (path.empty())
                    path = bundle.pathForResource(withoutDoubleSuffix(name), type, folder);
                if (!path.empty()) {
                    cache[key] = path;
                    break;
                }
            }
        }
    }
    if (path.empty())
        return std::nullopt;
    return Image::withContentsOfFile(path);
}

std::optional<Image> captureScreenImageForRect(const platform::Rect& rect) {
    auto bitmap = platform::ScreenAccess::shared().captureScreenRect(rect);
    if (!bitmap)
        return std::nullopt;
    Image image(rect.size);
    image.addRepresentation(std::move(bitmap));
    return image;
}
