#pragma once

#include <atomic>
#include <cstdint>

class CLString;

// A global string constant (an exception name, a key): its text is made into one shared CLString on
// first use. An encoding of 0 uses the text unchanged.
struct CLStringConst {
    const char* literal;
    int32_t encoding = 0;
    mutable std::atomic<CLString*> cached = nullptr;

    CLString* clString() const;
};

// Interns a literal by its address: one string per address for the whole process.
CLString* _stringWithPtr(const char* literal, int32_t encoding);
