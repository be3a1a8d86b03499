#include "converter/zvdx/zv3_style.h"

#include "converter/CVTUtilities.h"
#include "core/CLString.h"

#include <cstdlib>
#include <string>

int zv3_style::_int(const char* name) const {
    CLString* value = propertyValue(name);
    return value ? std::atoi(cvt::text(value)) : 0;
}

void zv3_style::_setInt(const char* name, int value) const {
    setPropertyValue(name, std::to_string(value));
}

int zv3_style::branchFrameType() const {
    return _int("branchshape.border.type");
}

void zv3_style::setBranchFrameType(int type) const {
    _setInt("branchshape.border.type", type);
}

int zv3_style::branchFrameConerHeight() const {
    return _int("branchshape.border.cornerheight");
}

void zv3_style::setBranchFrameConerHeight(int height) const {
    _setInt("branchshape.border.cornerheight", height);
}

int zv3_style::branchFrameConerWidth() const {
    return _int("branchshape.border.cornerwidth");
}

void zv3_style::setBranchFrameConerWidth(int width) const {
    _setInt("branchshape.border.cornerwidth", width);
}
