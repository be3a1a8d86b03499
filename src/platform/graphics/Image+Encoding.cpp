/*
 * Turns bitmaps into the bytes of a picture file. PNG goes to its own writer, JPEG and TIFF share
 * a row writer, and an image is saved through a single one of its bitmaps.
 */
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageRowWriter.h"
#include "platform/graphics/PNGWriter.h"

namespace platform {

Data Image::encode(const BitmapImageRep& bitmap, FileType type, double jpegQuality, Error* error) {
    switch (type) {
    case FileType::PNG:
        return PNGWriter::encode(bitmap);
    case FileType::JPEG:
        return ImageRowWriter::encode(bitmap, ImageRowWriter::Format::JPEG, jpegQuality, error);
    case FileType::TIFF:
        return ImageRowWriter::encode(bitmap, ImageRowWriter::Format::TIFF, jpegQuality, error);
    }
    return {};
}

Data Image::representationUsingType(FileType type, double jpegQuality, Error* error) const {
    std::shared_ptr<BitmapImageRep> largest;
    // The bitmap with the most pixels wins; among equals the first added stays.
    for (const auto& rep : m_reps)
        if (!largest || rep->pixelsWide() * rep->pixelsHigh() > largest->pixelsWide() * largest->pixelsHigh())
            largest = rep;
    // Without bitmaps the answer is empty and `error` is left untouched.
    if (!largest)
        return {};
    return encode(*largest, type, jpegQuality, error);
}

} // namespace platform
