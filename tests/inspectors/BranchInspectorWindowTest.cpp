// The branch inspector in the sidebar of a real document window on a virtual X display (run by
// run-under-xvfb.sh): a real click on its boundary check box gives the selected branch a boundary, the sidebar
// grows the boundary sections, and a real Ctrl+Z takes it back.
#ifdef PLEXMORA_HAS_GTK

#include "InspectorWindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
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

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));

    // A main branch (not the root) selected, the format inspector shown.
    auto roots = controller->documentNode()->rootBranches();
    ASSERT_FALSE(roots.empty());
    ASSERT_FALSE(roots.front()->branches().empty());
    auto branch = roots.front()->branches().front();
    controller->setSelection(QXSelection::selectionWithNode(branch));
    controller->inspectorManager().setActiveInspectorType(2);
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

    auto center = gtk->screenPointOfWindowPoint(
        *window, check->convertPointToView({check->bounds().minX() + 8, check->bounds().midY()}, nullptr));
    ASSERT_TRUE(center);
    char arguments[96];
    std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click 1", int(center->x), int(center->y));
    ASSERT_TRUE(testsupport::xdotool(arguments));
    ASSERT_TRUE(gtk->runUntil([&] { return style->boundaryShow(); }, 10)) << "the click did not reach the branch";
    // The sidebar grows the boundary's fill and line sections without a new selection.
    EXPECT_TRUE(gtk->runUntil(
        [&] {
            auto now = inspector->sectionNames();
            return std::count(now.begin(), now.end(), "_boundaryLineView") == 1 &&
                   inspector->sections().section("_boundaryLineView")->window() == window.get();
        },
        10));
    EXPECT_EQ(check->state(), ControlStateValue::On);

    window->makeKeyAndOrderFront();
    ASSERT_TRUE(windowtest::waitUntilKeysReach(*gtk, *window, *controller->qxDocument()));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return !style->boundaryShow(); }, 10)) << "Ctrl+Z did not take the boundary back";
    EXPECT_TRUE(gtk->runUntil([&] { return check->state() == ControlStateValue::Off; }, 10));
}

#endif
