#include "utilities/HSIKImageBrowserItem.h"

using platform::PropertyValue;

namespace HSIKImageBrowserItem {

namespace {
PropertyValue valueOf(const PropertyValue::Dictionary& item, const char* key) {
    auto it = item.find(key);
    return it == item.end() ? PropertyValue() : it->second;
}
} // namespace

PropertyValue imageUID(const PropertyValue::Dictionary& item) {
    return valueOf(item, "imageUID");
}

PropertyValue imageRepresentationType(const PropertyValue::Dictionary& item) {
    return valueOf(item, "imageRepresentationType");
}

PropertyValue imageRepresentation(const PropertyValue::Dictionary& item) {
    return valueOf(item, "imageRepresentation");
}

PropertyValue imageTitle(const PropertyValue::Dictionary& item) {
    return valueOf(item, "imageTitle");
}

PropertyValue imageSubtitle(const PropertyValue::Dictionary& item) {
    return valueOf(item, "imageSubtitle");
}

uint64_t imageVersion(const PropertyValue::Dictionary& item) {
    PropertyValue value = valueOf(item, "imageVersion");
    return value.isNumber() ? value.unsignedIntegerValue() : 0;
}

bool isSelectable(const PropertyValue::Dictionary& item) {
    PropertyValue value = valueOf(item, "selectable");
    return value.isNumber() && value.boolValue();
}

} // namespace HSIKImageBrowserItem
