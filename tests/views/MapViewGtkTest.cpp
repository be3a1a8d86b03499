// The map view in a real GTK window on a virtual X display (run by run-under-xvfb.sh): real typing into the title
// editor shows the spelling mark under a misspelled word, and real wheel steps scroll the map to what a full
// repaint shows.
#ifdef PLEXMORA_HAS_GTK

#include "platform/UITestSupport.h"
#include "support/TestSupport.h"
#include "views/MapViewFixture.h"

#include "canvas/QXSpellChecker.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

using platform::Point;
using platform::Rect;

namespace {

struct MapViewGtkTest : MapViewTest {
    platform::GtkBackend* gtk = nullptr;

    void SetUp() override {
        if (!std::getenv("PLEXMORA_UI_DISPLAY_TEST"))
            GTEST_SKIP() << "runs under run-under-xvfb.sh";
        auto backend = platform::GtkBackend::make();
        if (!backend)
            GTEST_SKIP() << "no display";
        gtk = backend.get();
        platform::Application::shared().setBackend(std::move(backend));
        MapViewTest::SetUp();
        window->setTitle("Map view test");
        ASSERT_TRUE(gtk->runUntil(
            [&] {
                return gtk->screenPointOfWindowPoint(*window, {0, 0}).has_value() && gtk->paintedFrames(*window) > 0;
            },
            10));
    }
    void TearDown() override {
        if (!gtk)
            return;
        MapViewTest::TearDown();
        platform::Application::shared().setBackend(nullptr);
    }
    // Moves the pointer to a point of the window (base coordinates) and clicks or turns the wheel there.
    void pointerAt(Point inWindow, const std::string& then) {
        auto at = gtk->screenPointOfWindowPoint(*window, inWindow);
        ASSERT_TRUE(at);
        char arguments[128];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d %s", int(at->x), int(at->y), then.c_str());
        ASSERT_TRUE(testsupport::xdotool(arguments));
    }
    // The screen's pixels of the window once GTK has painted a frame after the `painted`th (the frame of the change
    // looked at) and two looks in a row agree.
    std::shared_ptr<platform::BitmapImageRep> screen(uint64_t painted) {
        window->displayIfNeeded();
        if (!gtk->runUntil([&] { return gtk->paintedFrames(*window) > painted; }, uitest::hangBound))
            return nullptr;
        std::shared_ptr<platform::BitmapImageRep> shot, previous;
        gtk->runUntil(
            [&] {
                previous = shot;
                shot = gtk->captureContent(*window);
                return shot && previous && differing(*shot, *previous) == 0;
            },
            10);
        return shot;
    }
    // Pixels of which a colour channel differs by more than `tolerance` levels.
    static size_t differing(const platform::BitmapImageRep& a, const platform::BitmapImageRep& b, int tolerance = 0) {
        if (a.pixelsWide() != b.pixelsWide() || a.pixelsHigh() != b.pixelsHigh())
            return size_t(a.pixelsWide()) * size_t(a.pixelsHigh());
        size_t count = 0;
        for (int y = 0; y < a.pixelsHigh(); ++y)
            for (int x = 0; x < a.pixelsWide(); ++x) {
                const uint32_t p = a.pixelValue(x, y), q = b.pixelValue(x, y);
                bool differs = false;
                for (int shift = 0; shift < 24; shift += 8)
                    differs = differs || std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance;
                count += differs;
            }
        return count;
    }
    // Pixels of the spelling mark's red (or pink, where it half covers a pixel) in a rect of the window (base coordinates) on a capture.
    static size_t redPixels(const platform::BitmapImageRep& shot, const Rect& rect) {
        size_t red = 0;
        for (int y = std::max(0, int(rect.minY())); y < std::min(shot.pixelsHigh(), int(rect.maxY())); ++y)
            for (int x = std::max(0, int(rect.minX())); x < std::min(shot.pixelsWide(), int(rect.maxX())); ++x) {
                const uint32_t p = shot.pixelValue(x, shot.pixelsHigh() - 1 - y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                red += r > 200 && r - g > 50 && std::abs(g - b) < 30;
            }
        return red;
    }
};

} // namespace

TEST_F(MapViewGtkTest, AMisspelledWordTypedIntoTheTitleEditorIsMarkedOnScreen) {
    if (!QXSpellChecker::shared().hasDictionary())
        GTEST_SKIP() << "no English dictionary";
    context().setShowSpelling(true);
    pointerAt(windowPointOf(alpha), "click 1");
    ASSERT_TRUE(gtk->runUntil([&] { return selection() == "Alpha"; }, uitest::hangBound)) << selection();
    uint64_t painted = gtk->paintedFrames(*window);
    ASSERT_TRUE(testsupport::xdotool("type --delay 30 'Good morning'"));
    ASSERT_TRUE(gtk->runUntil([&] { return currentTool() == "QXBranchTitleTool"; }, uitest::hangBound));
    platform::TextView* editor = QXToolManager::sharedManager().currentTool()->textView();
    ASSERT_TRUE(gtk->runUntil([&] { return editor->string() == "Good morning"; }, uitest::hangBound));
    auto shot = screen(painted);
    ASSERT_TRUE(shot);
    const Rect area = editor->convertRectToView(editor->bounds(), nullptr);
    EXPECT_EQ(redPixels(*shot, area), 0u);

    painted = gtk->paintedFrames(*window);
    ASSERT_TRUE(testsupport::xdotool("type --delay 30 ' wrold '"));
    ASSERT_TRUE(gtk->runUntil([&] { return editor->string() == "Good morning wrold "; }, uitest::hangBound));
    shot = screen(painted);
    ASSERT_TRUE(shot);
    // Under the misspelled word, and nowhere else in the editor.
    const Rect word = editor->convertRectToView(editor->caretRect(13).united(editor->caretRect(18)), nullptr);
    EXPECT_GT(redPixels(*shot, word.insetBy(0, -2)), 4u);
    const Rect rest = editor->convertRectToView(editor->caretRect(0).united(editor->caretRect(12)), nullptr);
    EXPECT_EQ(redPixels(*shot, rest.insetBy(0, -2)), 0u);
    if (redPixels(*shot, word.insetBy(0, -2)) <= 4)
        platform::Image::encode(*shot, platform::Image::FileType::PNG).writeToFile("/tmp/plexmora-spelling-shot.png");
    ASSERT_TRUE(testsupport::xdotool("key Escape"));
    EXPECT_TRUE(gtk->runUntil([&] { return currentTool() != "QXBranchTitleTool"; }, uitest::hangBound));
    EXPECT_EQ(alpha->title(), "Alpha");
}

TEST_F(MapViewGtkTest, RealWheelStepsScrollToWhatAFullRepaintShows) {
    for (int i = 0; i < 40; ++i) {
        auto branch = add(i % 2 ? beta : alpha, "Topic " + std::to_string(i));
        add(branch, "Detail of " + std::to_string(i));
    }
    settle();
    scroll->setScaleFactor(1.6, false);
    settle();
    uint64_t painted = gtk->paintedFrames(*window);
    window->display();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->paintedFrames(*window) > painted; }, uitest::hangBound));
    platform::ClipView& clip = scroll->contentView();
    const Point middle = scroll->convertPointToView({450, 350}, nullptr);
    // Down, up, right and left (buttons 5, 4, 7 and 6), a few steps each; each step is taken before the next goes.
    const std::pair<int, int> wheel[] = {{5, 3}, {4, 1}, {7, 2}, {6, 1}};
    for (auto [button, steps] : wheel) {
        SCOPED_TRACE(button);
        for (int step = 0; step < steps; ++step) {
            const Point before = clip.bounds().origin;
            painted = gtk->paintedFrames(*window);
            pointerAt(middle, "click " + std::to_string(button));
            ASSERT_TRUE(gtk->runUntil([&] { return clip.bounds().origin != before; }, uitest::hangBound));
        }
        auto scrolled = screen(painted);
        ASSERT_TRUE(scrolled);
        painted = gtk->paintedFrames(*window);
        window->display();
        auto repainted = screen(painted);
        ASSERT_TRUE(repainted);
        // Curves are flattened where they fall on the pixel grid: antialiased edges may differ by a few levels.
        const size_t count = differing(*scrolled, *repainted, 16);
        EXPECT_EQ(count, 0u);
        if (count)
            platform::Image::encode(*scrolled, platform::Image::FileType::PNG)
                .writeToFile("/tmp/plexmora-scrolled-shot.png");
    }
}

#endif
