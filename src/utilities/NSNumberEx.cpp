#include "utilities/NSNumberEx.h"

bool isInteger(const platform::PropertyValue& number) {
    return number.isInteger();
}

bool isFloat(const platform::PropertyValue& number) {
    return number.isReal();
}
