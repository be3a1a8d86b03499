// Headless tests of capture's parts that need no document window: the recorder's names, types and time
// text, the source items, the region selection view and the screenshot controller's busy rule.
#include "support/TestSupport.h"

#include "media/QXAttachToolsController.h"
#include "media/QXCaptureSourceItem.h"
#include "media/QXCaptureToolsController.h"
#include "media/QXScreenSelectionView.h"
#include "media/QXScreenshotController.h"
#include "media/QXSoundNoteController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using platform::Point;
using platform::Rect;

// Seconds are rounded first, so 59.5 becomes 60 and reads 01:00, while 3599.4 stays 59:59. The
// hours part appears from one hour on: 3725 is 1 h, 2 min and 5 s. A full day drops out: 90000 -
// 86400 = 3600, which reads 01:00:00.
TEST(QXSoundNoteControllerTest, TimeTextRoundsAndRestartsHoursAtADay) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00"},        {65, "01:05"},          {59.5, "01:00"},   {3599.4, "59:59"},
        {3725, "01:02:05"},  {90000, "01:00:00"},    {86399, "23:59:59"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(QXSoundNoteController::timeText(seconds), text) << seconds;
}

// Having an extension and being supported are two separate questions: types 7 and 10 map to mp3
// yet are not supported, and 0 and 11 have no extension at all. The settings depend on the type
// set last, so the same recorder answers first for type 5 and then for type 3.
TEST(QXSoundNoteControllerTest, TypesExtensionsAndSettings) {
    const std::pair<int64_t, const char*> extensions[] = {{1, "m4a"}, {4, "m4a"}, {5, "wav"}, {6, "wav"},
                                                          {7, "mp3"}, {10, "mp3"}, {0, nullptr}, {11, nullptr}};
    // A null extension in the table stands for an empty optional, so the text is compared only
    // when both sides have one.
    for (const auto& [type, extension] : extensions) {
        auto found = QXSoundNoteController::recordingExtensionForType(type);
        EXPECT_EQ(found.has_value(), extension != nullptr) << type;
        if (found && extension) {
            EXPECT_EQ(*found, extension);
        }
        EXPECT_EQ(QXSoundNoteController::isSupportedAudioType(type), type >= 1 && type <= 6);
    }
    // The order counts in this comparison: 6 comes before 5.
    EXPECT_EQ(QXSoundNoteController::allowTypes(), (std::vector<int64_t>{1, 2, 3, 4, 6, 5}));

    QXSoundNoteController recorder;
    recorder.setAudioType(5);
    auto pcm = recorder.recordSetting();
    // Type 5 describes uncompressed sound, stereo with 16 bits in little-endian order, and so
    // needs more entries than type 3, which is mono and has an encoder quality instead.
    EXPECT_EQ(pcm.size(), 7u);
    EXPECT_EQ(pcm["AVNumberOfChannelsKey"].integerValue(), 2);
    EXPECT_EQ(pcm["AVLinearPCMBitDepthKey"].integerValue(), 16);
    EXPECT_FALSE(pcm["AVLinearPCMIsBigEndianKey"].boolValue());
    EXPECT_EQ(pcm["AVSampleRateKey"].realValue(), 44100.0);
    recorder.setAudioType(3);
    auto aac = recorder.recordSetting();
    EXPECT_EQ(aac.size(), 4u);
    EXPECT_EQ(aac["AVNumberOfChannelsKey"].integerValue(), 1);
    EXPECT_EQ(aac["AVEncoderAudioQualityKey"].integerValue(), 0x20);
    EXPECT_EQ(aac["AVFormatIDKey"].integerValue(), 0x61616320); // 'aac '
}

// A taken name gets "-1", then "-2", always appended to the preferred name itself.
TEST(QXSoundNoteControllerTest, ChoosesAFreeNameInTheFolder) {
    testsupport::TemporaryFolder folder;
    QXSoundNoteController recorder;
    recorder.setAudioType(2);
    EXPECT_EQ(recorder.setPathPreferedName(folder.path().string(), std::string("Plan - AudioNote")), "Plan - AudioNote.m4a");
    // The stream is a temporary that closes at the end of the statement, so the file is in the
    // folder before the next name is chosen.
    std::ofstream(folder.file("Plan - AudioNote.m4a")) << "x";
    EXPECT_EQ(recorder.setPathPreferedName(folder.path().string(), std::string("Plan - AudioNote")), "Plan - AudioNote-1.m4a");
    std::ofstream(folder.file("Plan - AudioNote-1.m4a")) << "x";
    // Both "Plan - AudioNote.m4a" and its "-1" are taken now; the number goes up and the suffixes
    // do not pile up as "-1-1".
    EXPECT_EQ(recorder.setPathPreferedName(folder.path().string(), std::string("Plan - AudioNote")), "Plan - AudioNote-2.m4a");
    // The return value is the bare name, while filepath() holds the full path of the latest
    // choice.
    EXPECT_EQ(recorder.filepath(), folder.file("Plan - AudioNote-2.m4a"));
    // A name that already has the extension keeps it; no name is "Plexmora".
    EXPECT_EQ(recorder.setPathPreferedName(folder.path().string(), std::string("Take.m4a")), "Take.m4a");
    recorder.setAudioType(6);
    EXPECT_EQ(recorder.setPathPreferedName(folder.path().string(), std::nullopt), "Plexmora.wav");
    // Choosing a name records nothing: the files made above belong to earlier names, not to the
    // current path.
    EXPECT_FALSE(recorder.hasRecordedFile());
}

// The format alone decides the type: each item here holds the same string "x", and even so the
// image format gives 1. "public.png" gives 0 although it names a picture type, because it is not
// one of the formats listed.
TEST(QXCaptureSourceItemTest, ResourceTypesByFormatAndIdentity) {
    const std::pair<const char*, int> cases[] = {
        {kImageFormat, 1},     {kTextFormat, 2},     {kRTFDataFormat, 2},          {kRTFDDataFormat, 2},
        {kHTMLDataFormat, 2},  {kUTF8DataFormat, 2}, {kUTF16DataFormat, 2},        {"public.png", 0},
    };
    for (const auto& [format, type] : cases)
        EXPECT_EQ(QXCaptureSourceItem(std::string("x"), format).resourceType(), type) << format;
    auto item = std::make_shared<QXCaptureSourceItem>(std::string("text"), kTextFormat,
                                                      platform::PropertyValue::Dictionary{
                                                          {kMetaKeyTitle, platform::PropertyValue("T")}});
    // The copy has its own metadata: changing its title leaves "T" in the item it came from. A key
    // that is not there gives an empty optional.
    auto copy = item->copy();
    EXPECT_NE(copy, item);
    copy->metadata()[kMetaKeyTitle] = platform::PropertyValue("changed");
    EXPECT_EQ(item->metadataString(kMetaKeyTitle), "T");
    EXPECT_FALSE(item->metadataString(kMetaKeyURL));
}

// Counts the calls and keeps the reported rectangles in order, so that a discarded selection can
// be told from one that was never reported.
struct RecordingDelegate : QXScreenSelectionViewDelegate {
    int starts = 0, changes = 0;
    std::vector<Rect> finished;
    void screenSelectionWillStart() override { ++starts; }
    void screenSelectionDidFinish(const Rect& rect) override { finished.push_back(rect); }
    void selectionDidChange() override { ++changes; }
};

// A drag on the panel from (100, 100) to (40, 160): the selection shows 60 over 60 while dragging and the
// delegate gets (40, 100, 60, 60); a click without movement starts nothing; Escape discards.
TEST(QXScreenSelectionViewTest, ADragReportsTheSpannedRectangle) {
    auto window = std::make_shared<platform::Window>(Rect(0, 0, 300, 300), platform::Window::Borderless);
    // The view fills the borderless window from its origin, so window points and view points are
    // the same numbers in this test.
    auto view = std::make_shared<QXScreenSelectionView>(Rect(0, 0, 300, 300));
    window->setContentView(view);
    RecordingDelegate delegate;
    view->setDelegate(&delegate);
    auto& app = platform::Application::shared();
    auto mouse = [&](platform::EventType type, Point at) {
        return platform::Event::mouseEvent(type, at, 0, 0, window.get());
    };

    // A click without movement.
    app.postEvent(mouse(platform::EventType::LeftMouseUp, {100, 100}));
    view->mouseDown(mouse(platform::EventType::LeftMouseDown, {100, 100}));
    EXPECT_EQ(delegate.starts, 0);
    EXPECT_TRUE(delegate.finished.empty());

    // Three drag events lead to one start and one finish. The rectangle spans the press and the
    // last point: x from 40 to 100 and y from 100 to 160, which gives (40, 100, 60, 60) although
    // the drag ran leftwards.
    app.postEvent(mouse(platform::EventType::LeftMouseDragged, {100.5, 100.5}));
    app.postEvent(mouse(platform::EventType::LeftMouseDragged, {70.7, 130.2}));
    app.postEvent(mouse(platform::EventType::LeftMouseDragged, {40, 160}));
    app.postEvent(mouse(platform::EventType::LeftMouseUp, {40, 160}));
    view->mouseDown(mouse(platform::EventType::LeftMouseDown, {100, 100}));
    EXPECT_EQ(delegate.starts, 1);
    ASSERT_EQ(delegate.finished.size(), 1u);
    EXPECT_EQ(delegate.finished[0], Rect(40, 100, 60, 60));
    EXPECT_FALSE(view->dragging());
    EXPECT_FALSE(view->hideUI());
    // The label while dragging: the size, width over height.
    view->setDragging(true);
    EXPECT_EQ(view->labelText(), "60\n60");
    view->setDragging(false);
    // Hovering: whole coordinates, shown rounded after adding a half.
    view->setCurrentPoint({12.9, 7.2});
    EXPECT_EQ(view->currentPoint(), Point(12, 7));
    EXPECT_EQ(view->labelText(), "13\n8");

    // Escape while dragging discards: the zero rectangle.
    app.postEvent(mouse(platform::EventType::LeftMouseDragged, {150, 150}));
    // Escape goes through the same queue, so the loop reads it after the drag. Discarding is
    // reported too, as a second, empty rectangle.
    app.postEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0, window.get(), "\x1b", "\x1b", false, 53));
    view->mouseDown(mouse(platform::EventType::LeftMouseDown, {100, 100}));
    ASSERT_EQ(delegate.finished.size(), 2u);
    EXPECT_TRUE(delegate.finished[1].isEmpty());
    window->close();
}

// The region capture holds its completion until the selection ends; another capture meanwhile beeps and is
// dropped; an empty selection gives no picture and no cancel flag.
TEST(QXScreenshotControllerTest, BusyWhileARegionIsSelected) {
    auto controller = std::make_shared<QXScreenshotController>();
    auto& app = platform::Application::shared();
    int calls = 0;
    // Both start as true, so the two false values at the end can only come from the completion
    // call.
    bool gotImage = true, gotCancelled = true;
    controller->captureRegionUsingBlock([&](std::optional<platform::Image> image, bool cancelled) {
        ++calls;
        gotImage = image.has_value();
        gotCancelled = cancelled;
    });
    EXPECT_TRUE(controller->isBusy());
    EXPECT_TRUE(controller->window()->isVisible());
    // The counter belongs to the shared application, so the test compares with its value before
    // the two refused captures.
    int64_t beeps = app.beepCount();
    int secondCalls = 0;
    controller->captureRegionUsingBlock([&](std::optional<platform::Image>, bool) { ++secondCalls; });
    // An empty optional means refused because busy. The call at the end of the test gets a list
    // without pictures instead, so the two cases stay apart.
    EXPECT_FALSE(controller->captureAllScreens());
    EXPECT_EQ(app.beepCount(), beeps + 2);

    // The panel follows the pointer: 64 by 64 around it, then the union with the start while dragging.
    controller->selectionView().setCurrentPoint({500, 400});
    EXPECT_EQ(controller->window()->frame(), Rect(468, 368, 64, 64));
    controller->selectionView().setStartPoint({500, 400});
    controller->selectionView().setDragging(true);
    // The square at the pointer is now (668, 268, 64, 64) and the one at the start (468, 368, 64,
    // 64). Their union runs from 468 to 732 and from 268 to 432, which is 264 by 164.
    controller->selectionView().setCurrentPoint({700, 300});
    EXPECT_EQ(controller->window()->frame(), Rect(468, 268, 264, 164));
    controller->selectionView().setDragging(false);

    // Ends the selection: the first block is called once, the refused one not at all, and the
    // panel is hidden.
    controller->selectionView().discardSelection();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_FALSE(gotImage);
    EXPECT_FALSE(gotCancelled);
    EXPECT_FALSE(controller->isBusy());
    EXPECT_FALSE(controller->window()->isVisible());
    // Headless there is no screen to read: whole-screen capture gives no pictures.
    auto screens = controller->captureAllScreens();
    ASSERT_TRUE(screens);
    EXPECT_TRUE(screens->empty());
}

// The popovers' command tables, and a command that no document window takes still closes the popover.
TEST(QXCaptureToolsControllerTest, CommandTables) {
    std::vector<std::pair<std::string, std::string>> capture = {{"captureScreenRegion:", "captureScreenRegion:"},
                                                                {"captureScreen:", "captureScreen:"},
                                                                {"addPhoto:", "addPhoto:"},
                                                                {"capturePasteboard:", "capturePasteboard:"}};
    EXPECT_EQ(QXCaptureToolsController::commands(), capture);
    std::vector<std::pair<std::string, std::string>> attach = {
        {"attachAudioNote:", "addSoundNote:"}, {"attachFile:", "attachFile:"}, {"attachHyperlink:", "attachHyperlink:"}};
    EXPECT_EQ(QXAttachToolsController::commands(), attach);
    auto tools = std::make_shared<QXCaptureToolsController>();
    // One subview for each of the four capture commands.
    EXPECT_EQ(tools->toolsView()->subviews().size(), 4u);
    EXPECT_TRUE(tools->tryToPerform("captureScreen:", nullptr));
    EXPECT_FALSE(tools->isActive());
}

} // namespace
