#include "support/TestSupport.h"

#include "utilities/HSAudioFileRecorder.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A part of a recording may hold more than the time its input ran: a buffer of the live tone source (1024 frames)
// made ahead of the clock, and in AAC the encoder's priming and padding (up to three frames of 1024 in the file).
constexpr double PipelineSlack = 0.075;

// A generated tone in place of the sound card.
struct HSAudioFileRecorderTest : ::testing::Test {
    void SetUp() override { platform::AudioCapture::setInputDescription("audiotestsrc is-live=true freq=440"); }
    void TearDown() override { platform::AudioCapture::setInputDescription({}); }

    // Records at least 0.6 s, pauses 0.6 s, records at least 0.4 s more. The recorded duration is bounded by the
    // sleeps below and the test's own clock above (stopping a live pipeline takes what the machine gives it);
    // `recordedTime` gets that upper bound: the time from each start or resume to the return of pause or stop.
    static void recordWithAPause(HSAudioFileRecorder& recorder, double& recordedTime) {
        using Clock = std::chrono::steady_clock;
        auto started = Clock::now();
        ASSERT_TRUE(recorder.start());
        std::this_thread::sleep_for(600ms);
        ASSERT_TRUE(recorder.pause());
        recordedTime = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_TRUE(recorder.isPaused());
        EXPECT_FALSE(recorder.isRecording());
        double paused = recorder.duration();
        std::this_thread::sleep_for(600ms);
        EXPECT_EQ(recorder.duration(), paused);
        started = Clock::now();
        ASSERT_TRUE(recorder.resume());
        std::this_thread::sleep_for(400ms);
        ASSERT_TRUE(recorder.stop());
        recordedTime += std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_GE(recorder.duration(), 1.0);
        EXPECT_LE(recorder.duration(), recordedTime);
    }

    testsupport::TemporaryFolder folder;
};

TEST_F(HSAudioFileRecorderTest, RefusesAMissingFolder) {
    testsupport::LogCapture log;
    EXPECT_EQ(HSAudioFileRecorder::withPath(folder.file("missing/sound.m4a")), nullptr);
    EXPECT_TRUE(log.contains("Failed to get FRRef for path " + folder.file("missing")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));

    // An input that cannot be opened.
    platform::AudioCapture::setInputDescription("nosuchaudiosource");
    EXPECT_EQ(HSAudioFileRecorder::withPathFormat(folder.file("sound.wav"), 1), nullptr);
    EXPECT_TRUE(log.contains("Failed to configure recorder (-2)"));
}

TEST_F(HSAudioFileRecorderTest, StopPauseAndResumeOutsideARecording) {
    auto recorder = HSAudioFileRecorder::withPathFormat(folder.file("idle.wav"), 1);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(recorder->stop());
    EXPECT_TRUE(recorder->pause());
    EXPECT_FALSE(recorder->isPaused());
    EXPECT_FALSE(recorder->resume());
    EXPECT_EQ(recorder->duration(), 0);
    // Starting again restarts the count: it holds no more than the time since the second start was asked for,
    // which is at least 100 ms less than the time since the first.
    ASSERT_TRUE(recorder->start());
    std::this_thread::sleep_for(100ms);
    const auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(recorder->start());
    EXPECT_LE(recorder->duration(), std::chrono::duration<double>(std::chrono::steady_clock::now() - restarted).count());
    EXPECT_TRUE(recorder->isRecording());
}

// Checked with Python's wave module: the format, the length without the pause, and the tone itself.
TEST_F(HSAudioFileRecorderTest, WritesSixteenBitStereoWave) {
    // A name that would mean something inside a pipeline description is only a name.
    std::string path = folder.file("tone \"one\" ! fakesink.wav");
    double recordedTime = 0;
    {
        auto recorder = HSAudioFileRecorder::withPathFormat(path, 1);
        ASSERT_NE(recorder, nullptr);
        recordWithAPause(*recorder, recordedTime);
    }
    bool ok = false;
    std::string out = testsupport::commandOutput(
        "python3 -c 'import sys, wave, array\n"
        "w = wave.open(sys.argv[1])\n"
        "a = array.array(\"h\", w.readframes(w.getnframes()))\n"
        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), round(w.getnframes() / w.getframerate(), 2),"
        " max(a) > 10000, a[0::2] == a[1::2])' " +
            testsupport::shellQuoted(path),
        &ok);
    ASSERT_TRUE(ok) << out;
    std::istringstream fields(out);
    int channels = 0, width = 0, rate = 0;
    double seconds = 0;
    std::string loud, sameChannels;
    fields >> channels >> width >> rate >> seconds >> loud >> sameChannels;
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(rate, 44100);
    // Sound, and none of the paused time: at most what the input ran, plus a buffer of the tone source per part.
    EXPECT_GT(seconds, 0);
    EXPECT_LE(seconds, recordedTime + 2 * PipelineSlack) << "the pause reached the file";
    EXPECT_EQ(loud, "True");
    // The tone generator is mono: both file channels carry it.
    EXPECT_EQ(sameChannels, "True");
}

// Checked with the media discoverer: an MPEG-4 container of AAC, as long as the recorded time.
TEST_F(HSAudioFileRecorderTest, WritesAACInMpeg4ForEveryOtherFormat) {
    if (!testsupport::hasTool("gst-discoverer-1.0"))
        GTEST_SKIP() << "gst-discoverer-1.0 is not installed";
    for (int format : {0, 7}) {
        std::string path = folder.file("tone" + std::to_string(format) + ".m4a");
        double recordedTime = 0;
        {
            auto recorder = HSAudioFileRecorder::withPathFormat(path, format);
            ASSERT_NE(recorder, nullptr);
            recordWithAPause(*recorder, recordedTime);
        }
        bool ok = false;
        std::string out = testsupport::commandOutput("gst-discoverer-1.0 -v " + testsupport::shellQuoted(path), &ok);
        ASSERT_TRUE(ok) << out;
        EXPECT_NE(out.find("MPEG-4 AAC"), std::string::npos) << out;
        EXPECT_NE(out.find("ISO MP4/M4A"), std::string::npos) << out;
        std::smatch duration;
        ASSERT_TRUE(std::regex_search(out, duration, std::regex(R"(Duration: (\d+):(\d+):(\d+\.\d+))"))) << out;
        const double seconds = std::stod(duration[3]) + 60 * std::stod(duration[2]);
        EXPECT_GT(seconds, 0) << out;
        EXPECT_LE(seconds, recordedTime + 2 * PipelineSlack) << "the pause reached the file\n" << out;
        EXPECT_NE(out.find("Channels: 2"), std::string::npos) << out;
        EXPECT_NE(out.find("Sample rate: 44100"), std::string::npos) << out;
    }
}

} // namespace
