#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A picture of a size in points with one or more bitmap representations (sizes of an icon, or 1x and
// 2x forms). Copies share their bitmaps.
class Image {
public:
    enum class FileType { PNG, JPEG, TIFF };

    Image() = default;
    explicit Image(Size size) : m_size(size) {}

    // Decodes PNG, JPEG, GIF (its first frame), TIFF, BMP and ICO (every size it holds).
    static std::optional<Image> withData(const Data& data, Error* error = nullptr);
    static std::optional<Image> withContentsOfFile(const std::string& path, Error* error = nullptr);
    // An image of the application's resources by name, with or without its extension.
    static std::optional<Image> named(const std::string& name);
    // An image of `size` holding one bitmap of scale `scale` into which `drawing` has drawn, with
    // that bitmap's context current; the rect is (0, 0, size).
    static Image withSize(Size size, bool flipped, const std::function<void(const Rect&)>& drawing, double scale = 1);

    Size size() const { return m_size; }
    void setSize(Size size) { m_size = size; }
    bool isValid() const { return !m_reps.empty() && m_size.width > 0 && m_size.height > 0; }

    const std::vector<std::shared_ptr<BitmapImageRep>>& representations() const { return m_reps; }
    void addRepresentation(std::shared_ptr<BitmapImageRep> rep);
    void removeRepresentation(const std::shared_ptr<BitmapImageRep>& rep);
    // The bitmap to draw at `scale` device pixels per point: the smallest that has at least the
    // pixels needed, else the largest.
    std::shared_ptr<BitmapImageRep> bestRepresentationForScale(double scale) const;
    std::shared_ptr<BitmapImageRep> bestRepresentationForPixels(double pixelsWide, double pixelsHigh) const;

    // Draws into the current context. An empty fromRect is the whole image.
    void drawInRect(const Rect& rect, const Rect& fromRect = {},
                    CompositingOperation operation = CompositingOperation::SourceOver, double fraction = 1,
                    bool respectFlipped = false) const;
    void drawAtPoint(Point point, const Rect& fromRect = {},
                     CompositingOperation operation = CompositingOperation::SourceOver, double fraction = 1) const;

    // Encodes the largest bitmap; empty data for an image without one or when the encoder fails. JPEG quality is 0..1.
    Data representationUsingType(FileType type, double jpegQuality = defaultJPEGQuality(),
                                 Error* error = nullptr) const;
    Data pngRepresentation() const { return representationUsingType(FileType::PNG); }
    Data jpegRepresentation(double quality = defaultJPEGQuality()) const {
        return representationUsingType(FileType::JPEG, quality);
    }
    Data tiffRepresentation() const { return representationUsingType(FileType::TIFF); }

    static double defaultJPEGQuality() { return 0.9; }
    // Encoders of one bitmap. JPEG has no alpha: transparent pixels are composited over white.
    static Data encode(const BitmapImageRep& bitmap, FileType type, double jpegQuality = defaultJPEGQuality(),
                       Error* error = nullptr);

private:
    Size m_size;
    std::vector<std::shared_ptr<BitmapImageRep>> m_reps;
};

} // namespace platform
