// Capture in real GTK windows on a virtual X display (run by run-under-xvfb.sh), each begun from the menu bar's
// Insert > Capture with the pointer: the whole screen read from the X server opens the capture editor, whose Done
// button, clicked for real, inserts the picture; the region panel follows the real pointer, and a region dragged with
// it becomes a picture.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "media/QXCaptureController.h"
#include "media/QXCaptureCoordinator.h"
#include "media/QXCaptureEditor.h"
#include "media/QXCaptureImageEditor.h"
#include "media/QXCaptureImageView.h"
#include "media/QXScreenshotController.h"
#include "model/QXBranchNode.h"
#include "model/QXCitationNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Screen.h"
#include "platform/media/PictureTaker.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageEditPanel.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace platform;

namespace {

class CaptureGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    void SetUp() override {
        DocumentWindowGtkTest::SetUp();
        if (!gtk)
            return;
        controller = open(folder.path().string(), "examples/welcome.zvd");
        ASSERT_TRUE(controller);
        document = controller->qxDocument();
        root = document->documentNode()->rootBranches().front();
        // The main branch, clicked, takes what the capture makes.
        ASSERT_TRUE(clickBranch(*controller, root.get()));
        ASSERT_TRUE(gtk->runUntil(
            [&] {
                auto selection = controller->selection();
                return selection && selection->allBranches() == std::vector{root};
            },
            5))
            << "the click did not select the main branch";
    }
    void TearDown() override {
        if (gtk) {
            auto capture = QXCaptureController::shared();
            if (capture->isEditorActive())
                capture->closeEditor();
        }
        DocumentWindowGtkTest::TearDown();
    }
    // Insert > Capture > the entry, from the menu bar with the pointer.
    bool captureFromMenuBar(const std::string& entry) {
        for (const std::string& title : {std::string("Insert"), std::string("Capture"), entry})
            if (!chooseOpenMenuEntry(*controller->window(), title))
                return false;
        return true;
    }
    bool clickButton(Button& button) {
        Window& window = *button.window();
        const Rect inWindow = button.convertRectToView(button.bounds(), nullptr);
        auto at = gtk->screenPointOfWindowPoint(window, {inWindow.midX(), inWindow.midY()});
        if (!at)
            return false;
        char arguments[96];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(at->x), int(at->y));
        return testsupport::xdotool(arguments);
    }
    // Clicks the row of a kind of target (0 text note .. 5 attachment) in the editor's targets list; whether the
    // click chose it.
    bool chooseTarget(int kind) {
        auto& coordinator = QXCaptureController::shared()->captureCoordinator();
        auto& targets = coordinator.targetsView();
        const std::string title = QXCaptureCoordinator::titleForTargetResourceType(kind).value_or("?");
        int64_t row = -1;
        const auto texts = coordinator.rowTexts(targets);
        for (size_t index = 0; index < texts.size(); ++index)
            if (texts[index].size() >= title.size() && texts[index].compare(texts[index].size() - title.size(),
                                                                             title.size(), title) == 0)
                row = int64_t(index);
        if (row < 0 || !targets.window() || targets.isHiddenOrHasHiddenAncestor())
            return false;
        const Rect rect = targets.rectOfRow(row);
        if (!targets.visibleRect().contains({rect.midX(), rect.midY()}))
            return false;
        const Point inWindow = targets.convertPointToView({rect.midX(), rect.midY()}, nullptr);
        auto at = gtk->screenPointOfWindowPoint(*targets.window(), inWindow);
        return at && clickOnScreen(*at) &&
               gtk->runUntil([&] { return coordinator.selectedTargetType() == kind; }, uitest::hangBound);
    }
    // The camera window's Take Photo, clicked with the real pointer once the window shows a frame.
    bool takePhoto() {
        auto taker = PictureTaker::sharedPictureTaker();
        if (!gtk->runUntil([&] { return taker->isRunning() && taker->shownFrame().has_value(); }, uitest::hangBound))
            return false;
        std::function<Button*(View&)> find = [&](View& view) -> Button* {
            if (auto* button = dynamic_cast<Button*>(&view); button && button->title() == "Take Photo")
                return button;
            for (const auto& sub : view.subviews())
                if (auto* found = find(*sub))
                    return found;
            return nullptr;
        };
        Button* take = nullptr;
        for (auto& window : Application::shared().windows())
            if (!take && window->contentView())
                take = find(*window->contentView());
        if (!take || !gtk->runUntil(
                         [&] { return gtk->screenPointOfWindowPoint(*take->window(), {0, 0}).has_value(); }, 5))
            return false;
        // The camera window comes up in front with the keyboard, as a new window does.
        if (!windowtest::waitUntilShown(*gtk, *take->window()) ||
            !uitest::waitUntilKeysReach(*gtk, *take->window()) || !clickButton(*take))
            return false;
        return gtk->runUntil([&] { return !taker->isRunning(); }, uitest::hangBound);
    }
    testsupport::TemporaryFolder folder;
    QXWindowController* controller = nullptr;
    QXDocument* document = nullptr;
    std::shared_ptr<QXBranchNode> root;
};

TEST_F(CaptureGtkTest, AWholeScreenCaptureIsInsertedByARealClickOnDone) {
    ASSERT_TRUE(captureFromMenuBar("Screen"));
    auto capture = QXCaptureController::shared();
    ASSERT_TRUE(gtk->runUntil([&] { return capture->isEditorActive(); }, uitest::hangBound)) << "the editor opens";
    auto& coordinator = capture->captureCoordinator();
    ASSERT_EQ(coordinator.sources().size(), 1u);
    const auto& source = *coordinator.sources().front();
    EXPECT_EQ(source.metadataString(kMetaKeyTitle), "Screen 1");
    const auto* image = std::get_if<QXCaptureImage>(&source.resource());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image.size(), Size(1280, 1024));

    auto& editor = capture->captureEditor();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*editor.window(), {0, 0}).has_value(); }, uitest::hangBound));
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *editor.window()));
    ASSERT_TRUE(chooseTarget(3)) << "Floating Picture cannot be chosen in the targets list";
    size_t pictures = document->documentNode()->pictures().size();
    ASSERT_TRUE(clickButton(editor.doneButton()));
    ASSERT_TRUE(gtk->runUntil([&] { return !capture->isEditorActive(); }, uitest::hangBound)) << "Done closes the editor";
    auto& node = *document->documentNode();
    ASSERT_EQ(node.pictures().size(), pictures + 1);
    EXPECT_EQ(node.pictures().back()->title(), "Screen 1");
    EXPECT_EQ(node.citationsForOwner(node.pictures().back()->uniqueId()).size(), 1u);
}

// The kinds of target are check boxes, not text: Tab reaches one and Space checks it, the one checked before goes off.
TEST_F(CaptureGtkTest, TheKindsOfTargetAreCheckBoxesUsedWithTheKeys) {
    ASSERT_TRUE(captureFromMenuBar("Screen"));
    auto capture = QXCaptureController::shared();
    ASSERT_TRUE(gtk->runUntil([&] { return capture->isEditorActive(); }, uitest::hangBound)) << "the editor opens";
    auto& coordinator = capture->captureCoordinator();
    Window& editor = *capture->captureEditor().window();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, editor));
    const int before = coordinator.selectedTargetType();
    const int wanted = before == 4 ? 3 : 4;
    Button& check = coordinator.kindCheck(wanted);
    ASSERT_TRUE(gtk->runUntil([&] { return !check.isHiddenOrHasHiddenAncestor(); }, uitest::hangBound)) << "no check box of the kind";
    EXPECT_TRUE(check.buttonCell().isCheckOrRadio());
    EXPECT_EQ(check.title(), wanted == 4 ? "Branch Image" : "Floating Picture");
    EXPECT_EQ(check.state(), ControlStateValue::Off);
    ASSERT_GE(before, 0);
    EXPECT_EQ(coordinator.kindCheck(before).state(), ControlStateValue::On);
    for (int64_t row = 0; row < coordinator.targetsView().numberOfRows(); ++row)
        EXPECT_EQ(coordinator.rowTexts(coordinator.targetsView())[size_t(row)].find('['), std::string::npos);

    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, editor));
    for (int presses = 0; presses < 40 && editor.firstResponder() != &check; ++presses) {
        Responder* focused = editor.firstResponder();
        ASSERT_TRUE(testsupport::xdotool("key Tab"));
        gtk->runUntil([&] { return editor.firstResponder() != focused; }, 5);
    }
    ASSERT_EQ(editor.firstResponder(), &check) << "Tab never reaches the check box";
    ASSERT_TRUE(testsupport::xdotool("key space"));
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            return coordinator.selectedTargetType() == wanted && check.state() == ControlStateValue::On &&
                   coordinator.kindCheck(before).state() == ControlStateValue::Off;
        },
        5))
        << "Space did not check the kind";
}

// The region panel in a real window: shown around the pointer and moved with it; Escape ends the capture.
TEST_F(CaptureGtkTest, TheRegionPanelFollowsThePointer) {
    ASSERT_TRUE(captureFromMenuBar("Screen Region"));
    auto capture = QXCaptureController::shared();
    auto& screenshots = capture->screenshotController();
    ASSERT_TRUE(gtk->runUntil([&] { return screenshots.isBusy(); }, uitest::hangBound)) << "Screen Region began no capture";
    testsupport::xdotool("mousemove --sync 200 200");
    ASSERT_TRUE(gtk->runUntil([&] { return screenshots.selectionView().currentPoint().x == 200; }, uitest::hangBound));
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            return gtk->screenPointOfWindowPoint(*screenshots.window(), {0, 64}).has_value();
        },
        5));
    auto topLeft = gtk->screenPointOfWindowPoint(*screenshots.window(), {0, 64});
    EXPECT_EQ(*topLeft, Point(168, 168));
    testsupport::xdotool("mousemove --sync 400 300");
    ASSERT_TRUE(gtk->runUntil([&] { return screenshots.selectionView().currentPoint().x == 400; }, uitest::hangBound));
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            return gtk->screenPointOfWindowPoint(*screenshots.window(), {0, 64}) == Point(368, 268);
        },
        5));
    ASSERT_TRUE(testsupport::xdotool("key Escape"));
    EXPECT_TRUE(gtk->runUntil([&] { return !screenshots.isBusy(); }, uitest::hangBound)) << "Escape did not end the capture";
    EXPECT_FALSE(capture->isEditorActive());
}

// A region dragged with the real pointer: pressed in the panel at the pointer, dragged and released, it becomes a
// picture from the first dragged position the panel saw (a loaded display may merge the first moves) to the release
// at (320, 280), in screen coordinates from the bottom of the 1024-pixel screen. The press starts the selection's own
// event loop on this thread, so xdotool drives the whole drag from another one.
TEST_F(CaptureGtkTest, ARegionDraggedWithTheRealPointerBecomesAPicture) {
    ASSERT_TRUE(captureFromMenuBar("Screen Region"));
    auto capture = QXCaptureController::shared();
    auto& screenshots = capture->screenshotController();
    ASSERT_TRUE(gtk->runUntil([&] { return screenshots.isBusy(); }, uitest::hangBound)) << "Screen Region began no capture";
    testsupport::xdotool("mousemove --sync 200 200");
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            return gtk->screenPointOfWindowPoint(*screenshots.window(), {0, 64}) == Point(168, 168);
        },
        5));
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *screenshots.window()));
    std::string drag = "mousedown 1 sleep 0.2";
    for (int step = 1; step <= 10; ++step)
        drag += " mousemove --sync " + std::to_string(200 + 12 * step) + " " + std::to_string(200 + 8 * step) +
                " sleep 0.05";
    drag += " mouseup 1";
    std::thread pointer([drag] { testsupport::xdotool(drag); });
    const bool reached = gtk->runUntil([&] { return capture->isEditorActive(); }, uitest::hangBound);
    pointer.join();
    ASSERT_TRUE(reached) << "the region reaches the editor";
    const auto& sources = capture->captureCoordinator().sources();
    ASSERT_EQ(sources.size(), 1u);
    const auto* image = std::get_if<QXCaptureImage>(&sources.front()->resource());
    ASSERT_TRUE(image);
    const Point start = screenshots.selectionView().startPoint();
    EXPECT_GE(start.x, 201);
    EXPECT_LT(start.x, 320);
    EXPECT_EQ(screenshots.selectionView().currentPoint(), Point(320, 1024 - 280));
    EXPECT_EQ(image->image.size(), Size(320 - start.x, start.y - (1024 - 280)));
}


// Pixels of pure red, the annotation's stroke colour.
size_t redPixels(const std::optional<platform::Image>& image) {
    if (!image || image->representations().empty())
        return 0;
    const auto& bitmap = *image->representations().front();
    size_t count = 0;
    for (int y = 0; y < bitmap.pixelsHigh(); ++y)
        for (int x = 0; x < bitmap.pixelsWide(); ++x) {
            const platform::Color color = bitmap.colorAtPixel(x, y);
            count += color.redComponent() > 0.95 && color.greenComponent() < 0.1 && color.blueComponent() < 0.1;
        }
    return count;
}

// A photo from the camera (the test source stands in), an ellipse dragged on it with the editor's Annotate tool by
// the real pointer, then Done: the branch's picture carries the red ellipse.
TEST_F(CaptureGtkTest, AnEllipseAnnotatedOnAPhotoIsSavedIntoTheBranchPicture) {
    setenv("PLEXMORA_TEST_VIDEO_SOURCE", "videotestsrc", 1);
    ASSERT_TRUE(captureFromMenuBar("Photo"));
    const bool taken = takePhoto();
    unsetenv("PLEXMORA_TEST_VIDEO_SOURCE");
    ASSERT_TRUE(taken) << "the camera window shows a frame and takes it";
    auto capture = QXCaptureController::shared();
    ASSERT_TRUE(gtk->runUntil([&] { return capture->isEditorActive(); }, uitest::hangBound)) << "the editor opens with the photo";
    auto& editor = capture->captureEditor();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*editor.window(), {0, 0}).has_value(); }, uitest::hangBound));
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *editor.window()));
    auto& images = editor.imageEditor();
    const size_t before = redPixels(images.currentImage());

    auto& tools = images.toolsSegment();
    int64_t annotate = -1;
    for (int64_t index = 0; index < tools.segmentCount(); ++index)
        if (tools.tagForSegment(index) == 207)
            annotate = index;
    ASSERT_GE(annotate, 0);
    const Rect segment = tools.convertRectToView(tools.rectForSegment(annotate), nullptr);
    // The whole tools strip lies inside the window, its last segment too.
    ASSERT_TRUE(editor.window()->contentView()->bounds().contains(segment))
        << segment.maxX() << " beyond " << editor.window()->contentView()->bounds().width();
    auto at = gtk->screenPointOfWindowPoint(*editor.window(), {segment.midX(), segment.midY()});
    ASSERT_TRUE(at);
    testsupport::xdotool("mousemove --sync " + std::to_string(int(at->x)) + " " + std::to_string(int(at->y)) +
                         " click 1");
    ASSERT_TRUE(gtk->runUntil([&] { return images.toolMode() == QXCaptureImageEditor::ToolModeAnnotate; }, uitest::hangBound));

    auto& view = images.imageView();
    const Rect picture = view.convertRectToView(view.bounds(), nullptr);
    auto centre = gtk->screenPointOfWindowPoint(*editor.window(), {picture.midX(), picture.midY()});
    ASSERT_TRUE(centre);
    const int x = int(centre->x) - 60, y = int(centre->y) - 40;
    std::string drag = "mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.2";
    for (int step = 1; step <= 10; ++step)
        drag += " mousemove --sync " + std::to_string(x + 12 * step) + " " + std::to_string(y + 8 * step) + " sleep 0.05";
    drag += " mouseup 1";
    std::thread pointer([drag] { testsupport::xdotool(drag); });
    const bool drawn = gtk->runUntil([&] { return redPixels(images.currentImage()) > before + 50; }, uitest::hangBound);
    pointer.join();
    ASSERT_TRUE(drawn) << "the ellipse is drawn into the picture";

    ASSERT_TRUE(chooseTarget(4)) << "Branch Image cannot be chosen in the targets list";
    ASSERT_TRUE(clickButton(editor.doneButton()));
    ASSERT_TRUE(gtk->runUntil([&] { return !capture->isEditorActive(); }, uitest::hangBound)) << "Done closes the editor";
    ASSERT_TRUE(root->picture());
    EXPECT_GT(redPixels(root->picture()->image()), before + 50);
}

// The mean of the picture's red, green and blue over every pixel.
double meanLevel(const std::optional<platform::Image>& image) {
    if (!image || image->representations().empty())
        return 0;
    const auto& bitmap = *image->representations().front();
    double sum = 0;
    for (int y = 0; y < bitmap.pixelsHigh(); ++y)
        for (int x = 0; x < bitmap.pixelsWide(); ++x) {
            const platform::Color color = bitmap.colorAtPixel(x, y);
            sum += (color.redComponent() + color.greenComponent() + color.blueComponent()) / 3;
        }
    return sum / std::max(1, bitmap.pixelsWide() * bitmap.pixelsHigh());
}

// A photo brightened in the adjustments panel, opened by the image panel's Adjust button: both the button and the
// Brightness slider are clicked with the real pointer, and Done puts the brighter picture on the branch.
TEST_F(CaptureGtkTest, APhotoBrightenedInTheAdjustPanelIsSavedIntoTheBranchPicture) {
    setenv("PLEXMORA_TEST_VIDEO_SOURCE", "videotestsrc", 1);
    ASSERT_TRUE(captureFromMenuBar("Photo"));
    const bool taken = takePhoto();
    unsetenv("PLEXMORA_TEST_VIDEO_SOURCE");
    ASSERT_TRUE(taken) << "the camera window shows a frame and takes it";
    auto capture = QXCaptureController::shared();
    ASSERT_TRUE(gtk->runUntil([&] { return capture->isEditorActive(); }, uitest::hangBound)) << "the editor opens with the photo";
    auto& editor = capture->captureEditor();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*editor.window(), {0, 0}).has_value(); }, uitest::hangBound));
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *editor.window()));
    auto& images = editor.imageEditor();
    const double before = meanLevel(images.currentImage());
    std::shared_ptr<Button> adjust;
    for (const auto& view : images.view()->subviews())
        if (auto button = std::dynamic_pointer_cast<Button>(view); button && button->title() == "Adjust")
            adjust = button;
    ASSERT_TRUE(adjust);
    ASSERT_TRUE(editor.window()->contentView()->bounds().contains(adjust->convertRectToView(adjust->bounds(), nullptr)));
    ASSERT_TRUE(clickButton(*adjust));
    auto& panel = ImageEditPanel::sharedImageEditPanel();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(panel, {0, 0}).has_value(); }, uitest::hangBound))
        << "the panel opens";
    // Beside the editor where the screen has room, else beside its left edge as far as the screen allows: the
    // panel's frame follows where the window manager really put it.
    const Rect editorFrame = editor.window()->frame();
    const double width = panel.frame().width();
    const bool roomRight = editorFrame.maxX() + width <= Screen::mainScreen().frame().maxX();
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            const double x = panel.frame().minX();
            return roomRight ? x >= editorFrame.maxX() - 1 : x <= std::max(0.0, editorFrame.minX() - width) + 8;
        },
        5))
        << "the panel is at " << panel.frame().minX() << ", the editor spans " << editorFrame.minX() << " to "
        << editorFrame.maxX();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, panel));
    auto& brightness = panel.slider(ImageEditPanel::Brightness);
    const Rect track = brightness.convertRectToView(brightness.bounds(), nullptr);
    auto at = gtk->screenPointOfWindowPoint(panel, {track.maxX() - 20, track.midY()});
    ASSERT_TRUE(at);
    testsupport::xdotool("mousemove --sync " + std::to_string(int(at->x)) + " " + std::to_string(int(at->y)) +
                         " click 1");
    ASSERT_TRUE(gtk->runUntil([&] { return meanLevel(images.currentImage()) > before + 0.2; }, uitest::hangBound))
        << "the picture is brighter: " << before << " to " << meanLevel(images.currentImage());
    // Alt+F4 closes the panel.
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(panel); }, uitest::hangBound)) << "the panel has not the focus";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers alt+F4"));
    ASSERT_TRUE(gtk->runUntil([&] { return !panel.isVisible(); }, uitest::hangBound)) << "Alt+F4 did not close the panel";

    ASSERT_TRUE(chooseTarget(4)) << "Branch Image cannot be chosen in the targets list";
    ASSERT_TRUE(clickButton(editor.doneButton()));
    ASSERT_TRUE(gtk->runUntil([&] { return !capture->isEditorActive(); }, uitest::hangBound)) << "Done closes the editor";
    ASSERT_TRUE(root->picture());
    EXPECT_GT(meanLevel(root->picture()->image()), before + 0.2);
}

// Insert > Capture > Pasteboard with nothing on the clipboard: an alert over the window says so, Escape closes it,
// no editor opens and the keys are back in the map.
TEST_F(CaptureGtkTest, AnEmptyPasteboardCaptureSaysSo) {
    Pasteboard::generalPasteboard().clearContents();
    auto window = controller->window();
    windowtest::ShownAlert alert;
    windowtest::TimedSteps steps({windowtest::alertShown(*gtk, *window, alert),
                                  {"Escape pressed", [] { return testsupport::xdotool("key Escape"); }}});
    ASSERT_TRUE(captureFromMenuBar("Pasteboard"));
    ASSERT_TRUE(gtk->runUntil([&] { return steps.done() && !Application::shared().modalWindow(); }, uitest::hangBound))
        << "stopped at: " << steps.pending();
    EXPECT_TRUE(alert.placement);
    EXPECT_EQ(alert.message, localizedString("Capturing is impossible.", "Capture_Localizable"));
    EXPECT_EQ(alert.informative,
              localizedString("The paste buffer is empty or doesn't contain supported types.", "Capture_Localizable"));
    EXPECT_FALSE(QXCaptureController::shared()->isEditorActive());
    EXPECT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";
}

} // namespace

#endif
