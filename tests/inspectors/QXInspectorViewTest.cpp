/*
 * Checks the geometry and mouse handling of the inspector's building blocks: collapsible sections,
 * the tab bar, the paged chooser and the floating panels. Most tests compare positions with
 * literal numbers, so a changed margin or gap shows up here at once. The section tests pass
 * handmade events straight to a view, whereas the page control test clicks through a window. Panel
 * snapping and cascading are static calculations that need no view.
 */
#include "inspectors/QXInspectorView.h"
#include "inspectors/QXCollectionInspector.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXInspectorPanelView.h"
#include "inspectors/QXInspectorSegmented.h"
#include "platform/UITestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "window/QXPagingControl.h"

#include <gtest/gtest.h>

namespace {

// Builds a bare view to stack. The flexible kind carries the width-sizable mask, which is what
// lets tiling stretch it to the full width.
std::shared_ptr<platform::View> group(double width, double height, bool flexible = false) {
    auto view = std::make_shared<platform::View>(platform::Rect{0, 0, width, height});
    if (flexible)
        view->setAutoresizingMask(platform::View::WidthSizable);
    return view;
}

// Takes the point in the view's own coordinates and converts it for the event, so callers can aim
// at a header without knowing where the view lies in its container.
platform::Event clickAt(const platform::View& view, platform::Point point, uint64_t flags = 0) {
    return platform::Event::mouseEvent(platform::EventType::LeftMouseDown, view.convertPointToView(point, nullptr),
                                       flags);
}

} // namespace

TEST(QXInspectorViewTest, TilingStacksFromTheTopAndSizesTheView) {
    QXInspectorView plain({0, 0, 10, 10});
    auto a = group(120, 30), b = group(80, 20, true), c = group(60, 10);
    for (const auto& view : {a, b, c})
        plain.addSubview(view);
    // The widest group gives the width of 120 and the heights add up to 30 + 20 + 10 = 60. Here y
    // grows downwards: b starts at 30 and is stretched from 80 to 120, and c starts at 50 and
    // keeps its 60.
    plain.tile();
    // Without a title: no header, no padding.
    EXPECT_EQ(plain.frame().size, (platform::Size{120, 60}));
    EXPECT_EQ(a->frame().origin.y, 0);
    EXPECT_EQ(b->frame(), (platform::Rect{0, 30, 120, 20}));
    EXPECT_EQ(c->frame(), (platform::Rect{0, 50, 60, 10}));

    plain.setTitle("Colours");
    plain.tile();
    // The header height is asked for rather than written as a number, and the expectations build
    // on it: header, 4 of padding, 60 of groups, 4 of padding.
    const double h = plain.headerHeight();
    ASSERT_GT(h, 0);
    EXPECT_EQ(plain.frame().height(), h + 4 + 60 + 4);
    EXPECT_EQ(a->frame().origin.y, h + 4);
    // Collapsing has to resize the view by itself, as no tile call follows. The groups are hidden
    // but remain subviews, ready to be shown again.
    plain.setCollapsed(true);
    EXPECT_EQ(plain.frame().height(), h);
    EXPECT_TRUE(a->isHidden() && b->isHidden() && c->isHidden());
    // The new look drops the header and expands; the bottom padding stays.
    plain.setNewLook(true);
    EXPECT_FALSE(plain.isCollapsed());
    EXPECT_EQ(plain.headerHeight(), 0);
    // The groups' 60 plus the 4 below them; the padding above went away together with the header.
    EXPECT_EQ(plain.frame().height(), 64);
    // A nested inspector view makes its container follow.
    QXInspectorView outer({0, 0, 10, 10});
    auto inner = std::make_shared<QXInspectorView>(platform::Rect{0, 0, 10, 10});
    outer.addSubview(inner);
    inner->addSubview(group(50, 40));
    // Only the inner view is tiled. The outer one must take on the size of 50 by 40 without a call
    // of its own.
    inner->tile();
    EXPECT_EQ(outer.frame().size, (platform::Size{50, 40}));
}

TEST(QXInspectorViewTest, HeaderClicksCollapseAndCommandClicksActLikeAnAccordion) {
    platform::View container({0, 0, 300, 300});
    // Flipped so that the sections, placed at y = 0, 100 and 200, run from top to bottom.
    container.setFlipped(true);
    std::vector<std::shared_ptr<QXInspectorView>> views;
    for (int i = 0; i < 3; ++i) {
        auto view = std::make_shared<QXInspectorView>(platform::Rect{0, 100.0 * i, 200, 90});
        view->setTitle("Section " + std::to_string(i));
        view->addSubview(group(200, 40));
        container.addSubview(view);
        view->tile();
        views.push_back(view);
    }
    // At y = 17 the click misses the part that toggles and the section stays open; at y = 5, near
    // the top edge, it collapses the section.
    views[0]->mouseDown(clickAt(*views[0], {20, 17}));
    EXPECT_FALSE(views[0]->isCollapsed());
    views[0]->mouseDown(clickAt(*views[0], {20, 5}));
    EXPECT_TRUE(views[0]->isCollapsed());
    // With the alternate key the click reaches beyond its own section: section 2 collapses
    // together with section 1. Section 0 is already collapsed from the step before.
    views[1]->mouseDown(clickAt(*views[1], {20, 5}, platform::AlternateKeyMask));
    EXPECT_TRUE(views[1]->isCollapsed() && views[2]->isCollapsed());
    // With the command key the clicked section opens while the other two end up collapsed.
    views[2]->mouseDown(clickAt(*views[2], {20, 5}, platform::CommandKeyMask));
    EXPECT_TRUE(views[0]->isCollapsed() && views[1]->isCollapsed());
    EXPECT_FALSE(views[2]->isCollapsed());
}

TEST(QXInspectorViewTest, TheTabBarSharesItsWidthAndFallsBackToTheFirstTab) {
    QXInspectorSegmented bar({0, 0, 272, 29});
    bar.setSegmentCount(3);
    for (int64_t i = 0; i < 3; ++i)
        bar.setLabelForSegment(i == 0 ? "Branch" : i == 1 ? "Picture" : "Map", i);
    // Each tab is 272 / 3, about 90.67 wide, so 90.6 still belongs to the first and 90.7 to the
    // second.
    EXPECT_EQ(bar.segmentAtBarPoint({90.6, 5}), 0);
    EXPECT_EQ(bar.segmentAtBarPoint({90.7, 5}), 1);
    EXPECT_EQ(bar.segmentAtBarPoint({271, 5}), 2);
    bar.setSelectedSegmentWithName("Map");
    EXPECT_EQ(bar.selectedSegment(), 2);
    // An unknown name moves the selection to the first tab; the earlier choice, 2, is not kept.
    bar.setSelectedSegmentWithName("Gone");
    EXPECT_EQ(bar.selectedSegment(), 0);
}

TEST(QXInspectorViewTest, CollectionPagesCoverTheContentAndPagingStopsAtTheStart) {
    // Widths are raised to whole pages: 300 needs two pages of 200, so 400, while 400 already fits
    // and gets no extra page.
    EXPECT_EQ(QXCollectionInspector::pagedWidth(300, 200), 400);
    EXPECT_EQ(QXCollectionInspector::pagedWidth(400, 200), 400);
    EXPECT_EQ(QXCollectionInspector::pagedOrigin(0, 200, 1), 200);
    // One page back from 100 would be -100, which is held at 0.
    EXPECT_EQ(QXCollectionInspector::pagedOrigin(100, 200, -1), 0);
    QXCollectionInspector collection;
    auto content = group(300, 60);
    collection.setContentView(content);
    EXPECT_EQ(collection.document(), content);
    EXPECT_EQ(content->frame().origin.x, 7);
    // The visible width is read from the chooser itself, so the check holds for whatever size it
    // has. The content view compared next is the container padded to whole pages, not the group
    // handed in, which document returns.
    const double page = collection.scrollView().contentView().documentVisibleRect().width();
    EXPECT_EQ(collection.contentView()->frame().width(), QXCollectionInspector::pagedWidth(300, page));
}

// The page control of a chooser in a window: one dot per page under the pages, the current page selected; the page
// buttons move it and a click on a dot shows that page.
TEST(QXInspectorViewTest, ThePageControlHasADotPerPageAndFollowsAndChoosesThePage) {
    // Measured on a throwaway chooser, so the cases can give their widths as multiples of a page.
    // This relies on the choosers made in the loop having the same page width.
    const double page = QXCollectionInspector().scrollView().contentView().bounds().width();
    ASSERT_GT(page, 0);
    // A step: ">" or "<" clicks that button, a digit clicks that dot; then the page shown.
    struct Case {
        double width;
        int64_t pages;
        std::vector<std::pair<std::string, int64_t>> steps;
    };
    // Content of half a page or exactly one page gives one dot, and one point more gives a second.
    // Clicks past either end change nothing: with four pages, ">" on page 3 stays at 3 and "<" on
    // page 0 stays at 0.
    const std::vector<Case> cases{
        {page / 2, 1, {{">", 0}, {"<", 0}, {"0", 0}}},
        {page, 1, {{">", 0}}},
        {page + 1, 2, {{">", 1}, {">", 1}, {"0", 0}, {"1", 1}, {"<", 0}}},
        {3.5 * page, 4, {{">", 1}, {">", 2}, {"0", 0}, {"3", 3}, {">", 3}, {"<", 2}, {"1", 1}, {"<", 0}, {"<", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto shown = std::make_shared<platform::Window>(platform::Rect{0, 0, 400, 300}, platform::Window::Titled);
        auto& window = *shown;
        window.orderFront();
        QXCollectionInspector collection;
        auto dots = std::make_shared<QXPagingControl>();
        // The page control is attached before the content arrives, and setting the content has to
        // give it its dots.
        collection.setPageButton(dots);
        collection.setContentView(group(c.width, 60));
        window.contentView()->addSubview(collection.view());
        ASSERT_EQ(collection.pageButton(), dots.get());
        EXPECT_EQ(collection.numberOfPages(), c.pages);
        EXPECT_EQ(dots->segmentCount(), c.pages);
        EXPECT_EQ(dots->selectedSegment(), 0);
        // The dots sit centred under the pages, inside the chooser.
        const platform::Rect scroll = collection.scrollView().frame(), strip = dots->frame();
        EXPECT_EQ(strip.midX(), scroll.midX());
        EXPECT_GE(strip.minY(), scroll.maxY());
        EXPECT_LE(strip.maxY(), collection.view()->frame().height());
        for (const auto& [step, expected] : c.steps) {
            SCOPED_TRACE(step);
            if (step == ">" || step == "<") {
                auto& button = step == ">" ? collection.rightButton() : collection.leftButton();
                uitest::click(window, uitest::centerOf(button));
            } else {
                // The dot's rectangle is in the page control's coordinates, while the click needs
                // a point of the window, hence the conversion.
                const platform::Rect dot = dots->rectForSegment(std::stoll(step));
                uitest::click(window, dots->convertPointToView({dot.midX(), dot.midY()}, nullptr));
            }
            // The offset is a whole number of pages even at the end. With content of 3.5 pages,
            // page 3 still starts at 3 * page, because the container was widened to 4.
            EXPECT_EQ(collection.scrollView().contentView().bounds().minX(), double(expected) * page);
            EXPECT_EQ(collection.currentPage(), expected);
            EXPECT_EQ(dots->selectedSegment(), expected);
        }
        window.orderOut();
    }
}

TEST(QXInspectorViewTest, DraggedPanelsSnapDockAndStayOnTheScreen) {
    const platform::Rect screen{0, 0, 1000, 800};
    const platform::Size size{200, 300};
    struct Case {
        const char* what;
        platform::Point proposed;
        std::vector<platform::Rect> others;
        platform::Point expected;
        bool docks;
    };
    // Here y grows upwards. Docking puts the top edge on the other panel's bottom: 400 - 300 =
    // 100. Side by side leaves a gap of 4: 400 + 200 + 4 = 604 on the right, 400 - 200 - 4 = 196
    // on the left. Tops align at 420 + 300 = 720. The screen edges keep 4 too: 1000 - 200 - 4 =
    // 796 and 800 - 300 - 4 = 496. At the bottom, -276 + 300 leaves 24 points in view.
    const std::vector<Case> cases{
        {"free", {400, 300}, {}, {400, 300}, false},
        {"docks under a panel", {410, 95}, {{400, 400, 200, 300}}, {400, 100}, true},
        {"left edges align", {420, 50}, {{400, 500, 200, 300}}, {400, 50}, false},
        {"to the right of a panel", {610, 100}, {{400, 450, 200, 300}}, {604, 100}, false},
        {"to the left of a panel", {190, 100}, {{400, 450, 200, 300}}, {196, 100}, false},
        {"tops align", {700, 410}, {{400, 420, 200, 300}}, {700, 420}, false},
        {"right screen edge", {780, 300}, {}, {796, 300}, false},
        {"left screen edge", {20, 300}, {}, {4, 300}, false},
        {"not above the top", {400, 600}, {}, {400, 496}, false},
        {"keeps a strip on screen below", {400, -290}, {}, {400, -276}, false},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each case starts without a dock; it must stay empty
        // when a panel merely aligns with another.
        std::optional<size_t> dock;
        EXPECT_EQ(QXInspectorPanelView::snappedOrigin(c.proposed, size, c.others, screen, &dock), c.expected) << c.what;
        EXPECT_EQ(dock.has_value(), c.docks) << c.what;
    }
}

TEST(QXInspectorViewTest, PanelsWithoutSavedFramesCascadeFromTheTopRight) {
    // The first panel keeps 4 from the right and top edges: 1000 - 200 - 4 = 796 and 800 - 300 - 4
    // = 496. The second goes 8 below it, at 496 - 300 - 8 = 188.
    auto origins = QXInspectorManager::cascadeOrigins({{200, 300}, {200, 300}, {250, 300}}, {0, 0, 1000, 800});
    ASSERT_EQ(origins.size(), 3u);
    EXPECT_EQ(origins[0], (platform::Point{796, 496}));
    EXPECT_EQ(origins[1], (platform::Point{796, 188}));
    // The third would fall below the screen: a new column left of the second panel.
    EXPECT_EQ(origins[2], (platform::Point{542, 496}));
}
