#include "core/CLAttributedString.h"

#include "core/CLAssertionHandler.h"
#include "core/CLAttributesInfo.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLRTFUtility.h"

const CLStringConst CLFontAttributeName{"CLFontAttributeName"};
const CLStringConst CLSuperscriptAttributeName{"CLSuperscriptAttributeName"};
const CLStringConst CLUnderlineStyleAttributeName{"CLUnderlineStyleAttributeName"};
const CLStringConst CLForegroundColorAttributeName{"CLForegroundColorAttributeName"};
const CLStringConst CLBackgroundColorAttributeName{"CLBackgroundColorAttributeName"};
const CLStringConst CLLinkAttributeName{"CLLinkAttributeName"};
const CLStringConst CLParagraphStyleAttributeName{"CLParagraphStyleAttributeName"};

CLAttributedString* CLAttributedString::alloc() {
    return new CLAttributedString();
}

CLAttributedString* CLAttributedString::init() {
    CLObject::init();
    if (!_attributes)
        _attributes = CLMutableArray::alloc()->init();
    return this;
}

void CLAttributedString::dealloc() {
    CLRelease(_string);
    CLRelease(_attributes);
    CLObject::dealloc();
}

bool CLAttributedString::isEqual(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return false;
}

CLComparisonResult CLAttributedString::compare(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return CLOrderedSame;
}

CLAttributedString* CLAttributedString::copy() {
    return CLAttributedString::alloc()->initWithAttributedString(this);
}

CLAttributedString* CLAttributedString::retain() {
    return static_cast<CLAttributedString*>(CLObject::retain());
}

CLAttributedString* CLAttributedString::autorelease() {
    return static_cast<CLAttributedString*>(CLObject::autorelease());
}

CLString* CLAttributedString::string() {
    return _string ? CLString::stringWithString(_string) : CLString::string();
}

CLMutableDictionary* CLAttributedString::attributesAtIndexEffectiveRange(uint64_t index, CLRange* range) {
    CL_PARAMETER_ASSERT(index < length(), "CLLocationInRange(location, CLMakeRange(0, _string->length()))");
    for (size_t i = 0; i < _attributes->count(); ++i) {
        auto* run = static_cast<CLAttributesInfo*>(_attributes->objectAtIndex(i));
        CLRange runRange = run->range();
        if (index >= runRange.location && index < runRange.end()) {
            if (range)
                *range = runRange;
            return CLDictionary::dictionaryWithDictionary(run->attributes());
        }
    }
    return nullptr;
}

uint64_t CLAttributedString::length() {
    return _string ? _string->length() : 0;
}

bool CLAttributedString::isEqualToAttributedString(CLAttributedString* other) {
    if (!other || !string()->isEqualToString(other->string()))
        return false;
    if (_attributes->count() != other->_attributes->count())
        return false;
    for (size_t i = 0; i < _attributes->count(); ++i) {
        auto* mine = static_cast<CLAttributesInfo*>(_attributes->objectAtIndex(i));
        auto* theirs = static_cast<CLAttributesInfo*>(other->_attributes->objectAtIndex(i));
        if (!(mine->range() == theirs->range()) || !mine->isEqualAttributes(theirs->attributes()))
            return false;
    }
    return true;
}

CLAttributedString* CLAttributedString::initWithString(cl_string string) {
    return initWithStringAttributes(string, nullptr);
}

CLAttributedString* CLAttributedString::initWithStringAttributes(cl_string string, CLDictionary* attributes) {
    init();
    CLRelease(_string);
    _string = string.isNull() ? CLMutableString::alloc()->init() : CLMutableString::alloc()->initWithString(string);
    _attributes->removeAllObjects();
    CLAttributesInfo* run = CLAttributesInfo::alloc()->init();
    run->setRange(0, _string->length());
    run->setAttributes(attributes ? attributes : CLDictionary::alloc()->init()->autorelease());
    _attributes->addObject(run);
    run->release();
    return this;
}

CLAttributedString* CLAttributedString::initWithAttributedString(CLAttributedString* other) {
    initWithString(other->_string ? other->_string->copy()->autorelease() : nullptr);
    CLMutableArray* runs = CLMutableArray::alloc()->initWithArrayCopyItems(other->_attributes, true);
    CLRelease(_attributes);
    _attributes = runs;
    return this;
}

CLAttributedString* CLAttributedString::initWithRTFDocumentAttributes(CLData* data, CLDictionary**) {
    if (!data)
        return this;
    if (CLAttributedString* text = CLRTFUtility::textFromRTFData(data)) {
        autorelease();
        return text->retain();
    }
    if (CLString* plain = CLRTFUtility::stringFromRTFData(data))
        return initWithString(plain);
    return this;
}

CLAttributedString* CLAttributedString::initWithRTFDDocumentAttributes(CLData*, CLDictionary**) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLAttributedString* CLAttributedString::initWithRTFDFileWrapperDocumentAttributes(CLFileWrapper*, CLDictionary**) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLAttributedString* CLAttributedString::initWithHTMLDocumentAttributes(CLData*, CLDictionary**) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLDictionary* CLAttributedString::attributesAtIndexLongestEffectiveRangeInRange(uint64_t, CLRange*, CLRange) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}
