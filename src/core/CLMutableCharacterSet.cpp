#include "core/CLMutableCharacterSet.h"

#include "core/CLAssertionHandler.h"

CLMutableCharacterSet* CLMutableCharacterSet::init() {
    CLCharacterSet::init();
    return this;
}

void CLMutableCharacterSet::dealloc() {
    CLCharacterSet::dealloc();
}

CLMutableCharacterSet* CLMutableCharacterSet::retain() {
    return static_cast<CLMutableCharacterSet*>(CLObject::retain());
}

CLMutableCharacterSet* CLMutableCharacterSet::autorelease() {
    return static_cast<CLMutableCharacterSet*>(CLObject::autorelease());
}

bool CLMutableCharacterSet::characterIsMember(uint32_t) {
    CL_NOT_IMPLEMENTED();
    return false;
}

CLData* CLMutableCharacterSet::bitmapRepresentation() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLCharacterSet* CLMutableCharacterSet::invertedSet() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void CLMutableCharacterSet::addCharactersInRange(CLRange) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableCharacterSet::removeCharactersInRange(CLRange) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableCharacterSet::addCharactersInString(CLString*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableCharacterSet::removeCharactersInString(CLString*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableCharacterSet::formUnionWithCharacterSet(CLCharacterSet*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableCharacterSet::formIntersectionWithCharacterSet(CLCharacterSet*) {
    CL_NOT_IMPLEMENTED();
}

void CLMutableCharacterSet::invert() {
    CL_NOT_IMPLEMENTED();
}
