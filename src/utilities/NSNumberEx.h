#pragma once

#include "platform/foundation/PropertyValue.h"

// Whether a number holds a whole number or a floating-point one.
bool isInteger(const platform::PropertyValue& number);
bool isFloat(const platform::PropertyValue& number);
