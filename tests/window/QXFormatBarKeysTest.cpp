// The format bar and the pickers it leads to, from the keyboard alone: Ctrl+Tab out of the map reaches the bar's
// colour wells, Space opens the Colors panel, the arrows and Return choose a swatch for the selected branch, and
// Escape closes the panel with the keyboard back on the map. The icons popover takes the keys at its first grid.
#include "window/WindowTestSupport.h"

#include "inspectors/QXIconsInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/Popover.h"
#include "window/QXFormatBarManager.h"

using windowtest::branchTitled;
using windowtest::OpenWindow;
using namespace platform;

namespace {

void pressKey(Window& window, uint16_t code, const std::string& characters, uint64_t flags = 0) {
    window.sendEvent(Event::keyEvent(EventType::KeyDown, {}, flags, 0, &window, characters, characters, false, code));
    RunLoop::main().runUntilIdle();
}

} // namespace

TEST(QXFormatBarKeysTest, AColourChosenByKeysReachesTheBranchAndEscapeGivesTheKeysBackToTheMap) {
    OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto& controller = *open.controller;
    auto& window = *controller.window();
    controller.toggleFormatBar();
    auto ideas = branchTitled(*controller.documentNode(), "Ideas");
    ASSERT_TRUE(ideas);
    controller.setSelection(QXSelection::selectionWithNode(ideas));
    RunLoop::main().runUntilIdle();
    ASSERT_TRUE(controller.giveKeysToDocumentView());
    Responder* map = window.firstResponder();

    // Ctrl+Tab walks out of the map (where Tab adds a sub-branch) to the bar's first well, the branch's fill.
    auto bar = controller.formatBarManager().targetView();
    ASSERT_TRUE(bar);
    ColorWell* well = nullptr;
    for (int i = 0; i < 10 && !well; ++i) {
        pressKey(window, keycode::Tab, "\t", CommandKeyMask);
        auto* focused = dynamic_cast<ColorWell*>(window.firstResponder());
        if (focused && focused->isDescendantOf(bar.get()))
            well = focused;
    }
    ASSERT_TRUE(well) << "Ctrl+Tab never reached a colour well of the format bar";
    // The branch's fill as the map's layout draws it.
    auto fill = [&] {
        auto style = controller.layoutNode()->styleSheet()->styleForNode(ideas.get());
        return style ? std::optional<Color>(style->branchFrameFillColor()) : std::nullopt;
    };
    const auto before = fill();
    ASSERT_NE(before, ColorPanel::swatchColor(2, 3));

    pressKey(window, keycode::Space, " ");
    auto& panel = ColorPanel::sharedColorPanel();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(ColorWell::activeWell(), well);

    // In the panel: Tab to the swatches, two rows down and three columns right, Return.
    pressKey(panel, keycode::Tab, "\t");
    for (uint16_t key :
         {keycode::DownArrow, keycode::DownArrow, keycode::RightArrow, keycode::RightArrow, keycode::RightArrow})
        pressKey(panel, key, "");
    EXPECT_EQ(fill(), before) << "the arrows alone chose a colour";
    pressKey(panel, keycode::Return, "\r");
    EXPECT_EQ(well->color(), ColorPanel::swatchColor(2, 3));
    EXPECT_EQ(fill(), ColorPanel::swatchColor(2, 3));

    pressKey(panel, keycode::Escape, "\x1b");
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(window.firstResponder(), map);
}
