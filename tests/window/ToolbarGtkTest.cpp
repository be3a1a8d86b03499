// The document window's toolbar in a real GTK window on a virtual X display under a window manager (run by
// run-under-xvfb.sh with PLEXMORA_WM=openbox): the inspector segments, the layouts pop-up, a format change made in
// the Format inspector, a colour scheme chosen there and a customized toolbar, each reached with real clicks and keys;
// and the note pane's spacing panel, reached from the note's context menu.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXSelection.h"
#include "inspectors/QXInspectorController.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXInspectorSegmented.h"
#include "inspectors/QXMindMapInspector.h"
#include "inspectors/QXWindowSlots.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCOutlineView.h"
#include "model/QXBranchNode.h"
#include "model/QXCommentNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPanel.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SpacingPanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ToolbarCustomizationSheet.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "shell/QXAppController.h"
#include "window/QXMediaLibraryInspector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <filesystem>

using namespace platform;

namespace {

bool toolbarGtkClickOnScreen(Point at, int button = 1) {
    return testsupport::xdotool("mousemove --sync " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
                                " click " + std::to_string(button));
}

class ToolbarGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    void SetUp() override {
        windowtest::DocumentWindowGtkTest::SetUp();
        UserDefaults::standardUserDefaults().removeObjectForKey("NSToolbar Configuration QXToolbar");
    }
    void TearDown() override {
        UserDefaults::standardUserDefaults().removeObjectForKey("NSToolbar Configuration QXToolbar");
        windowtest::DocumentWindowGtkTest::TearDown();
    }
    // Opens a copy of an example as the application does, once its window is key and in its place.
    QXWindowController* open(const testsupport::TemporaryFolder& folder, const std::string& example) {
        return windowtest::DocumentWindowGtkTest::open(folder.path().string(), example);
    }
    // Opens a pop-up of the header bar and chooses the entry.
    bool chooseFromToolbarPopUp(Window& window, const std::string& identifier, const std::string& title) {
        return clickToolbarItem(window, identifier) && chooseOpenMenuEntry(window, title);
    }
};

} // namespace

// Each segment of the inspector control shows its inspector type in the sidebar; the shown one clicked again hides it.
TEST_F(ToolbarGtkTest, EachInspectorSegmentShowsItsInspector) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto& manager = controller->inspectorManager();
    for (int64_t segment : {1, 2, 3, 0}) {
        SCOPED_TRACE(segment);
        const int64_t type = QXWindowController::typeForSegment(segment);
        if (!manager.isValidInspector(type))
            continue;
        ASSERT_TRUE(clickToolbarItem(*window, "QXInspector_" + std::to_string(segment)));
        EXPECT_TRUE(gtk->runUntil([&] { return manager.activeInspectorType() == type; }, uitest::hangBound))
            << "the segment did not show its inspector";
        auto* inspectors = dynamic_cast<QXInspectorManager*>(&manager);
        ASSERT_TRUE(inspectors);
        // The pane shows an inspector that takes part in this type, with controls of its own on the screen; the
        // Pictures segment shows the media library and nothing else.
        std::string shownBy;
        EXPECT_TRUE(gtk->runUntil(
            [&] {
                auto target = inspectors->targetView();
                auto* scroll = inspectors->scrollView();
                if (!target || target->window() != window.get() || target->isHiddenOrHasHiddenAncestor() || !scroll ||
                    !scroll->documentView())
                    return false;
                auto* shown = scroll->documentView();
                if (shown->subviews().empty() || shown->frame().height() < 20 || shown->isHiddenOrHasHiddenAncestor())
                    return false;
                for (const auto& inspector : inspectors->subcontrollers())
                    if (inspector->isApplicable())
                        for (const auto& view : inspector->inspectorViews())
                            if (view.get() == shown)
                                shownBy = inspectors->classNameOf(inspector.get());
                return !shownBy.empty();
            },
            5))
            << "the sidebar shows no inspector of the type";
        ASSERT_TRUE(inspectors->tabBar());
        if (type == 1) {
            EXPECT_EQ(shownBy, "QXMCMediaController");
            EXPECT_EQ(inspectors->tabBar()->segmentCount(), 1);
            EXPECT_EQ(inspectors->tabBar()->labelForSegment(0), "Pictures");
            auto media = std::dynamic_pointer_cast<QXMediaLibraryInspector>(inspectors->inspectorForName(shownBy));
            ASSERT_TRUE(media);
            auto& outline = media->mediaController().mediaOutline();
            EXPECT_TRUE(outline.window() == window.get() && !outline.isHiddenOrHasHiddenAncestor() &&
                        outline.numberOfRows() > 0)
                << "the media library's categories are not on the screen";
        } else {
            EXPECT_NE(shownBy, "QXMCMediaController");
        }
    }
    ASSERT_TRUE(clickToolbarItem(*window, "QXInspector_0"));
    EXPECT_TRUE(gtk->runUntil([&] { return manager.activeInspectorType() == -1; }, uitest::hangBound))
        << "the shown inspector's segment did not hide it";
}

// The Format inspector reached from its segment: the map's background colour chosen in its colour well and the
// colour panel reaches the map, Ctrl+S saves it and Ctrl+Z takes it back.
TEST_F(ToolbarGtkTest, AFormatChangeMadeInTheFormatInspectorIsSavedAndUndone) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    // The map's own settings show with nothing selected: a click on the empty map.
    ASSERT_TRUE(clickEmptyMap(*controller)) << "a click on the empty map left branches selected";
    ASSERT_TRUE(clickToolbarItem(*window, "QXInspector_1"));
    ASSERT_TRUE(gtk->runUntil([&] { return controller->inspectorManager().activeInspectorType() == 2; }, uitest::hangBound));
    auto map = dynamic_cast<QXInspectorManager&>(controller->inspectorManager()).inspectorOfClass<QXMindMapInspector>();
    ASSERT_TRUE(map);
    std::shared_ptr<ColorWell> well;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            well = std::dynamic_pointer_cast<ColorWell>(map->controlForKey("documentPageColor"));
            return well && well->window() == window.get() && !well->isHiddenOrHasHiddenAncestor();
        },
        10))
        << "the Format inspector does not show the map's colours";
    auto* context = controller->layoutContext();
    const Color before = context->documentPageColor().value_or(Color::whiteColor());
    auto changed = [&] {
        auto now = context->documentPageColor().value_or(Color::whiteColor());
        return std::abs(now.redComponent() - before.redComponent()) + std::abs(now.greenComponent() - before.greenComponent()) +
               std::abs(now.blueComponent() - before.blueComponent());
    };
    ASSERT_TRUE(clickInView(*well, {well->bounds().midX(), well->bounds().midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return well->isActive(); }, uitest::hangBound)) << "the click did not activate the well";
    auto& panel = ColorPanel::sharedColorPanel();
    ASSERT_TRUE(gtk->runUntil([&] { return panel.isVisible(); }, uitest::hangBound));
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, panel));
    auto grid = panel.contentView()->subviews().front();
    const Rect swatches = grid->bounds();
    const Point swatch{swatches.minX() + swatches.width() * 4.5 / ColorPanel::SwatchColumns,
                       swatches.minY() + swatches.height() * 2.5 / ColorPanel::SwatchRows};
    // On a loaded machine the window manager may still be placing the panel when the click goes: the swatch (the
    // same colour again) is clicked once more, at its place then.
    for (int attempt = 0; attempt < 3 && changed() <= 0.2; ++attempt) {
        auto swatchOnScreen = gtk->screenPointOfWindowPoint(panel, grid->convertPointToView(swatch, nullptr));
        ASSERT_TRUE(swatchOnScreen);
        ASSERT_TRUE(toolbarGtkClickOnScreen(*swatchOnScreen));
        gtk->runUntil([&] { return changed() > 0.2; }, 5);
    }
    ASSERT_TRUE(changed() > 0.2)
        << "the chosen colour did not reach the map: " << panel.color().redComponent() << " "
        << panel.color().greenComponent() << " " << panel.color().blueComponent();
    // Alt+F4 closes the panel; the keys go back to its document window.
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(panel); }, uitest::hangBound)) << "the colour panel has not the focus";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers alt+F4"));
    ASSERT_TRUE(gtk->runUntil([&] { return !panel.isVisible(); }, uitest::hangBound)) << "Alt+F4 did not close the colour panel";
    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window)) << "the window did not take the keys back";
    auto* document = controller->qxDocument();
    const std::string path = document->fileURL();
    const auto stamp = std::filesystem::last_write_time(path);
    ASSERT_TRUE(document->isDocumentEdited());
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+s"));
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::last_write_time(path) != stamp; }, uitest::hangBound)) << "not saved";
    EXPECT_TRUE(gtk->runUntil([&] { return !document->isDocumentEdited(); }, uitest::hangBound));
    Error error;
    EXPECT_TRUE(QXDocument::withContentsOfFile(path, &error)) << error.failureReason;

    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return changed() < 0.01; }, uitest::hangBound)) << "Ctrl+Z did not undo the colour";
    EXPECT_TRUE(document->isDocumentEdited());
}

// The Format inspector's colour schemes: a click on a scheme recolours the map on the screen, and Ctrl+Z takes it
// back.
TEST_F(ToolbarGtkTest, AColourSchemeChosenInTheFormatInspectorRecoloursTheMap) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    // The map's own settings show with nothing selected: a click on the empty map.
    ASSERT_TRUE(clickEmptyMap(*controller)) << "a click on the empty map left branches selected";
    ASSERT_TRUE(clickToolbarItem(*window, "QXInspector_1"));
    ASSERT_TRUE(gtk->runUntil([&] { return controller->inspectorManager().activeInspectorType() == 2; }, uitest::hangBound));
    auto schemes = std::dynamic_pointer_cast<Matrix>(controller->colorSchemesView());
    ASSERT_TRUE(schemes) << "the window has no colour schemes";
    ASSERT_TRUE(gtk->runUntil(
        [&] { return schemes->window() == window.get() && !schemes->isHiddenOrHasHiddenAncestor(); }, 10))
        << "the Format inspector does not show the colour schemes";
    ASSERT_GE(schemes->cells().size(), 2u);
    // The wheel over the sidebar brings the schemes into sight, a turn at a time.
    auto sidebar = dynamic_cast<QXInspectorManager&>(controller->inspectorManager()).targetView();
    auto wheelAt = gtk->screenPointOfWindowPoint(
        *window, sidebar->convertPointToView({sidebar->bounds().midX(), sidebar->bounds().midY()}, nullptr));
    ASSERT_TRUE(wheelAt);
    for (int turn = 0; turn < 30 && schemes->visibleRect().height() < schemes->bounds().height(); ++turn) {
        const Rect shown = schemes->visibleRect();
        ASSERT_TRUE(toolbarGtkClickOnScreen(*wheelAt, 5));
        gtk->runUntil([&] { return schemes->visibleRect() != shown; }, 2);
    }
    ASSERT_EQ(schemes->visibleRect().height(), schemes->bounds().height()) << "the schemes cannot be scrolled to";
    // The map's pixels: how many of them differ between two pictures of the window.
    auto map = controller->documentView();
    ASSERT_TRUE(map);
    const Rect mapRect = map->convertRectToView(map->visibleRect(), nullptr);
    auto differing = [&](const BitmapImageRep& a, const BitmapImageRep& b) {
        size_t count = 0;
        const double height = window->frame().height();
        for (int y = int(height - mapRect.maxY()); y < int(height - mapRect.minY()); y += 2)
            for (int x = int(mapRect.minX()); x < int(mapRect.maxX()); x += 2)
                count += a.pixelValue(x, y) != b.pixelValue(x, y);
        return count;
    };
    // Pictures of the window, one after each frame it paints (and at least every quarter second), until one shows
    // what is waited for. Pictures taken without a pause between them kept GTK from painting the next frame at all.
    auto shownWithin = [&](const std::function<bool(const BitmapImageRep&)>& shows, double timeout) -> bool {
        uint64_t seen = 0;
        auto taken = std::chrono::steady_clock::time_point();
        return gtk->runUntil(
            [&] {
                const uint64_t painted = gtk->paintedFrames(*window);
                if (painted == seen && std::chrono::steady_clock::now() - taken < std::chrono::milliseconds(250))
                    return false;
                seen = painted;
                taken = std::chrono::steady_clock::now();
                auto shot = gtk->captureContent(*window);
                return shot && shows(*shot);
            },
            timeout);
    };
    auto before = gtk->captureContent(*window);
    ASSERT_TRUE(before);
    // Some scheme may be the one the map has: the next is tried then.
    auto changedFromBefore = [&](const BitmapImageRep& shot) { return differing(*before, shot) >= 50; };
    bool changed = false;
    for (size_t cell = 0; cell < schemes->cells().size() && !changed; ++cell) {
        const int64_t columns = schemes->numberOfColumns();
        const Rect frame = schemes->cellFrameAtRowColumn(int64_t(cell) / columns, int64_t(cell) % columns);
        auto at = gtk->screenPointOfWindowPoint(*window, schemes->convertPointToView({frame.midX(), frame.midY()}, nullptr));
        ASSERT_TRUE(at);
        ASSERT_TRUE(toolbarGtkClickOnScreen(*at));
        changed = shownWithin(changedFromBefore, 5);
    }
    EXPECT_TRUE(changed) << "no colour scheme changed the map on the screen";
    EXPECT_TRUE(controller->qxDocument()->isDocumentEdited());
    // A click on the empty map gives it the keys; Ctrl+Z there takes the colours back.
    auto centre = gtk->screenPointOfWindowPoint(*window, {mapRect.minX() + 20, mapRect.midY()});
    ASSERT_TRUE(centre);
    ASSERT_TRUE(toolbarGtkClickOnScreen(*centre));
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto* keys = dynamic_cast<View*>(window->firstResponder());
            return keys && keys->isDescendantOf(map.get());
        },
        5))
        << "the map has not the keys";
    auto asBefore = [&](const BitmapImageRep& shot) { return differing(*before, shot) < 50; };
    for (int undo = 0; undo < 8 && !shownWithin(asBefore, 0.5); ++undo) {
        ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
        shownWithin(asBefore, 5);
    }
    EXPECT_TRUE(shownWithin(asBefore, 5)) << "Ctrl+Z did not take the scheme back";
}

// The layouts pop-up of the toolbar switches to each layout of a project, the Gantt chart included.
TEST_F(ToolbarGtkTest, TheViewsPopUpSwitchesToEveryLayout) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/project.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    const std::pair<const char*, int> layouts[] = {{"Gantt", 7},          {"Outline", 3},    {"Top-Down", 1},
                                                   {"Top-Down Right", 5}, {"Left-Right", 2}, {"Right-Left", 6},
                                                   {"Timeline", 4},       {"Mind Map", 0}};
    for (const auto& [title, layout] : layouts) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(chooseFromToolbarPopUp(*window, "QXViews", title)) << "no entry in the pop-up";
        EXPECT_TRUE(gtk->runUntil([&, layout = layout] { return controller->documentLayout() == layout; }, uitest::hangBound))
            << "the layout did not change";
    }
}

// Customize Toolbar… from the header bar's context menu: a check box adds the legend item, which the next window
// shows too, and clicking it shows the legend.
TEST_F(ToolbarGtkTest, ACustomizedToolbarIsKeptAcrossWindows) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_FALSE(gtk->screenPointOfToolbarItem(*window, "QXLegend"));
    // A right click on the header bar (on the layouts pop-up, which takes only the left button).
    auto views = gtk->screenPointOfToolbarItem(*window, "QXViews");
    ASSERT_TRUE(views);
    ASSERT_TRUE(toolbarGtkClickOnScreen(*views, 3));
    ASSERT_TRUE(chooseOpenMenuEntry(*window, "Customize Toolbar…")) << "no context menu on the header bar";
    ToolbarCustomizationSheet* sheet = nullptr;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            sheet = dynamic_cast<ToolbarCustomizationSheet*>(window->attachedSheet());
            return sheet && gtk->screenPointOfWindowPoint(*sheet, {0, 0}).has_value();
        },
        10))
        << "the customization sheet did not open";
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *sheet));
    auto clickIn = [&](Window& in, View& view) {
        auto point = gtk->screenPointOfWindowPoint(
            in, view.convertPointToView({view.bounds().minX() + 8, view.bounds().midY()}, nullptr));
        return point && toolbarGtkClickOnScreen(*point);
    };
    auto* legend = sheet->checkboxForIdentifier("QXLegend");
    ASSERT_TRUE(legend);
    ASSERT_TRUE(clickIn(*sheet, *legend));
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfToolbarItem(*window, "QXLegend").has_value(); }, uitest::hangBound))
        << "the legend item is not in the header bar";
    ASSERT_TRUE(clickIn(*sheet, sheet->doneButton()));
    ASSERT_TRUE(gtk->runUntil([&] { return window->attachedSheet() == nullptr; }, uitest::hangBound));

    // The item works: the legend shows.
    ASSERT_TRUE(clickToolbarItem(*window, "QXLegend"));
    // Without room in the bar, the click opened the overflow menu, which offers the item.
    const auto legendShows = [&] { return controller->legendInspector() && controller->legendInspector()->isVisible(); };
    bool overflowed = false;
    ASSERT_TRUE(gtk->runUntil(
        [&] { return legendShows() || (overflowed = gtk->screenPointOfOpenMenuEntry(*window, "Legend").has_value()); },
        10))
        << "the legend item showed neither the legend nor the overflow menu";
    if (overflowed) {
        ASSERT_TRUE(chooseOpenMenuEntry(*window, "Legend"));
    }
    EXPECT_TRUE(gtk->runUntil(legendShows, uitest::hangBound)) << "the legend item did not show the legend";

    // The next window starts with it.
    auto* next = open(folder, "examples/project.zvd");
    ASSERT_TRUE(next);
    EXPECT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfToolbarItem(*next->window(), "QXLegend").has_value(); },
                              5))
        << "the next window lost the customized toolbar";
}

namespace {

// The note pane of a real window under a window manager.
class TextNoteGtkTest : public ToolbarGtkTest {
protected:
    // Clicks a point of the view once the window is painted and the point has stayed in place for a tick.
    bool clickIn(Window& window, const View& view, Point point, int button = 1) {
        std::optional<Point> at, last;
        gtk->runUntil(
            [&] {
                last = at;
                at = gtk->screenPointOfWindowPoint(window, view.convertPointToView(point, nullptr));
                return at && last && *at == *last && gtk->paintedFrames(window) > 0;
            },
            5);
        return at && toolbarGtkClickOnScreen(*at, button);
    }
    // Clicks into the text field and waits until it is edited in its window, which has the keyboard.
    bool editField(Window& window, TextField& field) {
        return clickIn(window, field, {field.bounds().midX(), field.bounds().midY()}) &&
               gtk->runUntil([&] { return field.currentEditor() && gtk->hasInputFocus(window); }, uitest::hangBound);
    }
    // Selects the main branch with a click, shows the note pane with Ctrl+Alt+T, types two paragraphs into the note
    // and selects them; answers the note's text view.
    TextView* writeTwoParagraphs(QXWindowController& controller) {
        auto window = controller.window();
        auto root = controller.documentNode()->rootBranches().front();
        EXPECT_TRUE(clickBranch(controller, root.get()));
        if (!gtk->runUntil(
                [&] {
                    auto selection = controller.selection();
                    return selection && selection->allBranches() == std::vector{root};
                },
                5)) {
            ADD_FAILURE() << "the click did not select the main branch";
            return nullptr;
        }
        EXPECT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+alt+t"));
        TextView* text = nullptr;
        if (!gtk->runUntil(
                [&] {
                    text = controller.textNoteEditor().textView();
                    return text && text->window() == window.get() && !text->isHiddenOrHasHiddenAncestor() &&
                           text->visibleRect().height() > 20;
                },
                10)) {
            ADD_FAILURE() << "Ctrl+Alt+T showed no note pane";
            return nullptr;
        }
        EXPECT_TRUE(clickIn(*window, *text, {text->visibleRect().midX(), text->visibleRect().midY()}));
        if (!gtk->runUntil([&] { return window->firstResponder() == text; }, uitest::hangBound)) {
            ADD_FAILURE() << "the note took no click";
            return nullptr;
        }
        EXPECT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+a"));
        EXPECT_TRUE(testsupport::xdotool("type --delay 30 'First paragraph'"));
        EXPECT_TRUE(testsupport::xdotool("key Return"));
        EXPECT_TRUE(testsupport::xdotool("type --delay 30 'Second paragraph'"));
        if (!gtk->runUntil([&] { return text->string() == "First paragraph\nSecond paragraph"; }, uitest::hangBound)) {
            ADD_FAILURE() << text->string();
            return nullptr;
        }
        EXPECT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+a"));
        return text;
    }
    // A right click in the note, "Spacing..." in its menu, the line height and the space before and after typed into
    // the spacing panel's fields, then a click on its Apply Spacing button.
    void applySpacing(Window& window, TextView& text, const char* lineHeight, const char* before, const char* after) {
        auto& panel = SpacingPanel::sharedSpacingPanel();
        {
            windowtest::MenuEntryClick choosing(*gtk, window, "Spacing...");
            ASSERT_TRUE(clickIn(window, text, {text.visibleRect().minX() + 30, text.visibleRect().midY()}, 3));
            ASSERT_TRUE(gtk->runUntil([&] { return choosing.clicked() && panel.isVisible(); }, uitest::hangBound))
                << "no spacing panel";
        }
        EXPECT_EQ(panel.parentWindow(), &window) << "the panel is not held by its document window";
        ASSERT_TRUE(windowtest::waitUntilShown(*gtk, panel));
        for (auto [field, value] :
             {std::pair{&panel.lineHeightField(), lineHeight}, {&panel.beforeField(), before}, {&panel.afterField(), after}}) {
            ASSERT_TRUE(editField(panel, *field));
            ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+a"));
            ASSERT_TRUE(testsupport::xdotool(std::string("type --delay 30 ") + value));
            ASSERT_TRUE(testsupport::xdotool("key Tab"));
        }
        std::shared_ptr<Button> apply;
        for (const auto& view : panel.contentView()->subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(view))
                apply = button;
        ASSERT_TRUE(apply);
        ASSERT_TRUE(clickIn(panel, *apply, {apply->bounds().midX(), apply->bounds().midY()}));
    }
    // Alt+F4 closes the spacing panel; a click in the note gives it the keys again; Ctrl+S saves. Answers the RTF of
    // the main branch's last note in the saved package.
    std::string closePanelAndSave(QXWindowController& controller, TextView& text) {
        auto& panel = SpacingPanel::sharedSpacingPanel();
        auto window = controller.window();
        EXPECT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(panel); }, uitest::hangBound)) << "the spacing panel has not the focus";
        EXPECT_TRUE(testsupport::xdotool("key --clearmodifiers alt+F4"));
        EXPECT_TRUE(gtk->runUntil([&] { return !panel.isVisible(); }, uitest::hangBound)) << "Alt+F4 did not close the spacing panel";
        EXPECT_TRUE(clickIn(*window, text, {text.visibleRect().midX(), text.visibleRect().midY()}));
        EXPECT_TRUE(gtk->runUntil([&] { return window->firstResponder() == &text && gtk->hasInputFocus(*window); }, uitest::hangBound))
            << "the note did not take the keys back";
        const std::string path = controller.qxDocument()->fileURL();
        const auto stamp = std::filesystem::last_write_time(path);
        EXPECT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+s"));
        EXPECT_TRUE(gtk->runUntil([&] { return std::filesystem::last_write_time(path) != stamp; }, uitest::hangBound)) << "not saved";
        auto root = controller.documentNode()->rootBranches().front();
        if (root->textnotes().empty())
            return {};
        auto note = root->textnotes().back();
        bool ok = false;
        const std::string rtf = testsupport::commandOutput("unzip -p " + testsupport::shellQuoted(path) + " " +
                                                               testsupport::shellQuoted(note->RTFRepresentationName()),
                                                           &ok);
        EXPECT_TRUE(ok) << note->RTFRepresentationName();
        return rtf;
    }
    static ParagraphStyle spacingOf(const TextView& text, size_t index) {
        return text.textStorage().attributesAtIndex(index).paragraphStyle.value_or(ParagraphStyle());
    }
};

} // namespace

// The note's context menu offers "Spacing...": its panel stays above the document window, and the line height and
// the space around paragraphs typed into it change the note's paragraphs, their drawing and the RTF saved. The panel
// keeps the keyboard after Apply Spacing, so that the spacing can be tried again.
TEST_F(TextNoteGtkTest, TheSpacingPanelChangesTheNoteAndTheRTFKeepsIt) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    TextView* text = writeTwoParagraphs(*controller);
    ASSERT_TRUE(text);
    const double secondBefore = text->firstRectForCharacterRange({16, 1}).minY();
    ASSERT_NO_FATAL_FAILURE(applySpacing(*window, *text, "1.5", "6", "12"));
    ASSERT_TRUE(gtk->runUntil(
        [&] { return spacingOf(*text, 0).paragraphSpacing == 12 && spacingOf(*text, 17).paragraphSpacing == 12; }, 10))
        << "the panel's spacing did not reach the note";
    EXPECT_EQ(spacingOf(*text, 0).lineHeightMultiple, 1.5);
    EXPECT_EQ(spacingOf(*text, 17).paragraphSpacingBefore, 6);
    // The second paragraph is drawn lower: 12 points after the first, 6 before itself, and taller lines.
    EXPECT_GE(std::abs(text->firstRectForCharacterRange({16, 1}).minY() - secondBefore), 18);

    // Saved, the note's RTF holds the spacing.
    const std::string rtf = closePanelAndSave(*controller, *text);
    for (const char* word : {"\\sl360\\slmult1", "\\sa240", "\\sb120", "Second paragraph"})
        EXPECT_NE(rtf.find(word), std::string::npos) << word << " in " << rtf;
}

// With three document windows open, the one brought to the front through the window manager becomes the key and
// the main window: the sidebar follows it, and the spacing panel opened from its note changes that note alone.
TEST_F(TextNoteGtkTest, TheSpacingPanelChangesTheNoteOfTheWindowBroughtToTheFront) {
    testsupport::TemporaryFolder folder, copies;
    std::vector<QXWindowController*> controllers;
    for (const char* name : {"first.zvd", "second.zvd", "third.zvd"}) {
        std::filesystem::copy_file("examples/welcome.zvd", copies.file(name));
        controllers.push_back(open(folder, copies.file(name)));
        ASSERT_TRUE(controllers.back()) << name;
    }
    auto* controller = controllers.front();
    auto window = controller->window();
    ASSERT_FALSE(window->isMainWindow());
    ASSERT_TRUE(testsupport::xdotool("search --name first.zvd windowactivate --sync"));
    ASSERT_TRUE(gtk->runUntil([&] { return window->isKeyWindow() && window->isMainWindow(); }, uitest::hangBound))
        << "the window brought to the front is not the key and main window";
    EXPECT_EQ(QXInspectorController::currentWindow(), window.get()) << "the sidebar does not follow the window";

    TextView* text = writeTwoParagraphs(*controller);
    ASSERT_TRUE(text);
    ASSERT_NO_FATAL_FAILURE(applySpacing(*window, *text, "1", "0", "12"));
    ASSERT_TRUE(gtk->runUntil([&] { return spacingOf(*text, 17).paragraphSpacing == 12; }, uitest::hangBound))
        << "the panel's spacing did not reach the note";
    for (auto* other : {controllers[1], controllers[2]})
        for (const auto& branch : other->documentNode()->rootBranches())
            EXPECT_TRUE(branch->textnotes().empty()) << "another window's map got a note";
    EXPECT_NE(closePanelAndSave(*controller, *text).find("\\sa240"), std::string::npos);
}

#endif
