// RTF: the platform's reader and the core library's plain-text reader.
#include "FuzzSupport.h"
#include "core/CLAutoreleasePool.h"
#include "core/CLData.h"
#include "core/RTFReader.h"
#include "core/cl_exception.h"
#include "platform/text/RTFReader.h"

// Reads the same bytes with the platform's reader and then the core library's, dropping both
// results. A cl_exception from the core reader counts as a refused input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::RTFReader::read(platform::Data(data, size));
    // Made outside the try, so that it can be released after a refusal too.
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    try {
        RTFReader* reader = RTFReader::alloc()->initWithRTFData(CLData::dataWithBytesLength(data, size));
        reader->plainText();
        reader->release();
    } catch (const cl_exception&) {
    }
    pool->release();
    return 0;
}
