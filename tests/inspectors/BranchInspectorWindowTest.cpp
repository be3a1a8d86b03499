// The branch inspector in the sidebar of a real document window on a virtual X display under a window manager (run by
// run-under-xvfb.sh with PLEXMORA_WM=openbox): a branch clicked on the map, the format inspector shown from the
// toolbar, a real click on its boundary check box gives the branch a boundary, the sidebar grows the boundary
// sections, and a real Ctrl+Z takes it back.
#ifdef PLEXMORA_HAS_GTK

#include "InspectorWindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "inspectors/QXBranchInspector.h"
#include "inspectors/QXInspectorManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "shell/QXAppController.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class BranchInspectorWindowTest : public InspectorGtkTest {};

} // namespace

TEST_F(BranchInspectorWindowTest, ARealClickGivesTheBranchABoundaryAndCtrlZTakesItBack) {
    testsupport::TemporaryFolder folder;
    QXWindowController* controller = openWelcomeCopy(folder);
    ASSERT_TRUE(controller);
    auto window = controller->window();

    // A main branch (not the root) clicked on the map, the format inspector shown from its toolbar segment.
    auto roots = controller->documentNode()->rootBranches();
    ASSERT_FALSE(roots.empty());
    ASSERT_FALSE(roots.front()->branches().empty());
    auto branch = roots.front()->branches().front();
    ASSERT_TRUE(clickBranch(*controller, branch.get()));
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto selection = controller->selection();
            return selection && selection->allBranches() == std::vector<std::shared_ptr<QXBranchNode>>{branch};
        },
        10))
        << "the click did not select the branch";
    ASSERT_TRUE(showInspectorSegment(*controller, 1)) << "the toolbar did not show the format inspector";
    auto& manager = dynamic_cast<QXInspectorManager&>(controller->inspectorManager());
    auto inspector = manager.inspectorOfClass<QXBranchInspector>();
    ASSERT_TRUE(inspector);
    auto style = controller->layoutContext()->styleForNode(branch.get());
    ASSERT_TRUE(style);
    ASSERT_FALSE(style->boundaryShow());

    std::shared_ptr<Button> check;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            check = std::dynamic_pointer_cast<Button>(inspector->sections().controlForKey("branchBoundaryShow"));
            return check && check->window() == window.get() && !check->isHiddenOrHasHiddenAncestor() &&
                   gtk->screenPointOfWindowPoint(*window, {0, 0}).has_value();
        },
        10))
        << "the branch inspector's boundary check box is not in the window";
    // The check box is clicked where the window shows it.
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
    auto names = inspector->sectionNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "_boundaryLineView"), 0);

    ASSERT_TRUE(clickInView(*check, {check->bounds().minX() + 8, check->bounds().midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return style->boundaryShow(); }, uitest::hangBound)) << "the click did not reach the branch";
    // The sidebar grows the boundary's fill and line sections without a new selection.
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto now = inspector->sectionNames();
            return std::count(now.begin(), now.end(), "_boundaryLineView") == 1 &&
                   inspector->sections().section("_boundaryLineView")->window() == window.get();
        },
        10));
    EXPECT_EQ(check->state(), ControlStateValue::On);

    // Ctrl+Z, typed in the window where the check box was clicked, takes the boundary back.
    ASSERT_TRUE(windowtest::waitUntilKeysReach(*gtk, *window, *controller->qxDocument()));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return !style->boundaryShow(); }, uitest::hangBound)) << "Ctrl+Z did not take the boundary back";
    EXPECT_TRUE(gtk->runUntil([&] { return check->state() == ControlStateValue::Off; }, uitest::hangBound));
}

#endif
