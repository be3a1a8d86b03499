#include "core/HSImageUtility.h"

#include "core/CLException.h"
#include "core/CLFileHandle.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct ImageRecord {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t components = 0;
};

struct KindEntry {
    HSImageType type;
    const char* mime;
    const char* extensions[3];
};

const KindEntry kKinds[] = {
    {HSImageTypeGIF, "image/gif", {"gif"}},           {HSImageTypeJPEG, "image/jpg", {"jpeg", "jpe", "jpg"}},
    {HSImageTypePNG, "image/png", {"png"}},           {HSImageTypeSWF, "image/swf", {"swf"}},
    {HSImageTypeTIFF, "image/tiff", {"tiff", "tif"}}, {HSImageTypeWMF, "image/x-wmf", {"wmf"}},
    {HSImageTypeEMF, "image/x-emf", {"emf"}},         {HSImageTypeBMP, "image/bmp", {"bmp"}},
    {HSImageTypePDF, "image/pdf", {"pdf"}},           {HSImageTypeICO, "image/ico", {"ico"}},
};

const KindEntry* _entry(HSImageType type) {
    for (const KindEntry& entry : kKinds) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

uint16_t _le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t _le32(const uint8_t* p) {
    return static_cast<uint32_t>(_le16(p)) | (static_cast<uint32_t>(_le16(p + 2)) << 16);
}

uint16_t _be16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t _be32(const uint8_t* p) {
    return (static_cast<uint32_t>(_be16(p)) << 16) | _be16(p + 2);
}

void _readAt(CLFileHandle* handle, unsigned long long offset, void* buffer, uint64_t length) {
    handle->seekToFileOffset(offset);
    handle->readBytesLength(buffer, length);
}

bool _isFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A byte of the data, or -1 at its end.
int _nextByte(CLFileHandle* handle) {
    uint8_t byte;
    return handle->_readBytes(&byte, 1) == 1 ? byte : -1;
}

bool _jpegSize(CLFileHandle* handle, ImageRecord& record) {
    handle->seekToFileOffset(0);
    if (_nextByte(handle) != 0xFF || _nextByte(handle) != 0xD8)
        return false;
    for (;;) {
        int byte;
        while ((byte = _nextByte(handle)) != 0xFF) {
            if (byte < 0)
                return false;
        }
        while ((byte = _nextByte(handle)) == 0xFF) {
        }
        if (byte < 0)
            return false;
        auto marker = static_cast<uint8_t>(byte);
        if (marker == 0xD9 || marker == 0xDA)
            return false;
        uint8_t header[7];
        if (_isFrameMarker(marker)) {
            handle->readBytesLength(header, sizeof(header));
            record.depth = header[2];
            record.height = _be16(header + 3);
            record.width = _be16(header + 5);
            uint8_t components;
            handle->readBytesLength(&components, 1);
            record.components = components;
            return true;
        }
        handle->readBytesLength(header, 2);
        handle->seekToFileOffset(handle->offsetInFile() + _be16(header) - 2);
    }
}

// The first image directory's width, height and bits per sample.
bool _tiffSize(CLData* data, ImageRecord& record) {
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    uint64_t length = data->length();
    bool little = bytes[0] == 'I';
    auto get16 = [&](uint64_t at) { return little ? _le16(bytes + at) : _be16(bytes + at); };
    auto get32 = [&](uint64_t at) { return little ? _le32(bytes + at) : _be32(bytes + at); };
    if (length < 8)
        return false;
    uint64_t directory = get32(4);
    if (directory + 2 > length)
        return false;
    uint32_t width = 0, height = 0, depth = 1;
    bool hasWidth = false, hasHeight = false;
    uint16_t count = get16(directory);
    for (uint16_t i = 0; i < count; ++i) {
        uint64_t entry = directory + 2 + 12 * static_cast<uint64_t>(i);
        if (entry + 12 > length)
            return false;
        uint16_t tag = get16(entry);
        uint16_t type = get16(entry + 2);
        uint32_t values = get32(entry + 4);
        uint64_t valueAt = entry + 8;
        if (type == 3 && values > 2)
            valueAt = get32(entry + 8);
        if (valueAt + (type == 3 ? 2 : 4) > length)
            continue;
        uint32_t value = type == 3 ? get16(valueAt) : get32(valueAt);
        if (tag == 256) {
            width = value;
            hasWidth = true;
        } else if (tag == 257) {
            height = value;
            hasHeight = true;
        } else if (tag == 258) {
            depth = value;
        }
    }
    if (!hasWidth || !hasHeight)
        return false;
    record.width = width;
    record.height = height;
    record.depth = depth;
    return true;
}

HSImageType _sniff(CLData* data, CLFileHandle* handle, ImageRecord& record, bool& filled) {
    uint8_t b[4];
    handle->readBytesLength(b, 4);
    filled = false;
    if (memcmp(b, "GIF", 3) == 0) {
        uint8_t size[4];
        _readAt(handle, 6, size, 4);
        record.width = _le16(size);
        record.height = _le16(size + 2);
        filled = true;
        return HSImageTypeGIF;
    }
    if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        filled = _jpegSize(handle, record);
        return HSImageTypeJPEG;
    }
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N') {
        uint8_t header[24];
        handle->seekToFileOffset(0);
        uint64_t count = handle->_readBytes(header, sizeof(header));
        if (count < 8 || memcmp(header, "\x89PNG\r\n\x1A\n", 8) != 0) {
            printf("PNG file corrupted by ASCII conversion\n");
            return HSImageTypeUnknown;
        }
        if (count < sizeof(header))
            handle->readBytesLength(header, sizeof(header));
        record.width = _be32(header + 16);
        record.height = _be32(header + 20);
        filled = true;
        return HSImageTypePNG;
    }
    if (memcmp(b, "FWS", 3) == 0) {
        handle->seekToFileOffset(8);
        CLMutableData* rect = handle->readDataOfLength(32);
        const auto* bits = static_cast<const uint8_t*>(rect->bytes());
        uint32_t n = rect->length() > 0 ? HSImageUtility::swf_get_bits(bits, 0, 5) : 0;
        if (5 + 4 * n <= rect->length() * 8) {
            uint32_t xMin = HSImageUtility::swf_get_bits(bits, 5, n);
            uint32_t xMax = HSImageUtility::swf_get_bits(bits, 5 + n, n);
            uint32_t yMin = HSImageUtility::swf_get_bits(bits, 5 + 2 * n, n);
            uint32_t yMax = HSImageUtility::swf_get_bits(bits, 5 + 3 * n, n);
            record.width = (xMax - xMin) / 20;
            record.height = (yMax - yMin) / 20;
            filled = true;
        }
        return HSImageTypeSWF;
    }
    if (memcmp(b, "MM\x00\x2A", 4) == 0 || memcmp(b, "II\x2A\x00", 4) == 0) {
        filled = _tiffSize(data, record);
        return HSImageTypeTIFF;
    }
    if (memcmp(b, "\xD7\xCD\xC6\x9A", 4) == 0) {
        filled = true;
        return HSImageTypeWMF;
    }
    if (memcmp(b, "\x01\x00\x00\x00", 4) == 0) {
        filled = true;
        return HSImageTypeEMF;
    }
    if (memcmp(b, "BM", 2) == 0) {
        uint8_t header[32];
        _readAt(handle, 0, header, sizeof(header));
        record.width = _le32(header + 18);
        // A top-down bitmap stores its height negated.
        auto height = static_cast<int32_t>(_le32(header + 22));
        record.height = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
        filled = true;
        return HSImageTypeBMP;
    }
    if (memcmp(b, "%PDF", 4) == 0) {
        filled = true;
        return HSImageTypePDF;
    }
    if (memcmp(b, "\x00\x00\x01\x00", 4) == 0) {
        filled = true;
        return HSImageTypeICO;
    }
    return HSImageTypeUnknown;
}

} // namespace

HSImageType HSImageUtility::imageInfo(CLData* data, unsigned long* width, unsigned long* height, unsigned int* depth,
                                      unsigned int* components) {
    if (!data || data->length() < 4)
        return HSImageTypeUnknown;
    CLFileHandle* handle = CLFileHandle::fileHandleForReadingWithData(data);
    ImageRecord record;
    bool filled = false;
    HSImageType type;
    try {
        type = _sniff(data, handle, record, filled);
    } catch (...) {
        handle->closeFile();
        throw;
    }
    handle->closeFile();
    if (filled) {
        if (width)
            *width = record.width;
        if (height)
            *height = record.height;
        if (depth)
            *depth = record.depth;
        if (components)
            *components = record.components;
    }
    return type;
}

CLString* HSImageUtility::mimeTypeAndImageInfo(CLData* data, unsigned long* width, unsigned long* height,
                                               unsigned int* depth, unsigned int* components) {
    return mimeTypeForType(imageInfo(data, width, height, depth, components));
}

CLString* HSImageUtility::mimeTypeForType(HSImageType type) {
    const KindEntry* entry = _entry(type);
    return entry ? CLString::stringWithCString(entry->mime) : nullptr;
}

HSImageType HSImageUtility::typeForMimeType(cl_string mime) {
    CL_PARAMETER_ASSERT(!mime.isNull(), "mime");
    static const HSImageType order[] = {HSImageTypePNG,  HSImageTypeGIF, HSImageTypeJPEG, HSImageTypeSWF,
                                        HSImageTypeTIFF, HSImageTypeWMF, HSImageTypeEMF,  HSImageTypeBMP,
                                        HSImageTypeICO,  HSImageTypePDF};
    CLString* text = mime.clString();
    for (HSImageType type : order) {
        if (text->isEqualToString(_entry(type)->mime))
            return type;
    }
    return text->isEqualToString("image/jpeg") ? HSImageTypeJPEG : HSImageTypeUnknown;
}

CLMutableArray* HSImageUtility::preferedExtensionsForType(HSImageType type) {
    const KindEntry* entry = _entry(type);
    if (!entry)
        return nullptr;
    CLMutableArray* extensions = CLMutableArray::arrayWithCapacity(3);
    for (const char* extension : entry->extensions) {
        if (extension)
            extensions->addObject(CLString::stringWithCString(extension));
    }
    return extensions;
}

HSImageType HSImageUtility::typeForExtension(cl_string extension) {
    CL_PARAMETER_ASSERT(!extension.isNull() && extension.length() > 0, "extension");
    CLString* lower = extension.clString()->lowercaseString();
    static const struct {
        const char* extension;
        HSImageType type;
    } table[] = {{"png", HSImageTypePNG},  {"gif", HSImageTypeGIF}, {"jpeg", HSImageTypeJPEG}, {"jpe", HSImageTypeJPEG},
                 {"jpg", HSImageTypeJPEG}, {"swf", HSImageTypeSWF}, {"tiff", HSImageTypeTIFF}, {"tif", HSImageTypeTIFF},
                 {"wmf", HSImageTypeWMF},  {"emf", HSImageTypeEMF}, {"bmp", HSImageTypeBMP},   {"ico", HSImageTypeICO},
                 {"pdf", HSImageTypePDF}};
    for (const auto& row : table) {
        if (lower->isEqualToString(row.extension))
            return row.type;
    }
    return HSImageTypeUnknown;
}

CLMutableArray* HSImageUtility::preferedExtensionsForMimeType(cl_string mime) {
    return preferedExtensionsForType(typeForMimeType(mime));
}

uint32_t HSImageUtility::swf_get_bits(const uint8_t* bytes, uint32_t firstBit, uint32_t count) {
    uint32_t value = 0;
    for (uint32_t bit = firstBit; bit < firstBit + count; ++bit)
        value = (value << 1) | ((bytes[bit / 8] >> (7 - bit % 8)) & 1);
    return value;
}
