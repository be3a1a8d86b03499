// A sub-branch added at the edge of what the window shows is scrolled wholly into view.
#include "WindowTestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "views/QXMindMapView.h"
#include "views/QXScalingScrollView.h"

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
        platform::RunLoop::main().runFor(0.3);
        auto added = child->branches().back();
        auto* cell = context->branchCellForNode(added.get());
        ASSERT_TRUE(cell);
        const platform::Rect r = context->convertRectFromCell(cell->bounds(), cell);
        const platform::Rect visible = map->visibleRect();
        EXPECT_TRUE(visible.contains(r)) << "cell " << r.minX() << "," << r.minY() << " " << r.width() << "x"
                                         << r.height() << " visible " << visible.minX() << "," << visible.minY()
                                         << " " << visible.width() << "x" << visible.height();
        child->removeBranch(added);
        platform::RunLoop::main().runFor(0.1);
    }
}
