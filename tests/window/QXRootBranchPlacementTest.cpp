// Where a root branch added from the keyboard lands: the visible centre, or, when that lies within 20 points of
// the existing roots, the nearest corner of their grown bounds.
#include "WindowTestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "views/QXMindMapView.h"

#include <cmath>

using platform::Point;
using platform::Rect;

TEST(QXRootBranchPlacement, TheNearestCornerOfTheRootsArea) {
    // Spans x 100 to 400 and y 200 to 300, with its middle at (250, 250). Each axis is decided on
    // its own: x = 110 goes to 100 and x = 390 to 400, whatever y is.
    const Rect roots{100, 200, 300, 100};
    struct Case {
        Point inside, corner;
    } cases[] = {
        {{110, 210}, {100, 200}}, {{390, 210}, {400, 200}}, {{110, 290}, {100, 300}}, {{390, 290}, {400, 300}},
        // Ties go to the larger coordinate.
        {{250, 250}, {400, 300}}, {{250, 220}, {400, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXWindowController::nearestCorner(roots, c.inside), c.corner) << c.inside.x << "," << c.inside.y;
}

TEST(QXRootBranchPlacement, AKeyboardRootInsideTheRootsAreaGoesToACorner) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    QXLayoutContext* context = open.controller->layoutContext();
    ASSERT_TRUE(context);
    auto* node = open.controller->documentNode();
    // The roots' area grown by 20, in canvas coordinates.
    Rect roots;
    // Each cell's bounds go from the cell to the view and from there to the canvas, which null
    // stands for. Roots without a cell add nothing.
    for (const auto& root : node->rootBranches())
        if (auto* cell = context->branchCellForNode(root.get()))
            roots = roots.united(context->convertRectToCell(context->convertRectFromCell(cell->bounds(), cell), nullptr));
    // A negative inset grows the rectangle: 100 to 400 becomes 80 to 420.
    roots = roots.insetBy(-20, -20);
    auto* view = dynamic_cast<QXMindMapView*>(context->view());
    ASSERT_TRUE(view);
    const Rect visible = view->visibleRect();
    const Point centre = context->convertPointToCell({visible.midX(), visible.midY()}, nullptr);
    // With the centre outside the area the root would land there and the corner checks would not
    // apply.
    ASSERT_TRUE(roots.contains(centre)) << "the welcome map's root fills the middle of the window";
    const size_t count = node->rootBranches().size();
    // No position is given, so the window has to choose one.
    open.controller->addRootBranch(std::nullopt);
    ASSERT_EQ(node->rootBranches().size(), count + 1);
    auto added = node->rootBranches().back();
    const Point offset = context->styleForNode(added.get())->branchParentOffset();
    const Point corner = QXWindowController::nearestCorner(roots, centre);
    // Stored offsets are rounded down, so a corner at 80.6 becomes 80.
    EXPECT_EQ(offset, (Point{std::floor(corner.x), std::floor(corner.y)}));
    // Checks the edges without nearestCorner(), which the line above uses for its expectation.
    EXPECT_TRUE(offset.x == std::floor(roots.minX()) || offset.x == std::floor(roots.maxX()));
    EXPECT_TRUE(offset.y == std::floor(roots.minY()) || offset.y == std::floor(roots.maxY()));
}
