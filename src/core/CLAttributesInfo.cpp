#include "core/CLAttributesInfo.h"

#include "core/CLMutableDictionary.h"

CLAttributesInfo* CLAttributesInfo::alloc() {
    return new CLAttributesInfo();
}

CLAttributesInfo* CLAttributesInfo::init() {
    CLObject::init();
    return this;
}

void CLAttributesInfo::dealloc() {
    CLRelease(_attributes);
    CLObject::dealloc();
}

bool CLAttributesInfo::isEqual(CLObject* object) {
    return object == this;
}

CLAttributesInfo* CLAttributesInfo::copy() {
    return CLAttributesInfo::alloc()->initWithInfo(this);
}

CLAttributesInfo* CLAttributesInfo::retain() {
    return static_cast<CLAttributesInfo*>(CLObject::retain());
}

CLAttributesInfo* CLAttributesInfo::autorelease() {
    return static_cast<CLAttributesInfo*>(CLObject::autorelease());
}

bool CLAttributesInfo::isEqualAttributes(CLDictionary* attributes) {
    return _attributes && _attributes->isEqualToDictionary(attributes);
}

CLAttributesInfo* CLAttributesInfo::initWithInfo(CLAttributesInfo* other) {
    init();
    _range = other->_range;
    _attributes = other->_attributes ? other->_attributes->copy() : nullptr;
    return this;
}

void CLAttributesInfo::setAttributes(CLDictionary* attributes) {
    if (_attributes && _attributes->isEqualToDictionary(attributes))
        return;
    CLRelease(_attributes);
    _attributes = CLMutableDictionary::alloc()->initWithDictionary(attributes);
}
