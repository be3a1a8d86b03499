#include "core/CLFont.h"

#include "core/CLAssertionHandler.h"
#include "core/CLString.h"

CLFont* CLFont::alloc() {
    return new CLFont();
}

CLFont* CLFont::init() {
    CLObject::init();
    return this;
}

void CLFont::dealloc() {
    CLRelease(_name);
    CLObject::dealloc();
}

CLString* CLFont::description() {
    return CLString::stringWithFormat("CLFont %s - %f", _name ? _name->UTF8String() : "", static_cast<double>(_size));
}

CLFont* CLFont::autorelease() {
    return static_cast<CLFont*>(CLObject::autorelease());
}

CLFont* CLFont::initWithNameSize(cl_string name, float size) {
    init();
    _name = name.isNull() ? nullptr : name.clString()->copy();
    _size = static_cast<int32_t>(size);
    return this;
}

CLString* CLFont::familyName() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLFont::displayName() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}
