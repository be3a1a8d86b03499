#pragma once

#include "platform/foundation/Data.h"

#include <string>

namespace platform {

// The contents of an attachment character (U+FFFC): a named file's bytes, often an image.
struct TextAttachment {
    std::string fileName;
    Data contents;
    std::string type; // a MIME type: "image/png", "image/jpeg", "image/x-wmf", ...; empty when unknown
    double width = 0; // shown size in points; 0 when not known
    double height = 0;

    // An attachment of the bytes with the type and the pixel size (as points) read from the image header.
    static TextAttachment withContents(std::string fileName, Data contents);

    bool isImage() const { return type.rfind("image/", 0) == 0; }
    // The usual file extension of the type ("png", "jpg"), or "dat".
    std::string fileExtension() const;

    friend bool operator==(const TextAttachment&, const TextAttachment&) = default;
};

// The type of image bytes by their signature ("image/png", "image/jpeg", ...), or empty.
std::string imageTypeOfData(const Data& data);
// The pixel size of PNG, JPEG, GIF or BMP bytes; false when the header cannot be read.
bool imagePixelSize(const Data& data, int& width, int& height);

} // namespace platform
