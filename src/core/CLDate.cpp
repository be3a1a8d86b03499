#include "core/CLDate.h"

#include "core/CLException.h"
#include "core/CLString.h"

#include <ctime>

CLDate* CLDate::alloc() {
    return new CLDate();
}

CLDate* CLDate::date() {
    return CLDate::alloc()->init()->autorelease();
}

CLDate* CLDate::dateWithTimeIntervalSinceReferenceDate(double seconds) {
    return CLDate::alloc()->initWithTimeIntervalSinceReferenceDate(seconds)->autorelease();
}

CLDate* CLDate::dateWithTimeIntervalSinceNow(double seconds) {
    return CLDate::alloc()->initWithTimeIntervalSinceNow(seconds)->autorelease();
}

CLDate* CLDate::dateWithTimeIntervalSince1970(double seconds) {
    return dateWithTimeIntervalSinceReferenceDate(seconds - CLTimeIntervalSince1970);
}

CLDate* CLDate::distantFuture() {
    return dateWithTimeIntervalSinceReferenceDate(1e12);
}

CLDate* CLDate::distantPast() {
    return dateWithTimeIntervalSinceReferenceDate(-1e12);
}

double CLDate::currentTimeIntervalSinceReferenceDate() {
    time_t t = time(nullptr);
    CL_PARAMETER_ASSERT(t != -1, "t != -1");
    return static_cast<double>(t) - CLTimeIntervalSince1970;
}

CLDate* CLDate::init() {
    return initWithTimeIntervalSinceReferenceDate(currentTimeIntervalSinceReferenceDate());
}

CLString* CLDate::description() {
    return CLString::stringWithFormat("%lf", _interval);
}

bool CLDate::isEqual(CLObject* object) {
    return isEqualToDate(dynamic_cast<CLDate*>(object));
}

CLComparisonResult CLDate::compare(CLObject* object) {
    return compare(dynamic_cast<CLDate*>(object));
}

CLDate* CLDate::retain() {
    return static_cast<CLDate*>(CLObject::retain());
}

CLDate* CLDate::autorelease() {
    return static_cast<CLDate*>(CLObject::autorelease());
}

double CLDate::timeIntervalSinceDate(CLDate* other) {
    CL_PARAMETER_ASSERT(other, "anotherDate");
    return _interval - other->timeIntervalSinceReferenceDate();
}

double CLDate::timeIntervalSinceNow() {
    return _interval - currentTimeIntervalSinceReferenceDate();
}

double CLDate::timeIntervalSince1970() {
    return _interval + CLTimeIntervalSince1970;
}

CLDate* CLDate::addTimeInterval(double seconds) {
    return dateWithTimeIntervalSinceReferenceDate(_interval + seconds);
}

CLDate* CLDate::earlierDate(CLDate* other) {
    CL_PARAMETER_ASSERT(other, "anotherDate");
    return _interval > other->timeIntervalSinceReferenceDate() ? other : this;
}

CLDate* CLDate::laterDate(CLDate* other) {
    CL_PARAMETER_ASSERT(other, "anotherDate");
    return other->timeIntervalSinceReferenceDate() > _interval ? other : this;
}

CLComparisonResult CLDate::compare(CLDate* other) {
    CL_PARAMETER_ASSERT(other, "other");
    double theirs = other->timeIntervalSinceReferenceDate();
    if (_interval < theirs)
        return CLOrderedAscending;
    return _interval > theirs ? CLOrderedDescending : CLOrderedSame;
}

bool CLDate::isEqualToDate(CLDate* other) {
    CL_PARAMETER_ASSERT(other, "otherDate");
    return _interval == other->timeIntervalSinceReferenceDate();
}

CLDate* CLDate::initWithTimeIntervalSinceReferenceDate(double seconds) {
    CLObject::init();
    _interval = seconds;
    return this;
}

CLDate* CLDate::initWithTimeIntervalSinceDate(double seconds, CLDate* other) {
    CL_INIT_PARAMETER_ASSERT(other, "anotherDate");
    return initWithTimeIntervalSinceReferenceDate(seconds + other->timeIntervalSinceReferenceDate());
}

CLDate* CLDate::initWithTimeIntervalSinceNow(double seconds) {
    return initWithTimeIntervalSinceReferenceDate(currentTimeIntervalSinceReferenceDate() + seconds);
}
