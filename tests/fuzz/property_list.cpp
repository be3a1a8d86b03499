// Property lists: the platform's XML reader, and the core library's reader of the XML and text forms.
#include "FuzzSupport.h"
#include "core/CLAutoreleasePool.h"
#include "core/CLData.h"
#include "core/CLPropertyListSerialization.h"
#include "core/cl_exception.h"
#include "platform/foundation/PropertyValue.h"

// Gives the same bytes to two separate readers. What the platform reader accepts is also written
// back as XML; the core reader runs whatever the first one answered, and a cl_exception from it
// counts as a refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    platform::PropertyValue value;
    platform::Error error;
    if (platform::PropertyValue::fromXMLPropertyList(platform::Data(data, size), value, &error)) {
        platform::Data written;
        value.toXMLPropertyList(written, &error);
    }
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    try {
        CLPropertyListFormat format = 0;
        CLString* problem = nullptr;
        CLPropertyListSerialization::propertyListFromDataMutabilityOptionFormatErrorDescription(
            CLData::dataWithBytesLength(data, size), 0, &format, &problem);
    } catch (const cl_exception&) {
    }
    // Stands after the catch, so the pool is released on a refusal too.
    pool->release();
    return 0;
}
