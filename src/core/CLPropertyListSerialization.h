#pragma once

#include "core/CLObject.h"

#include <cstdint>

class CLData;
class XMLDocument;

using CLPropertyListFormat = int32_t;
constexpr CLPropertyListFormat CLPropertyListOpenStepFormat = 0;
constexpr CLPropertyListFormat CLPropertyListXMLFormat = 1;

using CLPropertyListMutabilityOptions = uint32_t;

// Trees of dictionaries, arrays, strings, numbers, dates and data as XML property lists or in the old
// text form (strings files, braced dictionaries, parenthesised arrays).
class CLPropertyListSerialization : public CLObject {
public:
    static bool propertyListIsValidForFormat(CLObject* plist, CLPropertyListFormat format);
    static CLData* dataFromPropertyListFormatErrorDescription(CLObject* plist, CLPropertyListFormat format,
                                                              CLString** errorString);
    // A null format tries XML first, then the text form; the format read is stored back.
    static CLObject* propertyListFromDataMutabilityOptionFormatErrorDescription(CLData* data,
                                                                                CLPropertyListMutabilityOptions option,
                                                                                CLPropertyListFormat* format,
                                                                                CLString** errorString);
    static CLObject* propertyListFromXMLMutabilityOptionErrorDescription(XMLDocument* document,
                                                                         CLPropertyListMutabilityOptions option,
                                                                         CLString** errorString);
    // The text form held by a zero-terminated UTF-8 text; null when it does not read.
    static CLObject* _parsePlist(const char* text);

private:
    CLPropertyListSerialization() = default;
};
