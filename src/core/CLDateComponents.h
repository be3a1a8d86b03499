#pragma once

#include "core/CLObject.h"

#include <cstdint>

// A component that is not given.
constexpr int32_t CLUndefinedDateComponent = 2147483647;

// Calendar components that the converter's calendars parse into and format from.
class CLDateComponents : public CLObject {
public:
    static CLDateComponents* alloc();

    CLDateComponents* init() override;
    void dealloc() override;
    CLDateComponents* retain() override;
    CLDateComponents* autorelease() override;

    int32_t _reserved0 = 0;
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t week = 0;
    int32_t weekday = 0;
    int32_t _reserved1 = 0;

private:
    CLDateComponents() = default;
};
