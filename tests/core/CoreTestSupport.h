#pragma once

#include "core/CLArray.h"
#include "core/CLAutoreleasePool.h"
#include "core/CLString.h"
#include "core/cl_exception.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Every test runs inside its own autorelease pool.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { _pool = CLAutoreleasePool::alloc()->init(); }
    void TearDown() override { _pool->release(); }

private:
    CLAutoreleasePool* _pool = nullptr;
};

// The what() text of the cl_exception that `body` raises; empty when it raises nothing.
template <typename Body> std::string raisedText(Body body) {
    try {
        body();
    } catch (const cl_exception& exception) {
        return exception.what();
    }
    return std::string();
}

inline std::string invalidArgument(const std::string& condition) {
    return "InvalidArgumentException: Invalid parameter not satisfying: " + condition;
}

// True when `text` is an assertion failure with this description.
inline bool isAssertion(const std::string& text, const std::string& description) {
    return text.rfind("InternalInconsistencyException: Assertion failure in ", 0) == 0 &&
           text.size() >= description.size() &&
           text.compare(text.size() - description.size(), description.size(), description) == 0;
}

// An autoreleased byte string.
inline CLString* str(const char* text) {
    return CLString::stringWithCString(text);
}

// The UTF-8 texts of an array of strings.
inline std::vector<std::string> texts(CLArray* array) {
    std::vector<std::string> result;
    for (size_t i = 0; i < array->count(); ++i)
        result.push_back(static_cast<CLString*>(array->objectAtIndex(i))->UTF8String());
    return result;
}

using testsupport::commandOutput;
using testsupport::hasTool;
using testsupport::shellQuoted;
