#include "utilities/ConvenientSaving.h"

#include "platform/media/MoviePoster.h"

using platform::Data;
using platform::Image;

namespace {
bool save(const Image& image, Image::FileType type, const std::string& path, platform::Error* error) {
    platform::Error encoding;
    const Data data = image.representationUsingType(type, Image::defaultJPEGQuality(), &encoding);
    if (data.empty()) {
        platform::setError(error, !encoding.domain.empty()
                                      ? encoding
                                      : platform::Error(platform::GraphicsErrorDomain, 512,
                                                        "The image could not be saved.", "The image has no bitmap."));
        return false;
    }
    return data.writeToFile(path, true, error);
}
} // namespace

Data PNGRepresentation(const Image& image) {
    return image.pngRepresentation();
}

Data JPGRepresentation(const Image& image) {
    return image.jpegRepresentation();
}

bool saveAsPNGToFileError(const Image& image, const std::string& path, platform::Error* error) {
    return save(image, Image::FileType::PNG, path, error);
}

bool saveAsJPGToFileError(const Image& image, const std::string& path, platform::Error* error) {
    return save(image, Image::FileType::JPEG, path, error);
}

bool saveAsTIFFToFileError(const Image& image, const std::string& path, platform::Error* error) {
    return save(image, Image::FileType::TIFF, path, error);
}

std::optional<Image> posterImageFromMovieError(const std::string& path, platform::Error* error) {
    // The frame at 1/60 s; a file that gives none leaves the error as it was.
    (void)error;
    return platform::posterFrameOfMovie(path, 1.0 / 60.0);
}
