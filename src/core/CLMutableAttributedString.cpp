#include "core/CLMutableAttributedString.h"

#include "core/CLAssertionHandler.h"
#include "core/CLAttributesInfo.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"

CLMutableAttributedString* CLMutableAttributedString::alloc() {
    return new CLMutableAttributedString();
}

void CLMutableAttributedString::_correctAttributes() {
    CL_NOT_IMPLEMENTED();
}

CLMutableAttributedString* CLMutableAttributedString::init() {
    CLAttributedString::init();
    return this;
}

void CLMutableAttributedString::dealloc() {
    CLAttributedString::dealloc();
}

CLMutableAttributedString* CLMutableAttributedString::copy() {
    CL_PARAMETER_ASSERT(!_editing, "!_editing");
    return CLMutableAttributedString::alloc()->initWithAttributedString(this);
}

CLMutableAttributedString* CLMutableAttributedString::retain() {
    return static_cast<CLMutableAttributedString*>(CLObject::retain());
}

CLMutableAttributedString* CLMutableAttributedString::autorelease() {
    return static_cast<CLMutableAttributedString*>(CLObject::autorelease());
}

CLMutableAttributedString* CLMutableAttributedString::initWithString(cl_string string) {
    CLAttributedString::initWithString(string);
    return this;
}

CLMutableAttributedString* CLMutableAttributedString::initWithAttributedString(CLAttributedString* other) {
    CLAttributedString::initWithAttributedString(other);
    return this;
}

void CLMutableAttributedString::replaceCharactersInRangeWithString(CLRange, cl_string) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableAttributedString::setAttributesRange(CLDictionary* attributes, CLRange range) {
    CL_PARAMETER_ASSERT(_editing, "_editing");
    CLAttributesInfo* added = CLAttributesInfo::alloc()->init()->autorelease();
    added->setAttributes(attributes);
    added->setRange(range.location, range.length);
    if (!_attributes) {
        _attributes = CLMutableArray::alloc()->init();
        CLAttributesInfo* whole = CLAttributesInfo::alloc()->init()->autorelease();
        whole->setRange(0, length());
        whole->setAttributes(CLDictionary::alloc()->init()->autorelease());
        _attributes->addObject(whole);
    }
    CLMutableArray* runs = CLMutableArray::arrayWithCapacity(_attributes->count() + 2);
    for (size_t i = 0; i < _attributes->count(); ++i) {
        auto* run = static_cast<CLAttributesInfo*>(_attributes->objectAtIndex(i));
        CLRange own = run->range();
        CLRange common = CLIntersectionRange(own, range);
        if (common.length == 0) {
            runs->addObject(run);
        } else if (common == own) {
            continue;
        } else if (common.location == own.location) {
            run->setRange(common.end(), own.end() - common.end());
            runs->addObject(run);
        } else if (common.end() == own.end()) {
            run->setRange(own.location, common.location - own.location);
            runs->addObject(run);
        } else {
            CLAttributesInfo* tail = run->copy()->autorelease();
            tail->setRange(common.end(), own.end() - common.end());
            run->setRange(own.location, common.location - own.location);
            runs->addObject(run);
            runs->addObject(tail);
        }
    }
    size_t at = 0;
    while (at < runs->count() &&
           static_cast<CLAttributesInfo*>(runs->objectAtIndex(at))->range().end() <= range.location)
        ++at;
    runs->insertObjectAtIndex(added, at);
    _attributes->setArray(runs);
}

void CLMutableAttributedString::beginEditing() {
    CL_PARAMETER_ASSERT(!_editing, "!_editing");
    _editing = true;
}

void CLMutableAttributedString::endEditing() {
    CL_PARAMETER_ASSERT(_editing, "_editing");
    _optimizeAttributes();
    _editing = false;
}
