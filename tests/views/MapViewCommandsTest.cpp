// The map view's Automatic Layout item and the font panel's changes to the selected branches and comments.
#include "MapViewFixture.h"

#include "model/QXStyleNode.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/MenuItem.h"

namespace {

// Automatic Layout: checked while the layout places the branches, a toggle of the document style's custom flag;
// always checked and disabled in the timeline.
TEST_F(MapViewTest, AutomaticLayoutIsACheckedToggleOutsideTheTimeline) {
    platform::MenuItem item("Automatic Layout", "autolayoutBranches:");
    auto style = context().styleForNode(document.get());
    ASSERT_TRUE(style);
    const bool custom = style->documentLayoutCustom();
    EXPECT_TRUE(view->validateMenuItem(item));
    EXPECT_EQ(item.state(), custom ? platform::ControlStateValue::Off : platform::ControlStateValue::On);
    ASSERT_TRUE(platform::Application::shared().sendAction("autolayoutBranches:", view.get(), &item));
    EXPECT_EQ(style->documentLayoutCustom(), !custom);
    EXPECT_TRUE(view->validateMenuItem(item));
    EXPECT_EQ(item.state(), custom ? platform::ControlStateValue::On : platform::ControlStateValue::Off);

    view->detachFromController();
    window->close();
    open("timeline", {0, 0, 900, 700});
    EXPECT_FALSE(view->validateMenuItem(item));
    EXPECT_EQ(item.state(), platform::ControlStateValue::On);
}

// The font panel's change reaches the title fonts of the selected branches, and only while
// the map has the keyboard.
TEST_F(MapViewTest, TheFontPanelChangesTheSelectedBranchesWhileTheMapHasTheKeyboard) {
    EXPECT_EQ(QXMindMapView::validModesForFontPanel(), 7u);
    auto styleOf = [&](QXNode* node) { return context().styleForNode(node); };
    ASSERT_TRUE(styleOf(alpha.get())->branchTextFont());
    const double before = styleOf(alpha.get())->branchTextFont()->pointSize();
    const double gammaBefore = styleOf(gamma.get())->branchTextFont()->pointSize();
    context().setSelection(QXSelection::selectionWithArray({alpha, beta}));
    settle();
    auto& panel = platform::FontPanel::sharedFontPanel();
    // Without the keyboard nothing changes.
    window->makeFirstResponder(nullptr);
    panel.modifyFontSize(before + 9);
    view->changeFont(panel);
    EXPECT_EQ(styleOf(alpha.get())->branchTextFont()->pointSize(), before);
    window->makeFirstResponder(view.get());
    view->changeFont(panel);
    EXPECT_EQ(styleOf(alpha.get())->branchTextFont()->pointSize(), before + 9);
    EXPECT_EQ(styleOf(beta.get())->branchTextFont()->pointSize(), before + 9);
    EXPECT_EQ(styleOf(gamma.get())->branchTextFont()->pointSize(), gammaBefore) << "an unselected branch";
    panel.orderOut();
}

} // namespace
