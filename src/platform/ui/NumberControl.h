#pragma once

#include "platform/ui/Control.h"

namespace platform {

// A control that holds a number (a slider, a stepper): assistive applications name it by its accessibility label
// and read the number as its value.
class NumberControl : public Control {
public:
    using Control::Control;

    bool accessibilityIsIgnored() override { return false; }
    std::vector<std::string> accessibilityAttributeNames() override;
    AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
};

} // namespace platform
