// Picture decoding (PNG, JPEG, TIFF, GIF, BMP and what gdk-pixbuf reads): a picture that decodes is drawn
// and encoded again. Nothing may escape as an exception.
#include "FuzzSupport.h"
#include "platform/graphics/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    auto image = platform::Image::withData(platform::Data(data, size));
    if (image && image->size().width * image->size().height <= 4096.0 * 4096.0)
        image->representationUsingType(platform::Image::FileType::PNG);
    return 0;
}
