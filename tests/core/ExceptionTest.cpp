#include "CoreTestSupport.h"

#include "core/CLAssertionHandler.h"
#include "core/CLError.h"
#include "core/CLErrorRecoveryAttempting.h"
#include "core/CLException.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

class ExceptionTest : public CoreTest {};

} // namespace

TEST_F(ExceptionTest, RaiseFormatCarriesNameAndFormattedReason) {
    try {
        CLException::raiseFormat(CLInvalidArgumentException, "Invalid parameter not satisfying: %s", "bytes");
        FAIL() << "no exception";
    } catch (const std::exception& caught) {
        auto& exception = dynamic_cast<const cl_exception&>(caught);
        EXPECT_STREQ(exception.exception()->name()->UTF8String(), "InvalidArgumentException");
        EXPECT_STREQ(exception.exception()->reason()->UTF8String(), "Invalid parameter not satisfying: bytes");
        EXPECT_STREQ(caught.what(), "InvalidArgumentException: Invalid parameter not satisfying: bytes");
    }
}

TEST_F(ExceptionTest, WhatTexts) {
    struct Case {
        cl_string name;
        cl_string reason;
        const char* what;
    };
    const Case cases[] = {
        {nullptr, nullptr, "CLException: <unknown>"},
        {"Custom", nullptr, "Custom: <unknown>"},
        {nullptr, "why", "CLException: why"},
        {CLRangeException, "Index 3 is out of range (0, 3)", "RangeException: Index 3 is out of range (0, 3)"},
        {"Zip", "entry \xC3\xA9t\xC3\xA9.txt", "Zip: entry \xC3\xA9t\xC3\xA9.txt"},
    };
    for (const Case& c : cases) {
        cl_exception exception(CLException::alloc()->initWithNameReasonUserInfo(c.name, c.reason, nullptr));
        EXPECT_STREQ(exception.what(), c.what);
    }
}

TEST_F(ExceptionTest, AssertionFailureNamesFunctionFileAndLine) {
    const char* function = "virtual CLString *CLError::localizedDescription()";
    std::string text = raisedText([&] {
        CLAssertionHandler::currentHandler()->handleFailureInFunctionFileLineNumberDescription(function, "CLError.cpp",
                                                                                               55, "Not implemented");
    });
    EXPECT_EQ(text, std::string("InternalInconsistencyException: Assertion failure in ") + function +
                        " (CLError.cpp:55) Not implemented");
    EXPECT_EQ(CLAssertionHandler::currentHandler(), CLAssertionHandler::currentHandler());
}

TEST_F(ExceptionTest, NameIsTheExceptionsOwnCopy) {
    CLMutableString* name = CLMutableString::stringWithCString("Mine");
    CLException* exception = CLException::alloc()->initWithNameReasonUserInfo(name, "r", nullptr);
    name->appendString("Changed");
    EXPECT_STREQ(exception->name()->UTF8String(), "Mine");
    exception->release();
}

TEST_F(ExceptionTest, ErrorChecksDomainAndCopiesUserInfo) {
    EXPECT_EQ(raisedText([] { CLError::errorWithDomainCodeUserInfo(nullptr, 1, nullptr); }), invalidArgument("domain"));
    CLMutableDictionary* info = CLMutableDictionary::dictionaryWithCapacity(1);
    info->setObjectForKey(cl_string("x").clString(), CLLocalizedDescriptionKey.clString());
    CLError* error = CLError::errorWithDomainCodeUserInfo(cl_string("Domain").clString(), 7, info);
    info->removeAllObjects();
    EXPECT_EQ(error->code(), 7);
    EXPECT_STREQ(error->domain()->UTF8String(), "Domain");
    EXPECT_EQ(error->userInfo()->count(), 1u);
    EXPECT_TRUE(isAssertion(raisedText([&] { error->localizedDescription(); }), "Not implemented"));
    CLErrorRecoveryAttempting attempting;
    EXPECT_FALSE(attempting.attemptRecoveryFromErrorOptionIndex(error, 0));
}

TEST_F(ExceptionTest, ARaiseWhileBuildingAReasonOnlyWritesALine) {
    testing::internal::CaptureStderr();
    std::string text = raisedText([] { CLException::raiseFormat("Outer", nullptr); });
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "ANOTHER EXCEPTION DURING raiseFormat IN CLException\n");
    EXPECT_EQ(text, "Outer: <unknown>");
}

// A raise on one thread never silences a raise on another.
TEST(ExceptionThreads, ConcurrentRaisesAllThrow) {
    constexpr int kThreads = 4;
    constexpr int kRaises = 500;
    std::atomic<int> thrown = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRaises; ++i) {
                try {
                    CLException::raiseFormat(CLGenericException, "raise %d", i);
                } catch (const cl_exception&) {
                    ++thrown;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(thrown.load(), kThreads * kRaises);
}
