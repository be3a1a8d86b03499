#include "MapViewFixture.h"

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "views/QXBranchTitleTool.h"
#include "views/QXBranchTitleView.h"
#include "views/QXHighlightView.h"
#include "views/QXSelectionTool.h"
#include "views/QXZoomViewController.h"

#include <algorithm>
#include <cmath>

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;
namespace keycode = platform::keycode;

TEST_F(MapViewTest, ASmallMapIsShownWholeAndCentredWithAMargin) {
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 1.0);
    const Rect page = view->pageBounds();
    const Rect all = view->bounds();
    EXPECT_GE(page.minX() - all.minX(), 20);
    EXPECT_GE(all.maxX() - page.maxX(), 20);
    EXPECT_GE(page.minY() - all.minY(), 20);
    EXPECT_GE(all.maxY() - page.maxY(), 20);
    EXPECT_NEAR(page.midX(), all.midX(), 1);
    EXPECT_NEAR(page.midY(), all.midY(), 1);
    // The view fills the visible area.
    EXPECT_GE(all.width(), scroll->contentSize().width);
}

TEST_F(MapViewTest, ZoomStepsLandOnTheGridWithinTheLimits) {
    struct Case {
        int from;
        bool in;
        int to;
    } cases[] = {{95, true, 100},  {100, true, 110}, {103, true, 110}, {390, true, 400}, {395, true, 395},
                 {105, false, 100}, {100, false, 90}, {20, false, 10},  {15, false, 15},  {19, false, 19}};
    for (const auto& c : cases) {
        scroll->setScaleFactor(c.from / 100.0, false);
        c.in ? scroll->zoomIn() : scroll->zoomOut();
        EXPECT_NEAR(scroll->scaleFactor() * 100, c.to, 1e-6) << c.from << (c.in ? " in" : " out");
    }
    scroll->setScaleFactor(4.0, false);
    EXPECT_FALSE(scroll->canZoomIn());
    scroll->setScaleFactor(0.1, false);
    EXPECT_FALSE(scroll->canZoomOut());
    scroll->setScaleFactor(9, false);
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 4.0);
    // The zoom strip follows the scale and takes typed values, clamped to the limits.
    EXPECT_EQ(scroll->zoomViewController()->zoomValue(), 400);
    scroll->zoomViewController()->setZoomValue(250);
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 2.5);
    scroll->zoomViewController()->setZoomValue(5);
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), 0.1);
    // The page follows the scale.
    scroll->setScaleFactor(2.0, false);
    EXPECT_DOUBLE_EQ(view->pageScale(), 2.0);
}

TEST_F(MapViewTest, FittingDoesNothingWhenTheMapFillsTheViewAlready) {
    const Rect contents = view->scalingContentsRect();
    const Rect visible = scroll->documentVisibleRect();
    const double q = std::min(contents.width() / visible.width(), contents.height() / visible.height());
    // Zoom so that the contents fill 98 % of the view: fitting leaves it.
    double scale = 0.98 / q;
    for (int step = 0; step < 8; ++step) {
        scroll->setScaleFactor(scale, false);
        const Rect c = view->scalingContentsRect();
        const Rect v = scroll->documentVisibleRect();
        scale *= 0.98 / std::min(c.width() / v.width(), c.height() / v.height());
    }
    const double before = scroll->scaleFactor();
    const Rect c2 = view->scalingContentsRect();
    const Rect v2 = scroll->documentVisibleRect();
    const double q2 = std::min(c2.width() / v2.width(), c2.height() / v2.height());
    ASSERT_GE(q2, 0.96);
    ASSERT_LE(q2, 1.0);
    scroll->scaleToFit();
    EXPECT_DOUBLE_EQ(scroll->scaleFactor(), before);
    // Far from filling it, fitting zooms.
    scroll->setScaleFactor(0.3, false);
    scroll->scaleToFit();
    EXPECT_GT(scroll->scaleFactor(), 0.3);
}

TEST_F(MapViewTest, ClicksShiftClicksRubberBandsAndEscapeSelect) {
    click(windowPointOf(alpha));
    EXPECT_EQ(selection(), "Alpha");
    click(windowPointOf(beta), platform::ShiftKeyMask);
    EXPECT_EQ(selection(), "Alpha,Beta");
    // A click on empty canvas clears the selection.
    const Rect visible = view->visibleRect();
    const Point empty = view->convertPointToView({visible.minX() + 5, visible.maxY() - 5}, nullptr);
    click(empty);
    EXPECT_EQ(selection(), "document");

    // A rubber band over Beta and Gamma selects both.
    const Point b = windowPointOf(beta), g = windowPointOf(gamma);
    const Point start{std::min(b.x, g.x) - 40, std::min(b.y, g.y) - 40};
    const Point end{std::max(b.x, g.x) + 10, std::max(b.y, g.y) + 5};
    auto& app = platform::Application::shared();
    app.postEvent(mouse(EventType::LeftMouseDragged, end));
    app.postEvent(mouse(EventType::LeftMouseUp, end));
    app.sendEvent(mouse(EventType::LeftMouseDown, start));
    settle();
    EXPECT_EQ(selection(), "Beta,Gamma");
    EXPECT_EQ(currentTool(), "none");

    // Escape during the drag drops the band with nothing selected.
    app.postEvent(mouse(EventType::LeftMouseDragged, end));
    app.postEvent(key("\x1b", keycode::Escape));
    app.postEvent(mouse(EventType::LeftMouseUp, end));
    app.sendEvent(mouse(EventType::LeftMouseDown, start));
    settle();
    EXPECT_EQ(selection(), "document");
    for (const auto& subview : view->subviews())
        EXPECT_EQ(dynamic_cast<QXHighlightView*>(subview.get()), nullptr);
    app.discardEventsMatchingMask(platform::AnyEventMask);
}

TEST_F(MapViewTest, KeysAddRemoveAndStartTitleEditing) {
    click(windowPointOf(alpha));
    struct Case {
        uint16_t code;
        uint64_t flags;
        const char* command;
    } cases[] = {{keycode::Return, 0, "addBranch"},
                 {keycode::KeypadEnter, 0, "addBranch"},
                 {keycode::Return, platform::AlternateKeyMask, "addBranch"},
                 {keycode::Return, platform::CommandKeyMask, "addSubbranch"},
                 {keycode::Return, platform::ShiftKeyMask, "addPrebranch"},
                 {keycode::Tab, 0, "addSubbranch"},
                 {keycode::Delete, 0, "removeSelectedNodes"},
                 {keycode::ForwardDelete, 0, "removeSelectedNodes"}};
    for (const auto& c : cases) {
        host.commands.clear();
        press(key(c.code == keycode::Return ? "\r" : c.code == keycode::Tab ? "\t" : "\x7f", c.code, c.flags));
        ASSERT_EQ(host.commands.size(), 1u);
        EXPECT_EQ(host.commands[0], c.command);
    }
    EXPECT_EQ(view->lastAnnouncement(), "The selected branch was deleted");

    // Typing a letter starts title editing with that letter in place of the title.
    press(key("x", keycode::X));
    EXPECT_EQ(currentTool(), "QXBranchTitleTool");
    ASSERT_NE(QXToolManager::sharedManager().currentTool()->textView(), nullptr);
    EXPECT_EQ(QXToolManager::sharedManager().currentTool()->textView()->string(), "x");
    press(key("\x1b", keycode::Escape));

    // Shift+Tab is the key-view loop's: it adds nothing.
    host.commands.clear();
    press(key("\x19", keycode::Tab, platform::ShiftKeyMask));
    EXPECT_TRUE(host.commands.empty());
}

TEST_F(MapViewTest, ReturnCommitsTheTitleAsOneUndoStepAndEscapeKeepsTheOldOne) {
    click(windowPointOf(alpha));
    undo->removeAllActions();
    press(key("N", keycode::N, platform::ShiftKeyMask));
    press(key("e", keycode::E));
    press(key("w", keycode::W));
    EXPECT_EQ(alpha->title(), "Alpha");
    press(key("\r", keycode::Return));
    EXPECT_EQ(alpha->title(), "New");
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(host.discardedKeys, std::vector<int>{36});
    ASSERT_TRUE(undo->canUndo());
    EXPECT_EQ(undo->undoActionName(), "Branch Title");
    undo->undo();
    settle();
    EXPECT_EQ(alpha->title(), "Alpha");
    EXPECT_FALSE(undo->canUndo());

    // Escape after typing keeps the old title.
    press(key("z", keycode::Z));
    press(key("\x1b", keycode::Escape));
    EXPECT_EQ(alpha->title(), "Alpha");
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(host.discardedKeys.back(), 53);

    // Return without a change records nothing; Space and F2 open the editor without typing.
    undo->removeAllActions();
    press(key(" ", keycode::Space));
    EXPECT_EQ(currentTool(), "QXBranchTitleTool");
    EXPECT_EQ(QXToolManager::sharedManager().currentTool()->textView()->string(), "Alpha");
    press(key("\t", keycode::Tab));
    EXPECT_EQ(currentTool(), "QXBranchTitleTool");
    press(key("\r", keycode::Return));
    EXPECT_FALSE(undo->canUndo());
    EXPECT_EQ(host.discardedKeys.back(), 36);

    // Emptied and confirmed, the title becomes the default.
    press(key("q", keycode::Q));
    auto* tool = QXToolManager::sharedManager().currentTool();
    ASSERT_NE(tool, nullptr);
    tool->textView()->selectAll();
    tool->textView()->deleteBackward();
    press(key("\r", keycode::Return));
    EXPECT_EQ(alpha->title(), alpha->defaultTitle());
}

TEST_F(MapViewTest, AClickOutsideTheMapKeepsTheTypedTitleAndACommitAfterwardsWritesNothingMore) {
    click(windowPointOf(beta));
    press(key("k", keycode::K));
    ASSERT_EQ(currentTool(), "QXBranchTitleTool");
    std::shared_ptr<QXTool> tool = QXToolManager::sharedManager().currentTool()->shared_from_this();
    // A press in another window is outside the map view: the typed title is written, as one undo step.
    auto other = std::make_shared<platform::Window>(Rect{1000, 0, 100, 100}, platform::Window::Titled);
    platform::Application::shared().sendEvent(
        platform::Event::mouseEvent(EventType::LeftMouseDown, {10, 10}, 0, 0, other.get(), 1));
    settle();
    EXPECT_EQ(beta->title(), "k");
    EXPECT_EQ(currentTool(), "none");
    EXPECT_EQ(host.discardedKeys.back(), 53);
    EXPECT_TRUE(tool->commitTool());
    EXPECT_EQ(beta->title(), "k");
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    EXPECT_EQ(beta->title(), "Beta");

    // Escape still throws the edit away.
    click(windowPointOf(beta));
    press(key("z", keycode::Z));
    press(key("\x1b", keycode::Escape));
    EXPECT_EQ(beta->title(), "Beta");

    // A click on the map commits: the next tool makes the title tool resign.
    click(windowPointOf(beta));
    press(key("m", keycode::M));
    click(windowPointOf(gamma));
    EXPECT_EQ(beta->title(), "m");
    EXPECT_EQ(selection(), "Gamma");
}

TEST_F(MapViewTest, TheEditorWidensWithinItsCapsAndDrawsAtLeastAtHalfScale) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    for (bool suggestions : {false, true}) {
        defaults.setBoolForKey(suggestions, "QXActiveSuggestions");
        click(windowPointOf(gamma));
        press(key("w", keycode::W));
        auto* tool = dynamic_cast<QXBranchTitleTool*>(QXToolManager::sharedManager().currentTool());
        ASSERT_NE(tool, nullptr);
        tool->textView()->insertText(std::string(300, 'w'));
        tool->frameView()->adjustFrameViewNow();
        const double width = tool->frameView()->scrollView()->contentSize().width;
        const double cap = suggestions ? 800 : std::max(tool->frameView()->cellRect().width(), 300.0);
        EXPECT_NEAR(width, cap, 1) << suggestions;
        press(key("\x1b", keycode::Escape));
    }
    defaults.setBoolForKey(false, "QXActiveSuggestions");
    scroll->setScaleFactor(0.25, false);
    settle();
    click(windowPointOf(gamma));
    press(key("w", keycode::W));
    auto* tool = dynamic_cast<QXBranchTitleTool*>(QXToolManager::sharedManager().currentTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_DOUBLE_EQ(tool->frameView()->textScale(), 0.5);
    press(key("\x1b", keycode::Escape));
}

TEST(QXMindMapViewReorder, OptionArrowsMoveABranchAmongItsSiblingsByLayoutType) {
    using Arrow = QXMindMapView::Arrow;
    // Siblings 0..3; the sibling types are given per case.
    struct Case {
        int32_t type, parentType;
        Arrow arrow;
        int64_t from;
        int32_t siblingType;
        int64_t to;
    } cases[] = {
        {2, 1, Arrow::Up, 1, 2, 0},    {2, 1, Arrow::Down, 1, 2, 2},  {2, 1, Arrow::Down, 1, 3, 1},
        {2, 4, Arrow::Down, 1, 3, 2},  {2, 4, Arrow::Left, 1, 2, 1},  {3, 1, Arrow::Up, 1, 3, 2},
        {3, 1, Arrow::Down, 1, 3, 0},  {3, 1, Arrow::Down, 0, 3, 0},  {3, 1, Arrow::Down, 1, 2, 1},
        {3, 5, Arrow::Up, 1, 3, 0},    {4, 5, Arrow::Left, 0, 4, -1}, {4, 5, Arrow::Right, 3, 4, 3},
        {4, 5, Arrow::Right, 1, 4, 2}, {5, 5, Arrow::Up, 2, 5, 1},    {5, 4, Arrow::Left, 2, 5, 1},
        {5, 4, Arrow::Up, 2, 5, 2},    {5, 2, Arrow::Down, 2, 5, 2},  {1, 1, Arrow::Up, 2, 1, 2},
    };
    for (const auto& c : cases) {
        const int64_t to = QXMindMapView::reorderIndex(c.type, c.parentType, c.arrow, c.from, 4,
                                                       [&](int64_t) { return c.siblingType; });
        EXPECT_EQ(to, c.to) << "type " << c.type << " parent " << c.parentType << " arrow " << int(c.arrow) << " from "
                            << c.from;
    }
}


// Scrolling moves the painted pixels and paints only the strips that come into view; the window must then show what
// a full repaint shows, at 100 % and at zooms, after wheel steps and jumps in every direction. A line whose far end
// lies outside the window is a case in point: its part on screen must stay. Curves are flattened where they fall on
// the pixel grid, so the edges of antialiased strokes may differ by a few levels, never more. The run loop's clock
// stands still, so the selection's delayed scroll never moves the map between steps: at 100 % the fourth step's
// strip then starts on the column where a branch's outline ends, which a strip must draw too.
TEST_F(MapViewTest, ScrollingThatMovesPixelsShowsWhatAFullRepaintShows) {
    const auto previousClock = platform::RunLoop::main().clock();
    platform::RunLoop::main().setClock(std::make_shared<platform::ManualClock>(previousClock->now()));
    for (int i = 0; i < 12; ++i) {
        auto branch = add(i % 2 ? beta : alpha, "Topic " + std::to_string(i));
        add(branch, "Detail of " + std::to_string(i));
    }
    context().setSelection(QXSelection::selectionWithNode(beta));
    platform::ClipView& clip = scroll->contentView();
    EXPECT_TRUE(clip.copiesOnScroll());
    auto pixels = [&] {
        const auto& backing = window->backingBitmap();
        const uint8_t* bits = backing->bitmapData();
        return std::vector<uint8_t>(bits, bits + size_t(backing->bytesPerRow()) * size_t(backing->pixelsHigh()));
    };
    for (double scale : {1.0, 0.88, 2.0}) {
        scroll->setScaleFactor(scale, false);
        settle();
        window->display();
        const platform::Point middle = scroll->convertPointToView({450, 350}, nullptr);
        struct Step {
            double dx, dy;
        } steps[] = {{0, 1}, {0, -3}, {2, 0}, {-5, 4}, {0, 37}, {-61, -12}};
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " step " << step.dx << "," << step.dy);
            const platform::Point before = clip.bounds().origin;
            platform::Application::shared().sendEvent(
                platform::Event::scrollEvent(middle, step.dx, step.dy, 0, window.get()));
            settle();
            window->displayIfNeeded();
            const platform::Point after = clip.bounds().origin;
            EXPECT_NE(after, before);
            // A whole-pixel move paints the strips that came into view and the scrollers, nothing more.
            const double mx = std::abs(after.x - before.x), my = std::abs(after.y - before.y);
            if (mx == std::floor(mx) && my == std::floor(my)) {
                double painted = 0;
                for (const platform::Rect& r : window->lastPaintedRects())
                    painted += r.width() * r.height();
                const platform::Size size = clip.bounds().size;
                EXPECT_LE(painted, mx * size.height + my * size.width + 15 * (size.width + size.height) + 1);
            }
            const auto scrolled = pixels();
            window->display();
            const auto repainted = pixels();
            int most = 0;
            for (size_t i = 0; i < scrolled.size(); ++i)
                most = std::max(most, std::abs(int(scrolled[i]) - int(repainted[i])));
            EXPECT_LE(most, 16);
        }
    }
    platform::RunLoop::main().setClock(previousClock);
}

// On a dark desktop the window shows a map without a background of its own on a dark page; a page colour of the
// map's own stays, and the view drawn for a print or a picture keeps the white page.
TEST_F(MapViewTest, TheWindowShowsADarkPageOnADarkDesktopOnly) {
    namespace look = platform::controlLook;
    const look::Appearance before = look::appearance();
    const platform::Color cream = platform::Color::rgb(1, 0.9, 0.6);
    struct Case {
        bool dark;
        bool ownColour;
        bool screen;
        platform::Color expected;
    } cases[] = {
        {false, false, true, platform::Color::whiteColor()},
        {true, false, true, platform::Color::gray(0.16)},
        {true, false, false, platform::Color::whiteColor()},
        {true, true, true, cream}, // last: the colour stays with the map
    };
    for (const auto& c : cases) {
        look::Appearance appearance = before;
        appearance.dark = c.dark;
        look::setAppearance(appearance);
        if (c.ownColour)
            context().setDocumentPageColor(cream);
        settle();
        const Rect page = view->pageBounds().intersection(view->visibleRect());
        ASSERT_FALSE(page.isEmpty());
        const Point corner{page.minX() + 2, page.minY() + 2};
        platform::Color shown;
        if (c.screen) {
            window->display();
            const Point at = view->convertPointToView(corner, nullptr);
            const auto& backing = window->backingBitmap();
            shown = backing->colorAtPixel(int(at.x), backing->pixelsHigh() - 1 - int(at.y));
        } else {
            const Rect bounds = view->bounds();
            auto bitmap = platform::BitmapImageRep::make(int(bounds.width()), int(bounds.height()), bounds.size);
            auto graphics = platform::Graphics::withBitmap(bitmap);
            platform::Graphics* previous = platform::Graphics::current();
            platform::Graphics::setCurrent(graphics.get());
            graphics->translate(-bounds.minX(), -bounds.minY());
            view->drawRect(bounds);
            platform::Graphics::setCurrent(previous);
            graphics.reset();
            shown = bitmap->colorAtPixel(int(corner.x - bounds.minX()),
                                         bitmap->pixelsHigh() - 1 - int(corner.y - bounds.minY()));
        }
        EXPECT_NEAR(shown.redComponent(), c.expected.redComponent(), 0.02)
            << c.dark << c.ownColour << c.screen << " at " << corner.x << "," << corner.y;
        EXPECT_NEAR(shown.greenComponent(), c.expected.greenComponent(), 0.02) << c.dark << c.ownColour << c.screen;
        EXPECT_NEAR(shown.blueComponent(), c.expected.blueComponent(), 0.02) << c.dark << c.ownColour << c.screen;
    }
    look::setAppearance(before);
}
