#pragma once

#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <string>

// Office units (EMU: 360000 per centimetre, 914400 per inch), the process-wide bookmark id counter and the
// kind of a hyperlink target. Arithmetic is single precision, as the Office builders expect.
class QXIEOffice {
public:
    static float pixelFromSmForDpi(float centimetres, float dpi);
    static float emuFromPixelForDpi(float pixels, float dpi);
    static float emuFromSmForDpi(float centimetres, float dpi);
    static float areaPixelFromAreaSmForDpi(float squareCentimetres, float dpi);
    static platform::Size sizePixelFromSizeSmForDpi(platform::Size centimetres, float dpi);
    static platform::Size sizeEMUFromSizeSmForDpi(platform::Size centimetres, float dpi);

    // 1001 on the first call of a process, then one more each time.
    static uint32_t generateBookmarkId();
    // 1 folder, 2 other file, 5 text, 6 image, 7 video, 8 sound, 9 Flash (for "file:" and drive paths),
    // 4 mail, 3 web address, 0 anything else.
    static int32_t hyperlinkType(const std::string& target);
};
