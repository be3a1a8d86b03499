/*
 * Checks the geometry of the image cells and the overview by comparing sizes and rectangles with
 * fixed numbers. The cell tests need no window. The overview's mouse test puts the view in a
 * window, queues the events that follow a press before calling mouseDown, and records the points
 * the handler receives.
 */
#include "views/QXImageTextCell.h"
#include "views/QXOverviewView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

platform::Image imageOfSize(Size size) {
    return platform::Image::withSize(size, false, [](const Rect&) {});
}

} // namespace

TEST(QXImageTextCellTest, TheImageWidensTheCellAndMovesTheEditor) {
    QXImageTextCell plain;
    plain.setStringValue("Sources");
    // Copied before the image is set, so both cells hold the same text and their widths differ by
    // image and indent alone.
    QXImageTextCell cell(plain);
    cell.setImage(imageOfSize({16, 16}));
    EXPECT_DOUBLE_EQ(cell.cellSize().width, plain.cellSize().width + 20);
    // The image takes 20 points on the left: minX goes from 2 to 22 and the width from 198 to 178,
    // so the right edge stays at 200.
    EXPECT_EQ(cell.editingFrame({0, 0, 200, 20}), (Rect{22, 1, 178, 18}));
    EXPECT_EQ(plain.editingFrame({0, 0, 200, 20}), (Rect{2, 1, 198, 18}));
    cell.setIndent(10);
    EXPECT_DOUBLE_EQ(cell.cellSize().width, plain.cellSize().width + 30);
    EXPECT_EQ(cell.editingFrame({0, 0, 200, 20}).minX(), 32);
}

TEST(QXImageTextCellTest, AttachmentsDrawAtTheirSizeCentred) {
    QXImageTextAttachmentCell cell(imageOfSize({300, 200}));
    EXPECT_EQ(cell.cellSize(), (Size{300, 200}));
    cell.setSize({100, 67});
    EXPECT_EQ(cell.cellSize(), (Size{100, 67}));
    // Centring gives x = 10 + 21 / 2 = 20.5 and y = 10 + 33 / 2 = 26.5, both rounded down.
    EXPECT_EQ(cell.imageRectForFrame({10, 10, 121, 100}), (Rect{20, 26, 100, 67}));
    EXPECT_FALSE(cell.wantsToTrackMouse());
}

TEST(QXOverviewViewTest, PreviewsFitTheViewAndTheIndicatorStaysVisible) {
    QXOverviewView view({0, 0, 200, 100});
    // A wide map fills the width, a tall one the height; equal ratios the whole view.
    EXPECT_EQ(view.previewSizeForDocumentSize({1000, 100}), (Size{200, 20}));
    // The smaller ratio wins: 200 / 100 = 2 against 100 / 1000 = 0.1, which gives 10 × 100.
    EXPECT_EQ(view.previewSizeForDocumentSize({100, 1000}), (Size{10, 100}));
    EXPECT_EQ(view.previewSizeForDocumentSize({400, 200}), (Size{200, 100}));
    view.setDocumentFrame({0, 0, 1000, 100});
    EXPECT_DOUBLE_EQ(view.scaleFactor(), 0.2);
    EXPECT_EQ(view.workFrame(), (Rect{0, 40, 200, 20}));
    // At high zoom the indicator keeps 4 × 4 points.
    view.setVisibleFrame({100, 10, 5, 5});
    // The origin is 100 × 0.2 = 20 and 40 + 10 × 0.2 = 42; the size 5 × 0.2 = 1 is raised to 4.
    EXPECT_EQ(view.scaledVisibleRect(), (Rect{20, 42, 4, 4}));
}

TEST(QXOverviewViewTest, ClicksCentreTheWindowAndDragsMoveIt) {
    auto window = std::make_shared<platform::Window>(Rect{0, 0, 200, 100}, platform::Window::Titled);
    auto view = std::make_shared<QXOverviewView>(Rect{0, 0, 200, 100});
    window->contentView()->addSubview(view);
    view->setDocumentFrame({0, 0, 1000, 500});
    view->setVisibleFrame({0, 0, 200, 100});
    std::vector<Point> moves;
    view->setVisibleFrameHandler([&](Point p) { moves.push_back(p); });
    auto& app = platform::Application::shared();
    auto press = [&](Point down, std::vector<Point> drags, Point up) {
        for (Point p : drags)
            app.postEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseDragged, p, 0, 0, window.get()));
        app.postEvent(platform::Event::mouseEvent(platform::EventType::LeftMouseUp, up, 0, 0, window.get()));
        view->mouseDown(platform::Event::mouseEvent(platform::EventType::LeftMouseDown, down, 0, 0, window.get()));
    };
    // A click outside the indicator (scale 0.2, preview at y 0..100) centres on the point.
    press({150, 50}, {}, {150, 50});
    ASSERT_EQ(moves.size(), 1u);
    // The point is 150 / 0.2 = 750 and 50 / 0.2 = 250 in the document; less half of the 200 × 100
    // visible frame that leaves 650, 200.
    EXPECT_EQ(moves.back(), (Point{650, 200}));
    // A drag inside the indicator moves the shown part with the mouse.
    moves.clear();
    Rect indicator = view->scaledVisibleRect();
    Point inside{indicator.midX(), indicator.midY()};
    press(inside, {{inside.x + 10, inside.y}}, {inside.x + 10, inside.y});
    ASSERT_EQ(moves.size(), 1u);
    // Ten points of drag are 10 / 0.2 = 50 in the document. They count from 650, so the click
    // before has moved the view's own visible frame; the handler here only records.
    EXPECT_EQ(moves.back(), (Point{700, 200}));
}
