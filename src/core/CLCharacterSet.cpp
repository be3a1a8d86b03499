#include "core/CLCharacterSet.h"

#include "core/CLAssertionHandler.h"

CLCharacterSet* CLCharacterSet::controlCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::whitespaceCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::whitespaceAndNewlineCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::decimalDigitCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::letterCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::lowercaseLetterCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::uppercaseLetterCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::nonBaseCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::alphanumericCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::decomposableCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::illegalCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::punctuationCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::capitalizedLetterCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::symbolCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::newlineCharacterSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::characterSetWithRange(CLRange) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::characterSetWithCharactersInString(CLString*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::characterSetWithBitmapRepresentation(CLData*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::characterSetWithContentsOfFile(CLString*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLCharacterSet::init() {
    CLObject::init();
    return this;
}

void CLCharacterSet::dealloc() {
    CLObject::dealloc();
}

bool CLCharacterSet::isEqual(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return false;
}

CLComparisonResult CLCharacterSet::compare(CLObject*) {
    CL_NOT_IMPLEMENTED();
    return CLOrderedSame;
}

CLCharacterSet* CLCharacterSet::retain() {
    return static_cast<CLCharacterSet*>(CLObject::retain());
}

CLCharacterSet* CLCharacterSet::autorelease() {
    return static_cast<CLCharacterSet*>(CLObject::autorelease());
}
