// The platform's HTML reader.
#include "FuzzSupport.h"
#include "platform/text/HTMLReader.h"

// Parses the bytes once as HTML and drops the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::HTMLReader::read(platform::Data(data, size));
    return 0;
}
