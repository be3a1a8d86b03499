#include "support/TestSupport.h"

#include "platform/media/AudioCapture.h"
#include "platform/media/Sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::AudioCapture;

// The length an MPEG-4 file's movie header gives, in seconds; 0 without one.
double movieSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto number = [&](size_t at, size_t size) {
        uint64_t value = 0;
        for (size_t i = 0; i < size && at + i < bytes.size(); ++i)
            value = value << 8 | uint8_t(bytes[at + i]);
        return value;
    };
    // Boxes are a 32-bit size and a type; the header "mvhd" lies inside "moov".
    auto box = [&](size_t from, size_t end, const std::string& type) -> size_t {
        for (size_t at = from; at + 8 <= end;) {
            const uint64_t size = number(at, 4);
            if (bytes.compare(at + 4, 4, type) == 0)
                return at;
            if (size < 8)
                return std::string::npos;
            at += size;
        }
        return std::string::npos;
    };
    const size_t movie = box(0, bytes.size(), "moov");
    if (movie == std::string::npos)
        return 0;
    const size_t header = box(movie + 8, movie + number(movie, 4), "mvhd");
    if (header == std::string::npos)
        return 0;
    const bool wide = bytes[header + 8] == 1;
    const size_t timescale = header + 12 + (wide ? 16 : 8);
    const uint64_t units = number(timescale, 4), duration = number(timescale + 4, wide ? 8 : 4);
    return units ? double(duration) / double(units) : 0;
}

struct AudioCaptureTest : ::testing::Test {
    void SetUp() override { AudioCapture::setStartTimeout(1.5); }
    void TearDown() override {
        AudioCapture::setInputDescription({});
        AudioCapture::setStartTimeout(5);
    }
    testsupport::TemporaryFolder folder;
};

// A generated tone: the file plays (the media discoverer reads it) and Python's wave module finds 16-bit
// mono 44,100 Hz PCM as long as the two recorded stretches, the stopped time left out.
TEST_F(AudioCaptureTest, RecordsAPlayableWaveFromTheTestSource) {
    AudioCapture::setInputDescription("audiotestsrc is-live=true freq=440");
    std::string path = folder.file("note.wav");
    // The recorded time is bounded by the sleeps below and by the test's own clock from each start to the return
    // of its stop above (a loaded machine stretches both).
    using Clock = std::chrono::steady_clock;
    double recordedTime = 0;
    {
        auto capture = AudioCapture::create(path, AudioCapture::FileFormat::Wave, nullptr, 1);
        ASSERT_NE(capture, nullptr);
        // Nothing is opened before start.
        EXPECT_FALSE(std::filesystem::exists(path));
        auto started = Clock::now();
        ASSERT_EQ(capture->start(), 0) << capture->lastErrorMessage();
        EXPECT_TRUE(capture->isCapturing());
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(capture->stop(), 0);
        recordedTime = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_FALSE(capture->isCapturing());
        std::this_thread::sleep_for(400ms);
        started = Clock::now();
        ASSERT_EQ(capture->start(), 0) << capture->lastErrorMessage();
        std::this_thread::sleep_for(500ms);
        capture->stop();
        recordedTime += std::chrono::duration<double>(Clock::now() - started).count();
    }
    bool ok = false;
    std::string out = testsupport::commandOutput(
        "python3 -c 'import sys, wave\n"
        "w = wave.open(sys.argv[1])\n"
        "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), round(w.getnframes() / w.getframerate(), 2))' " +
            testsupport::shellQuoted(path),
        &ok);
    ASSERT_TRUE(ok) << out;
    std::istringstream fields(out);
    int channels = 0, width = 0, rate = 0;
    double seconds = 0;
    fields >> channels >> width >> rate >> seconds;
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(rate, 44100);
    // Both stretches, and none of the stopped time: at most what the input ran, plus a buffer of the live tone
    // source (1024 frames) made ahead of the clock per stretch.
    EXPECT_GT(seconds, 0.5);
    EXPECT_LE(seconds, recordedTime + 2 * 1024.0 / 44100) << "the stopped time reached the file";

    if (!testsupport::hasTool("gst-discoverer-1.0"))
        GTEST_SKIP() << "gst-discoverer-1.0 is not installed";
    out = testsupport::commandOutput("gst-discoverer-1.0 -v " + testsupport::shellQuoted(path), &ok);
    ASSERT_TRUE(ok) << out;
    EXPECT_NE(out.find("Channels: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("Sample rate: 44100"), std::string::npos) << out;

    // And it plays back to its end.
    platform::Sound::setOutputDescription("fakesink sync=true");
    auto sound = platform::Sound::withContentsOfFile(path);
    platform::Sound::setOutputDescription({});
    ASSERT_NE(sound, nullptr);
    EXPECT_NEAR(sound->duration(), seconds, 0.05);
}

// AAC follows the encoder quality: the bit rates of the qualities, and two recordings of the same noise whose
// sizes and stream bit rates (as the media discoverer reads them) differ as the qualities do.
TEST_F(AudioCaptureTest, AACRecordsAtTheBitRateOfItsQuality) {
    struct Rate {
        int quality, channels, bitRate;
    };
    for (const Rate& rate : {Rate{AudioCapture::QualityMin, 2, 48000}, Rate{AudioCapture::QualityLow, 2, 64000},
                             Rate{AudioCapture::QualityLow, 1, 32000}, Rate{AudioCapture::QualityMedium, 2, 96000},
                             Rate{AudioCapture::QualityHigh, 2, 128000}, Rate{AudioCapture::QualityHigh, 1, 64000},
                             Rate{0x50, 2, 96000}, Rate{AudioCapture::QualityMax, 2, 192000}})
        EXPECT_EQ(AudioCapture::aacBitRate(rate.quality, rate.channels), rate.bitRate)
            << rate.quality << " " << rate.channels;
    if (AudioCapture::aacEncoderName().empty())
        GTEST_SKIP() << "no AAC encoder is installed";

    AudioCapture::setInputDescription("audiotestsrc is-live=true wave=white-noise");
    auto record = [&](const std::string& name, int quality) {
        std::string path = folder.file(name);
        auto capture = AudioCapture::create(path, AudioCapture::FileFormat::Mpeg4AAC, nullptr, 2, quality);
        EXPECT_NE(capture, nullptr);
        if (!capture)
            return path;
        EXPECT_EQ(capture->start(), 0) << capture->lastErrorMessage();
        std::this_thread::sleep_for(1500ms);
        capture->stop();
        return path;
    };
    const std::string low = record("low.m4a", AudioCapture::QualityLow);
    const std::string high = record("high.m4a", AudioCapture::QualityHigh);
    // Compared per second of sound: a busy machine may record less of the live source in one of the stretches.
    const double lowSeconds = movieSeconds(low), highSeconds = movieSeconds(high);
    ASSERT_GT(lowSeconds, 0.2);
    ASSERT_GT(highSeconds, 0.2);
    const double lowRate = double(std::filesystem::file_size(low)) / lowSeconds,
                 highRate = double(std::filesystem::file_size(high)) / highSeconds;
    EXPECT_GT(highRate, 1.6 * lowRate) << lowRate << " " << highRate << " bytes a second";

    if (!testsupport::hasTool("gst-discoverer-1.0"))
        GTEST_SKIP() << "gst-discoverer-1.0 is not installed";
    for (const auto& [path, bitRate] : {std::pair{low, 64000}, std::pair{high, 128000}}) {
        bool ok = false;
        std::string out = testsupport::commandOutput("gst-discoverer-1.0 -v " + testsupport::shellQuoted(path), &ok);
        ASSERT_TRUE(ok) << out;
        EXPECT_NE(out.find("MPEG-4 AAC"), std::string::npos) << out;
        EXPECT_NE(out.find("Channels: 2"), std::string::npos) << out;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(out, match, std::regex(R"(Bitrate: (\d+))"))) << out;
        EXPECT_NEAR(std::stod(match[1]), bitRate, bitRate * 0.15) << out;
    }
}

// Sources that fail: one that errors, one that never delivers sound. Each start reports it, the input is
// closed again, and no file is left behind.
TEST_F(AudioCaptureTest, AFailingSourceReportsTheFailureAndWritesNothing) {
    struct Case {
        const char* input;
        const char* message;
    };
    std::string missing = folder.file("missing.wav");
    const std::string failing = "filesrc location=" + missing + " ! wavparse";
    const Case cases[] = {
        {failing.c_str(), "cannot open the audio input: Resource not found"},
        {"audiotestsrc is-live=true ! identity error-after=1", "the audio input failed"},
        {"audiotestsrc num-buffers=0", "no sound came from the audio input"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.input);
        AudioCapture::setInputDescription(test.input);
        std::string path = folder.file("silent.m4a");
        {
            auto capture = AudioCapture::create(path, AudioCapture::FileFormat::Mpeg4AAC);
            ASSERT_NE(capture, nullptr);
            EXPECT_NE(capture->start(), 0);
            EXPECT_NE(capture->lastErrorMessage().find(test.message), std::string::npos)
                << capture->lastErrorMessage();
            EXPECT_FALSE(capture->isCapturing());
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A name that is no element fails at creation.
    AudioCapture::setInputDescription("nosuchaudiosource");
    int status = 0;
    EXPECT_EQ(AudioCapture::create(folder.file("x.wav"), AudioCapture::FileFormat::Wave, &status), nullptr);
    EXPECT_EQ(status, -2);
}

// A folder that cannot take the file: the input delivered sound, yet start fails and nothing is left open.
TEST_F(AudioCaptureTest, AnUnwritableFileFailsAtStart) {
    AudioCapture::setInputDescription("audiotestsrc is-live=true");
    auto capture = AudioCapture::create(folder.file("no/such/folder/note.wav"), AudioCapture::FileFormat::Wave);
    ASSERT_NE(capture, nullptr);
    EXPECT_NE(capture->start(), 0);
    EXPECT_NE(capture->lastErrorMessage().find("cannot write the file"), std::string::npos)
        << capture->lastErrorMessage();
    EXPECT_FALSE(capture->isCapturing());
}

} // namespace
