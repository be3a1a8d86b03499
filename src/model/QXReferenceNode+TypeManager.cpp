/*
 * Turns a file extension into an attachment subtype by searching the lists of a bundled property
 * list. The numbers returned are indexes into SubtypeNames, from 5 for "text" to 9 for "flash",
 * and 2 ("file") is the answer for whatever is not recognised.
 */
#include "model/QXReferenceNode.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyValue.h"

#include <algorithm>
#include <cctype>

namespace {

std::string foldedCase(const std::string& text) {
    std::string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return folded;
}

} // namespace

int32_t QXReferenceNode::referenceTypeForFileType(const std::string& extension) {
    // Loaded once, on the first call. When the list is absent or unreadable an empty dictionary
    // takes its place, so lookups end at 2.
    static const platform::PropertyValue types = [] {
        platform::PropertyValue value;
        std::string path = platform::Bundle::main().pathForResource("RefFileTypes", "plist");
        if (path.empty() || !platform::PropertyValue::fromXMLPropertyListFile(path, value))
            value = platform::PropertyValue(platform::PropertyValue::Dictionary());
        return value;
    }();
    if (!types.isDictionary())
        return 2;
    const std::string wanted = foldedCase(extension);
    for (const auto& [category, list] : types.dictionaryValue()) {
        if (!list.isArray())
            continue;
        for (const auto& item : list.arrayValue()) {
            // Case is ignored on both sides, so "JPG" matches "jpg"; a leading dot is not
            // stripped.
            if (!item.isString() || foldedCase(item.stringValue()) != wanted)
                continue;
            if (category == "IMAGE")
                return 6;
            if (category == "VIDEO")
                return 7;
            if (category == "SOUND")
                return 8;
            if (category == "FLASH")
                return 9;
            if (category == "TEXT")
                return 5;
            return 2;
        }
    }
    return 2;
}
