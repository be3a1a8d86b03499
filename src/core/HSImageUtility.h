#pragma once

#include "core/cl_string.h"

#include <cstdint>

class CLArray;
class CLData;
class CLMutableArray;
class CLString;

using HSImageType = int32_t;
constexpr HSImageType HSImageTypeUnknown = 0;
constexpr HSImageType HSImageTypeGIF = 1;
constexpr HSImageType HSImageTypeJPEG = 2;
constexpr HSImageType HSImageTypePNG = 3;
constexpr HSImageType HSImageTypeSWF = 4;
constexpr HSImageType HSImageTypeTIFF = 5;
constexpr HSImageType HSImageTypeWMF = 6;
constexpr HSImageType HSImageTypeEMF = 7;
constexpr HSImageType HSImageTypeBMP = 8;
constexpr HSImageType HSImageTypePDF = 9;
constexpr HSImageType HSImageTypeICO = 10;

// Recognises pictures by their first bytes and reads their pixel size without decoding them; maps
// between picture kinds, media types and file extensions.
class HSImageUtility {
public:
    // The kind of the data; fills the given out-values when the kind carries them. Data of fewer than
    // 4 bytes is unknown.
    static HSImageType imageInfo(CLData* data, unsigned long* width, unsigned long* height, unsigned int* depth,
                                 unsigned int* components);
    static CLString* mimeTypeAndImageInfo(CLData* data, unsigned long* width, unsigned long* height,
                                          unsigned int* depth, unsigned int* components);
    static CLString* mimeTypeForType(HSImageType type);
    // "image/jpeg" and "image/jpg" are both JPEG.
    static HSImageType typeForMimeType(cl_string mime);
    static CLMutableArray* preferedExtensionsForType(HSImageType type);
    static HSImageType typeForExtension(cl_string extension);
    static CLMutableArray* preferedExtensionsForMimeType(cl_string mime);
    // The unsigned value of `count` bits from `firstBit` on, most significant bit first.
    static uint32_t swf_get_bits(const uint8_t* bytes, uint32_t firstBit, uint32_t count);
};
