#pragma once

#include "platform/ui/Accessibility.h"

namespace platform {

// The children an element shows: its visible children where it tells them apart from all its children (rows
// scrolled out of their clip view are left out), else all of them; ignored ones replaced by their own.
AccessibilityElementList AccessibilityShownChildren(AccessibilityElement* element);

} // namespace platform
