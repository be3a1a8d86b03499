#include "ConverterTestSupport.h"

#include "core/CLLock.h"
#include "support/TestSupport.h"

#include <cstring>

namespace {

class QXCvtTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        context = QXCvtContextCreate();
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(QXCvtContextRelease(context), QXCVT_OK);
        CoreTest::TearDown();
    }
    QXCvtContext* context = nullptr;
};

// A record of the context's layout whose magic is wrong.
struct FakeContext {
    uint32_t magic = 0x12345;
    void* job = nullptr;
    void* scratch = nullptr;
};

} // namespace

TEST_F(QXCvtTest, InvalidContextsAndMissingArguments) {
    FakeContext fake;
    for (QXCvtContext* bad : {static_cast<QXCvtContext*>(nullptr), reinterpret_cast<QXCvtContext*>(&fake)}) {
        const void* bytes = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(QXCvtContextRelease(bad), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtSetPropertyStr(bad, "k", "v"), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtSetPropertyStrWithIndex(bad, "k", 0, "v"), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtSetPropertyInt(bad, "k", 1), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtSetPropertyData(bad, "k", "x", 1), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtSetPropertyInfo(bad, "k", "i", "v"), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtGetPropertyStr(bad, "k", "d"), nullptr);
        EXPECT_EQ(QXCvtGetPropertyStrWithIndex(bad, "k", 0, "d"), nullptr);
        EXPECT_EQ(QXCvtGetPropertyInt(bad, "k", 7), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtGetPropertyData(bad, "k", &bytes, &length), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtGetPropertyInfo(bad, "k", "i"), nullptr);
        EXPECT_EQ(QXCvtGetPropertyCount(bad, "k"), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtPrepare(bad), QXCVT_INVALID_CONTEXT);
        EXPECT_EQ(QXCvtRun(bad), QXCVT_INVALID_CONTEXT);
    }
    EXPECT_EQ(fake.magic, 0x12345u);

    const void* bytes = nullptr;
    uint32_t length = 0;
    for (const char* key : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_EQ(QXCvtSetPropertyStr(context, key, "v"), QXCVT_MISSING_ARGUMENT);
        EXPECT_EQ(QXCvtSetPropertyStrWithIndex(context, key, 0, "v"), QXCVT_MISSING_ARGUMENT);
        EXPECT_EQ(QXCvtSetPropertyInt(context, key, 1), QXCVT_MISSING_ARGUMENT);
        EXPECT_EQ(QXCvtSetPropertyData(context, key, "x", 1), QXCVT_MISSING_ARGUMENT);
        EXPECT_EQ(QXCvtSetPropertyInfo(context, key, "i", "v"), QXCVT_MISSING_ARGUMENT);
        EXPECT_EQ(QXCvtSetPropertyInfo(context, "k", key, "v"), QXCVT_MISSING_ARGUMENT);
        EXPECT_EQ(QXCvtGetPropertyStr(context, key, "d"), nullptr);
        EXPECT_EQ(QXCvtGetPropertyInt(context, key, 7), QXCVT_MISSING_ARGUMENT);
        EXPECT_EQ(QXCvtGetPropertyData(context, key, &bytes, &length), QXCVT_MISSING_ARGUMENT);
        EXPECT_EQ(QXCvtGetPropertyInfo(context, key, "filename"), nullptr);
        EXPECT_EQ(QXCvtGetPropertyCount(context, key), QXCVT_MISSING_ARGUMENT);
    }
    EXPECT_EQ(QXCvtGetPropertyData(context, "k", nullptr, &length), QXCVT_MISSING_ARGUMENT);
    EXPECT_EQ(QXCvtGetPropertyData(context, "k", &bytes, nullptr), QXCVT_MISSING_ARGUMENT);
    // Info on a property that is missing or is no data block.
    EXPECT_EQ(QXCvtSetPropertyInfo(context, "absent", "mimetype", "x"), QXCVT_MISSING_ARGUMENT);
    QXCvtSetPropertyStr(context, "text", "abc");
    EXPECT_EQ(QXCvtSetPropertyInfo(context, "text", "mimetype", "x"), QXCVT_MISSING_ARGUMENT);
    EXPECT_EQ(QXCvtGetPropertyInfo(context, "text", "filename"), nullptr);
}

TEST_F(QXCvtTest, ExceptionsAreCaughtAndReported) {
    // Removing from a list past its end raises inside the call.
    QXCvtSetPropertyStrWithIndex(context, "list", 0, "a");
    testing::internal::CaptureStderr();
    EXPECT_EQ(QXCvtSetPropertyStrWithIndex(context, "list", 4, nullptr), QXCVT_EXCEPTION);
    EXPECT_EQ(QXCvtGetPropertyStrWithIndex(context, "list", 9, "d"), nullptr);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("EXCEPTION: "), std::string::npos) << errors;
    // The context stays usable.
    EXPECT_EQ(QXCvtGetPropertyCount(context, "list"), 1);
}

TEST_F(QXCvtTest, StringsIntegersAndLists) {
    const char* fallback = "fallback";
    EXPECT_EQ(QXCvtGetPropertyStr(context, "missing", fallback), fallback);
    EXPECT_EQ(QXCvtGetPropertyInt(context, "missing", 9), 9);
    EXPECT_EQ(QXCvtGetPropertyCount(context, "missing"), 0);

    EXPECT_EQ(QXCvtSetPropertyStr(context, "s", "42abc"), QXCVT_OK);
    EXPECT_STREQ(QXCvtGetPropertyStr(context, "s", nullptr), "42abc");
    EXPECT_EQ(QXCvtGetPropertyInt(context, "s", 0), 42);
    EXPECT_EQ(QXCvtGetPropertyCount(context, "s"), 1);
    QXCvtSetPropertyStr(context, "word", "x42");
    EXPECT_EQ(QXCvtGetPropertyInt(context, "word", 5), 0);
    EXPECT_EQ(QXCvtSetPropertyStr(context, "s", nullptr), QXCVT_OK);
    EXPECT_EQ(QXCvtGetPropertyCount(context, "s"), 0);

    QXCvtSetPropertyInt(context, "n", -7000000000);
    EXPECT_EQ(QXCvtGetPropertyInt(context, "n", 0), -7000000000);
    EXPECT_STREQ(QXCvtGetPropertyStr(context, "n", nullptr), "-7000000000");

    // A single string becomes the first element of a list.
    QXCvtSetPropertyStr(context, "l", "A");
    EXPECT_STREQ(QXCvtGetPropertyStrWithIndex(context, "l", 0, nullptr), "A");
    EXPECT_EQ(QXCvtGetPropertyStrWithIndex(context, "l", 1, "d"), nullptr);
    EXPECT_STREQ(QXCvtGetPropertyStrWithIndex(context, "l", -1, nullptr), "A");
    QXCvtSetPropertyStrWithIndex(context, "l", 5, "B");
    QXCvtSetPropertyStrWithIndex(context, "l", 0, "C");
    EXPECT_EQ(QXCvtGetPropertyCount(context, "l"), 2);
    EXPECT_STREQ(QXCvtGetPropertyStrWithIndex(context, "l", 0, nullptr), "C");
    EXPECT_STREQ(QXCvtGetPropertyStrWithIndex(context, "l", 1, nullptr), "B");
    QXCvtSetPropertyStrWithIndex(context, "l", 0, nullptr);
    EXPECT_STREQ(QXCvtGetPropertyStrWithIndex(context, "l", 0, nullptr), "B");
}

TEST_F(QXCvtTest, DataBlocksAndTheirDetails) {
    const unsigned char bytes[] = {0, 1, 2, 250};
    EXPECT_EQ(QXCvtSetPropertyData(context, "blob", bytes, 4), QXCVT_OK);
    const void* out = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(QXCvtGetPropertyData(context, "blob", &out, &length), QXCVT_OK);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);
    EXPECT_STREQ(QXCvtGetPropertyInfo(context, "blob", "filename"), "blob");
    EXPECT_EQ(QXCvtSetPropertyInfo(context, "blob", "mimetype", "image/png"), QXCVT_OK);
    EXPECT_STREQ(QXCvtGetPropertyInfo(context, "blob", "mimetype"), "image/png");
    EXPECT_EQ(QXCvtSetPropertyInfo(context, "blob", "filename", "pic.png"), QXCVT_OK);
    EXPECT_STREQ(QXCvtGetPropertyInfo(context, "blob", "filename"), "pic.png");
    EXPECT_EQ(QXCvtSetPropertyInfo(context, "blob", "mimetype", nullptr), QXCVT_OK);
    EXPECT_EQ(QXCvtGetPropertyInfo(context, "blob", "mimetype"), nullptr);

    // Text read as data: its bytes without the terminating zero.
    QXCvtSetPropertyStr(context, "abc", "abc");
    EXPECT_EQ(QXCvtGetPropertyData(context, "abc", &out, &length), QXCVT_OK);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(std::string(static_cast<const char*>(out), length), "abc");
    EXPECT_EQ(QXCvtGetPropertyData(context, "missing", &out, &length), QXCVT_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0u);

    EXPECT_EQ(QXCvtSetPropertyData(context, "blob", nullptr, 0), QXCVT_OK);
    EXPECT_EQ(QXCvtGetPropertyCount(context, "blob"), 0);
}

TEST_F(QXCvtTest, RunOnARunningJobIsRefused) {
    QXCvtContext* job = makeContext(welcomeDocument(), testsupport::TemporaryFolder().file("x.zvd"));
    QXCvtSetPropertyStr(job, qxcvt::InputFileFormat, "REQUESTS");
    QXCvtSetPropertyStr(job, "Requests", "file");
    ASSERT_EQ(QXCvtRun(job), QXCVT_OK);
    // The job now waits for an answer to its missing-file request.
    while (QXCvtGetPropertyInt(job, qxcvt::Result, 0) != QXCVT_REQUEST_MISSING_FILE)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    testing::internal::CaptureStderr();
    EXPECT_EQ(QXCvtRun(job), QXCVT_EXCEPTION);
    EXPECT_EQ(QXCvtPrepare(job), QXCVT_EXCEPTION);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("!_running"), std::string::npos);
    EXPECT_EQ(QXCvtGetPropertyInt(job, qxcvt::Result, 0), QXCVT_REQUEST_MISSING_FILE);
    // Released while it waits: the job is told to stop and ends on its own.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QXCvtContextRelease(job), QXCVT_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}
