#pragma once

#include "core/CLObject.h"

class CLMutableArray;

class CLEnumerator : public CLObject {
public:
    virtual CLObject* nextObject();
    // The objects not yet enumerated, in a new array the caller owns.
    virtual CLMutableArray* allObjects();

protected:
    CLEnumerator() = default;
};
