// The converter over cross-platform documents (.zvdx) into a native package. A failed job is fine; a crash, hang or leak is not.
#include "ConverterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::convertBytes(data, size, "ZVDX", "ZVD");
    return 0;
}
