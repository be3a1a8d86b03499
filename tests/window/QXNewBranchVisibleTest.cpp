// A sub-branch added at the edge of what the window shows is scrolled wholly into view.
#include "WindowTestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "views/QXMindMapView.h"
#include "views/QXScalingScrollView.h"

#include <chrono>

TEST(QXNewBranchVisible, ASubbranchAddedAtTheEdgeIsScrolledWhollyIntoView) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    QXLayoutContext* context = open.controller->layoutContext();
    ASSERT_TRUE(context);
    auto* map = dynamic_cast<QXMindMapView*>(context->view());
    ASSERT_TRUE(map && map->scalingScrollView());
    map->scalingScrollView()->setScaleFactor(3.0, false);
    platform::RunLoop::main().runUntilIdle();
    auto root = open.controller->documentNode()->rootBranches().front();
    for (const auto& child : root->branches()) {
        SCOPED_TRACE(child->title());
        open.controller->setSelection(QXSelection::selectionWithNode(child));
        platform::RunLoop::main().runFor(0.3);
        open.controller->addSubbranch();
        auto added = child->branches().back();
        // The scroll may come late on a loaded machine: looked at until the cell is in view or the wait is a hang.
        platform::Rect r, visible;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(uitest::hangBound);
        do {
            platform::RunLoop::main().runFor(0.05);
            auto* cell = context->branchCellForNode(added.get());
            ASSERT_TRUE(cell);
            r = context->convertRectFromCell(cell->bounds(), cell);
            visible = map->visibleRect();
        } while (!visible.contains(r) && std::chrono::steady_clock::now() < until);
        EXPECT_TRUE(visible.contains(r)) << "cell " << r.minX() << "," << r.minY() << " " << r.width() << "x"
                                         << r.height() << " visible " << visible.minX() << "," << visible.minY()
                                         << " " << visible.width() << "x" << visible.height();
        child->removeBranch(added);
        platform::RunLoop::main().runFor(0.1);
    }
}
