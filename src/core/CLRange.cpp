#include "core/CLRange.h"

#include "core/CLMutableArray.h"
#include "core/CLString.h"

CLRange CLUnionRange(CLRange a, CLRange b) {
    uint64_t location = a.location < b.location ? a.location : b.location;
    uint64_t end = a.end() > b.end() ? a.end() : b.end();
    return CLRange{location, end - location};
}

CLRange CLIntersectionRange(CLRange a, CLRange b) {
    if (a.end() < b.location || b.end() < a.location)
        return CLRange{0, 0};
    uint64_t location = a.location > b.location ? a.location : b.location;
    uint64_t end = a.end() < b.end() ? a.end() : b.end();
    return CLRange{location, end - location};
}

CLString* CLStringFromRange(CLRange range) {
    return CLString::stringWithFormat("{location=%ld, length=%ld}", static_cast<long>(range.location),
                                      static_cast<long>(range.length));
}

CLRange CLRangeFromString(CLString* string) {
    CLArray* parts = string->componentsSeparatedByString(", ");
    if (parts->count() != 2)
        return CLRange{0, 0};
    auto* location = static_cast<CLString*>(parts->objectAtIndex(0));
    auto* length = static_cast<CLString*>(parts->objectAtIndex(1));
    CLRange found = location->rangeOfString("location=");
    if (found.length > 0)
        location = location->substringFromIndex(found.end());
    found = length->rangeOfString("}");
    if (found.length > 0)
        length = length->substringToIndex(found.location);
    found = length->rangeOfString("length=");
    if (found.length > 0)
        length = length->substringFromIndex(found.end());
    return CLRange{static_cast<uint64_t>(static_cast<int64_t>(location->intValue())),
                   static_cast<uint64_t>(static_cast<int64_t>(length->intValue()))};
}
