#include "core/HSUtilityImp.h"

#include "core/RTFReader.h"

CLString* HSUtilityImp::stringFromRTFDataAttributes(CLData* data, CLDictionary**) {
    if (!data)
        return nullptr;
    RTFReader* reader = RTFReader::alloc()->initWithRTFData(data)->autorelease();
    return reader->plainText();
}
