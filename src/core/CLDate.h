#pragma once

#include "core/CLObject.h"

// Seconds between 1 January 1970 and the reference date, 1 January 2001 00:00:00 UTC.
constexpr double CLTimeIntervalSince1970 = 978307200.0;

// A point in time: seconds relative to the reference date.
class CLDate : public CLObject {
public:
    static CLDate* alloc();
    static CLDate* date();
    static CLDate* dateWithTimeIntervalSinceReferenceDate(double seconds);
    static CLDate* dateWithTimeIntervalSinceNow(double seconds);
    static CLDate* dateWithTimeIntervalSince1970(double seconds);
    static CLDate* distantFuture();
    static CLDate* distantPast();
    static double currentTimeIntervalSinceReferenceDate();

    CLDate* init() override;
    CLString* description() override;
    bool isEqual(CLObject* object) override;
    CLComparisonResult compare(CLObject* object) override;
    CLDate* retain() override;
    CLDate* autorelease() override;

    virtual double timeIntervalSinceReferenceDate() { return _interval; }
    virtual double timeIntervalSinceDate(CLDate* other);
    virtual double timeIntervalSinceNow();
    virtual double timeIntervalSince1970();
    virtual CLDate* addTimeInterval(double seconds);
    virtual CLDate* earlierDate(CLDate* other);
    virtual CLDate* laterDate(CLDate* other);
    virtual CLComparisonResult compare(CLDate* other);
    virtual bool isEqualToDate(CLDate* other);
    virtual CLDate* initWithTimeIntervalSinceReferenceDate(double seconds);
    virtual CLDate* initWithTimeIntervalSinceDate(double seconds, CLDate* other);
    virtual CLDate* initWithTimeIntervalSinceNow(double seconds);

protected:
    CLDate() = default;

    double _interval = 0;
};
