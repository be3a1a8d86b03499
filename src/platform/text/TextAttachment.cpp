#include "platform/text/TextAttachment.h"

#include <cstring>

namespace platform {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t bigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

bool jpegSize(const uint8_t* p, size_t n, int& width, int& height) {
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) {
            ++i;
            continue;
        }
        uint8_t marker = p[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        uint16_t length = bigEndian16(p + i + 2);
        bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame && i + 9 <= n) {
            height = bigEndian16(p + i + 5);
            width = bigEndian16(p + i + 7);
            return width > 0 && height > 0;
        }
        if (length < 2)
            return false;
        i += 2 + length;
    }
    return false;
}

} // namespace

std::string imageTypeOfData(const Data& data) {
    const uint8_t* p = data.bytes();
    size_t n = data.length();
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return "image/png";
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return "image/jpeg";
    if (n >= 6 && (std::memcmp(p, "GIF87a", 6) == 0 || std::memcmp(p, "GIF89a", 6) == 0))
        return "image/gif";
    if (n >= 2 && p[0] == 'B' && p[1] == 'M')
        return "image/bmp";
    if (n >= 4 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0))
        return "image/tiff";
    return {};
}

bool imagePixelSize(const Data& data, int& width, int& height) {
    const uint8_t* p = data.bytes();
    size_t n = data.length();
    std::string type = imageTypeOfData(data);
    if (type == "image/png" && n >= 24) {
        width = static_cast<int>(bigEndian32(p + 16));
        height = static_cast<int>(bigEndian32(p + 20));
        return width > 0 && height > 0;
    }
    if (type == "image/jpeg")
        return jpegSize(p, n, width, height);
    if (type == "image/gif" && n >= 10) {
        width = p[6] | (p[7] << 8);
        height = p[8] | (p[9] << 8);
        return width > 0 && height > 0;
    }
    if (type == "image/bmp" && n >= 26) {
        width = static_cast<int>(p[18] | (p[19] << 8) | (p[20] << 16) | (uint32_t(p[21]) << 24));
        int32_t h = static_cast<int32_t>(p[22] | (p[23] << 8) | (p[24] << 16) | (uint32_t(p[25]) << 24));
        height = h < 0 ? -h : h;
        return width > 0 && height > 0;
    }
    return false;
}

TextAttachment TextAttachment::withContents(std::string fileName, Data contents) {
    TextAttachment attachment;
    attachment.fileName = std::move(fileName);
    attachment.type = imageTypeOfData(contents);
    int width = 0, height = 0;
    if (imagePixelSize(contents, width, height)) {
        attachment.width = width;
        attachment.height = height;
    }
    attachment.contents = std::move(contents);
    return attachment;
}

std::string TextAttachment::fileExtension() const {
    if (type == "image/png")
        return "png";
    if (type == "image/jpeg")
        return "jpg";
    if (type == "image/gif")
        return "gif";
    if (type == "image/bmp")
        return "bmp";
    if (type == "image/tiff")
        return "tiff";
    if (type == "image/x-wmf")
        return "wmf";
    if (type == "image/x-emf")
        return "emf";
    if (type == "image/x-pict")
        return "pict";
    return "dat";
}

} // namespace platform
