// The converter over the converter's own reader of native packages, writing a cross-platform document. A failed job is fine; a crash, hang or leak is not.
#include "ConverterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::convertBytes(data, size, "ZVD", "ZVDX");
    return 0;
}
