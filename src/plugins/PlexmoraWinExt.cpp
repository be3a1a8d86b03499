/*
 * Reads named values from attribute pairs on child elements.
 */
#include "plugins/PlexmoraWinExt.h"

using platform::XMLElement;

std::optional<std::string> stringValueForAttributeName(const XMLElement& element, const std::string& name) {
    return element.attributeValue(name);
}

std::optional<std::string> propertyValue(const XMLElement& element, const std::string& name) {
    auto lists = element.elementsForName("properties.list");
    if (lists.empty())
        return std::nullopt;
    // A "p" without an "n" yields nullopt, which equals no string, so it is passed over even when
    // `name` is empty.
    for (const XMLElement& p : lists.back().elementsForName("p"))
        if (stringValueForAttributeName(p, "n") == name)
            return stringValueForAttributeName(p, "v");
    return std::nullopt;
}
