#include "support/TestSupport.h"

#include "platform/media/AudioCapture.h"
#include "platform/media/CameraCapture.h"
#include "platform/media/GStreamerSupport.h"
#include "platform/media/PictureTaker.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using platform::AudioCapture;
using platform::CameraCapture;

// Sets an environment variable for one test and restores it.
struct ScopedVariable {
    ScopedVariable(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name))
            previous = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedVariable() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }
    const char* name;
    std::optional<std::string> previous;
};

// The test source stands in for the camera: one picture of its size.
TEST(CameraCaptureTest, TakesAPictureFromTheTestSource) {
    ScopedVariable source("PLEXMORA_TEST_VIDEO_SOURCE", "videotestsrc");
    ASSERT_TRUE(CameraCapture::isAvailable());
    std::string message;
    auto picture = CameraCapture::takePicture(&message);
    ASSERT_TRUE(picture) << message;
    EXPECT_EQ(picture->size().width, 320);
    EXPECT_EQ(picture->size().height, 240);
}

// The live picture: frames keep coming, in the camera's colours, and a moving picture differs from frame to frame.
// The variable's settings reach the test source ("pattern").
TEST(CameraCaptureTest, PreviewShowsTheLivePicture) {
    {
        ScopedVariable source("PLEXMORA_TEST_VIDEO_SOURCE", "videotestsrc pattern=red");
        EXPECT_EQ(CameraCapture::cameraNames(), std::vector<std::string>{"videotestsrc"});
        std::string message;
        EXPECT_EQ(platform::CameraPreview::open(1, &message), nullptr);
        EXPECT_EQ(message, "No camera was found.");
        auto preview = platform::CameraPreview::open(0, &message);
        ASSERT_NE(preview, nullptr) << message;
        auto frame = preview->nextFrame(5);
        ASSERT_TRUE(frame);
        auto bitmap = frame->representations().front();
        EXPECT_EQ(bitmap->pixelsWide(), 320);
        EXPECT_EQ(bitmap->pixelValue(10, 10), 0xffff0000u);
        EXPECT_EQ(bitmap->pixelValue(319, 239), 0xffff0000u);
    }
    ScopedVariable source("PLEXMORA_TEST_VIDEO_SOURCE", "videotestsrc pattern=ball");
    auto preview = platform::CameraPreview::open(0);
    ASSERT_NE(preview, nullptr);
    std::vector<uint32_t> first, later;
    for (auto* pixels : {&first, &later}) {
        auto frame = preview->nextFrame(5);
        ASSERT_TRUE(frame);
        auto bitmap = frame->representations().front();
        for (int y = 0; y < bitmap->pixelsHigh(); y += 4)
            for (int x = 0; x < bitmap->pixelsWide(); x += 4)
                pixels->push_back(bitmap->pixelValue(x, y));
    }
    EXPECT_NE(first, later);
    EXPECT_EQ(preview->failure(), "");
}

// Waits up to five seconds for the camera window to show a frame.
bool frameShown(platform::PictureTaker& taker) {
    for (int i = 0; i < 100 && !taker.shownFrame(); ++i)
        platform::RunLoop::main().runFor(0.05);
    return taker.shownFrame().has_value();
}

// The camera window hands on the frame it shows when the picture is taken, nothing when cancelled or closed; the
// completion runs once and the window closes. Another request while it is open keeps the first one.
TEST(CameraCaptureTest, PictureTakerHandsOnTheShownFrame) {
    ScopedVariable source("PLEXMORA_TEST_VIDEO_SOURCE", "videotestsrc pattern=red");
    enum class End { Take, Cancel, Close };
    for (End end : {End::Take, End::Cancel, End::Close}) {
        auto taker = std::make_shared<platform::PictureTaker>();
        std::vector<std::optional<platform::Image>> results;
        taker->begin([&](std::optional<platform::Image> image) { results.push_back(std::move(image)); });
        taker->begin([&](std::optional<platform::Image>) { ADD_FAILURE() << "a second completion"; });
        ASSERT_TRUE(taker->window()->isVisible());
        ASSERT_TRUE(frameShown(*taker));
        EXPECT_EQ(taker->messageText(), "");
        if (end == End::Take)
            taker->takePicture();
        else if (end == End::Cancel)
            taker->cancel();
        else
            taker->window()->close();
        EXPECT_FALSE(taker->isRunning());
        EXPECT_FALSE(taker->window()->isVisible());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].has_value(), end == End::Take);
        if (results[0]) {
            EXPECT_EQ(results[0]->size().width, 320);
            EXPECT_EQ(results[0]->representations().front()->pixelValue(5, 5), 0xffff0000u);
        }
    }
}

// A camera that cannot be opened: the window says why, and Take Photo gives nothing until it is cancelled.
TEST(CameraCaptureTest, PictureTakerWithoutACameraSaysSo) {
    if (platform::hasMediaDevice("Video/Source"))
        GTEST_SKIP() << "this machine has a camera";
    ScopedVariable source("PLEXMORA_TEST_VIDEO_SOURCE", nullptr);
    auto taker = std::make_shared<platform::PictureTaker>();
    std::vector<std::optional<platform::Image>> results;
    taker->begin([&](std::optional<platform::Image> image) { results.push_back(std::move(image)); });
    EXPECT_EQ(taker->messageText(), "No camera was found.");
    platform::RunLoop::main().runFor(0.3);
    EXPECT_FALSE(taker->shownFrame());
    taker->takePicture();
    EXPECT_TRUE(results.empty());
    taker->cancel();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);
}

// Only a video source is taken from the variable; anything else counts as no camera, as does a desktop without
// one. Without a camera the reason is said and no picture made.
TEST(CameraCaptureTest, WithoutACameraSaysSo) {
    if (platform::hasMediaDevice("Video/Source"))
        GTEST_SKIP() << "this machine has a camera";
    for (const char* value : {static_cast<const char*>(nullptr), "", "audiotestsrc", "filesink", "nosuchelement",
                              "videotestsrc ! fakesink", "videotestsrc nosuchproperty=1",
                              "videotestsrc pattern=ball ! fakesink", "videotestsrc pattern=", "audiotestsrc wave=ticks"}) {
        ScopedVariable source("PLEXMORA_TEST_VIDEO_SOURCE", value);
        EXPECT_FALSE(CameraCapture::isAvailable()) << (value ? value : "unset");
        std::string message;
        EXPECT_FALSE(CameraCapture::takePicture(&message));
        EXPECT_EQ(message, "No camera was found.");
    }
}

// Without a microphone the recorder cannot be made (status -3) and no file is written; the test source named in
// the variable stands in for one.
TEST(CameraCaptureTest, AudioWithoutAnInputDeviceWritesNothing) {
    if (platform::hasMediaDevice("Audio/Source"))
        GTEST_SKIP() << "this machine has an audio input";
    testsupport::TemporaryFolder folder;
    const std::string path = folder.file("note.wav");
    {
        ScopedVariable source("PLEXMORA_TEST_AUDIO_SOURCE", "videotestsrc");
        int status = 0;
        EXPECT_EQ(AudioCapture::create(path, AudioCapture::FileFormat::Wave, &status), nullptr);
        EXPECT_EQ(status, -3);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    ScopedVariable source("PLEXMORA_TEST_AUDIO_SOURCE", "audiotestsrc");
    auto capture = AudioCapture::create(path, AudioCapture::FileFormat::Wave);
    ASSERT_NE(capture, nullptr);
    ASSERT_EQ(capture->start(), 0) << capture->lastErrorMessage();
    capture->stop();
    capture.reset();
    EXPECT_GT(std::filesystem::file_size(path), 44u);
}

} // namespace
