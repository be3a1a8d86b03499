#pragma once

#include "core/CLAutoreleasePool.h"
#include "core/cl_exception.h"

#include <gtest/gtest.h>
#include <string>

// Every test runs inside its own autorelease pool.
class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { _pool = CLAutoreleasePool::alloc()->init(); }
    void TearDown() override { _pool->release(); }

private:
    CLAutoreleasePool* _pool = nullptr;
};

// The what() text of the cl_exception that `body` raises; empty when it raises nothing.
template <typename Body> std::string raisedText(Body body)
{
    try {
        body();
    } catch (const cl_exception& exception) {
        return exception.what();
    }
    return std::string();
}

inline std::string invalidArgument(const std::string& condition)
{
    return "InvalidArgumentException: Invalid parameter not satisfying: " + condition;
}

// True when `text` is an assertion failure with this description.
inline bool isAssertion(const std::string& text, const std::string& description)
{
    return text.rfind("InternalInconsistencyException: Assertion failure in ", 0) == 0 &&
           text.size() >= description.size() && text.compare(text.size() - description.size(), description.size(), description) == 0;
}
