#pragma once

#include "platform/foundation/PropertyValue.h"

#include <cstdint>
#include <string>

// A dictionary used directly as an item of an image browser: each answer is the value under the key of
// the same name (none when absent).
namespace HSIKImageBrowserItem {
platform::PropertyValue imageUID(const platform::PropertyValue::Dictionary& item);
platform::PropertyValue imageRepresentationType(const platform::PropertyValue::Dictionary& item);
platform::PropertyValue imageRepresentation(const platform::PropertyValue::Dictionary& item);
platform::PropertyValue imageTitle(const platform::PropertyValue::Dictionary& item);
platform::PropertyValue imageSubtitle(const platform::PropertyValue::Dictionary& item);
uint64_t imageVersion(const platform::PropertyValue::Dictionary& item);
bool isSelectable(const platform::PropertyValue::Dictionary& item);
} // namespace HSIKImageBrowserItem
