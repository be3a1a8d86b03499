// The sidebar of a real document window on a virtual X display under a window manager (run by run-under-xvfb.sh
// with PLEXMORA_WM=openbox), reached with real clicks and keys: the Document tab after a save, the Filter tab's
// name, the Format tab's choosers showing the selection's values.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXSelection.h"
#include "inspectors/QXCollectionInspector.h"
#include "inspectors/QXConnectionInspector.h"
#include "inspectors/QXFilterInspector.h"
#include "inspectors/QXFilterNodeView.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXInspectorSegmented.h"
#include "window/QXViewsLayoutManager.h"
#include "inspectors/QXMindMapInspector.h"
#include "model/QXBranchNode.h"
#include "model/QXConnectionNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/UserDefaults.h"
#include "views/QXOutlineMapView.h"
#include "project/QXTaskNode.h"
#include "platform/ui/Matrix.h"
#include "model/QXFilterNode.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/Backend.h"
#include "platform/ui/FrameAnimation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

using namespace platform;

namespace {

class SidebarGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    QXWindowController* open(const testsupport::TemporaryFolder& folder, const std::string& example) {
        return windowtest::DocumentWindowGtkTest::open(folder.path().string(), example);
    }
    // The control of the key once it is on the screen in the window.
    template <typename Control>
    Control* shownControl(QXWindowController& controller, const std::function<platform::Control*()>& find) {
        Control* control = nullptr;
        gtk->runUntil(
            [&] {
                control = dynamic_cast<Control*>(find());
                return control && control->window() == controller.window().get() &&
                       !control->isHiddenOrHasHiddenAncestor() && control->visibleRect().height() > 4;
            },
            10);
        return control && control->window() == controller.window().get() ? control : nullptr;
    }
    // Clicks the sidebar's tab of that label.
    bool clickSidebarTab(QXWindowController& controller, const std::string& label) {
        auto& manager = dynamic_cast<QXInspectorManager&>(controller.inspectorManager());
        int64_t segment = -1;
        gtk->runUntil(
            [&] {
                auto* bar = manager.tabBar();
                for (int64_t i = 0; bar && i < bar->segmentCount(); ++i)
                    if (bar->labelForSegment(i) == label)
                        segment = i;
                return segment >= 0 && bar->window() == controller.window().get() && !bar->isHiddenOrHasHiddenAncestor();
            },
            5);
        auto* bar = manager.tabBar();
        if (segment < 0 || !bar)
            return false;
        const double width = bar->bounds().width() / double(bar->segmentCount());
        return clickInView(*bar, {bar->bounds().minX() + width * (double(segment) + 0.5), bar->bounds().midY()});
    }
    // Clicks the middle of a branch's title on the map.
    bool clickBranch(QXWindowController& controller, QXBranchNode* branch) {
        auto* context = controller.layoutContext();
        context->performLayoutIfNeeded();
        auto* cell = context->branchCellForNode(branch);
        auto* view = dynamic_cast<View*>(context->view());
        if (!cell || !view)
            return false;
        const Rect r = context->convertRectFromCell(cell->bounds(), cell);
        return clickInView(*view, {r.midX(), r.midY()});
    }
    // Clicks a point of the map where the node is hit, the one nearest the middle of where it is hit.
    bool clickNode(QXWindowController& controller, QXNode* node) {
        auto* context = controller.layoutContext();
        auto* view = context ? dynamic_cast<View*>(context->view()) : nullptr;
        if (!view)
            return false;
        context->performLayoutIfNeeded();
        const Rect shown = view->visibleRect();
        std::vector<Point> hits;
        for (double y = shown.minY() + 2; y < shown.maxY() - 2; y += 3)
            for (double x = shown.minX() + 2; x < shown.maxX() - 2; x += 3)
                if (context->nodeAtPoint({x, y}) == node)
                    hits.push_back({x, y});
        if (hits.empty())
            return false;
        return clickInView(*view, hits[hits.size() / 2]);
    }
    // Clicks two cells of the chooser that the selection does not show, one after the other: each is marked alone
    // once the selection shows its attributes; Ctrl+Z twice gives the mark back to the first, then as it was.
    void pickTwiceAndUndo(QXWindowController& controller, QXCollectionInspector& chooser,
                          const std::function<QXStyleNode*()>& style) {
        auto* grid = dynamic_cast<Matrix*>(chooser.document().get());
        ASSERT_TRUE(grid);
        ASSERT_TRUE(gtk->runUntil(
            [&] { return grid->window() == controller.window().get() && !grid->isHiddenOrHasHiddenAncestor(); }, 5))
            << chooser.titleInspector() << " is not shown";
        auto marked = [&] {
            std::vector<int64_t> tags;
            for (const auto& cell : grid->cells())
                if (cell->state() == ControlStateValue::On)
                    tags.push_back(cell->tag());
            return tags;
        };
        // Two cells of the page shown whose attributes differ from what the selection shows now.
        const int64_t columns = grid->numberOfColumns();
        std::vector<std::pair<std::shared_ptr<Cell>, Point>> picks;
        for (size_t i = 0; i < grid->cells().size() && picks.size() < 2; ++i) {
            const auto& cell = grid->cells()[i];
            const Rect frame = grid->cellFrameAtRowColumn(int64_t(i) / columns, int64_t(i) % columns);
            if (cell->image() && cell->representedObject().isDictionary() &&
                !QXCollectionInspector::styleShowsAttributes(*style(), cell->representedObject().dictionaryValue()) &&
                grid->visibleRect().contains({frame.midX(), frame.midY()}))
                picks.push_back({cell, {frame.midX(), frame.midY()}});
        }
        ASSERT_EQ(picks.size(), 2u) << "no two other cells on the chooser's page";
        const auto before = marked();
        for (const auto& [cell, at] : picks) {
            ASSERT_TRUE(clickInView(*grid, at));
            EXPECT_TRUE(gtk->runUntil(
                [&, cell = cell] {
                    return QXCollectionInspector::styleShowsAttributes(*style(), cell->representedObject().dictionaryValue());
                },
                5))
                << "the clicked cell did not reach the selection";
            EXPECT_TRUE(gtk->runUntil([&, cell = cell] { return marked() == std::vector<int64_t>{cell->tag()}; }, uitest::hangBound))
                << "cell " << cell->tag() << " is not marked alone: " << marked().size() << " marked";
        }
        ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
        EXPECT_TRUE(gtk->runUntil([&] { return marked() == std::vector<int64_t>{picks[0].first->tag()}; }, uitest::hangBound))
            << "after Ctrl+Z the first cell is not marked alone";
        ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
        EXPECT_TRUE(gtk->runUntil([&] { return marked() == before; }, uitest::hangBound)) << "after Ctrl+Z the marks are not as before";
    }
    // Clicks into a text field and waits for its editor.
    bool clickIntoField(TextField& field) {
        return clickInView(field, {field.bounds().midX(), field.bounds().midY()}) &&
               gtk->runUntil([&] { return field.currentEditor() != nullptr; }, uitest::hangBound);
    }
};

} // namespace

// The Document tab's "Modified" shows the date of the last save: an author typed into the tab and Ctrl+S bring
// the saved file's date there at once.
TEST_F(SidebarGtkTest, TheDocumentTabShowsTheDateOfTheSaveJustMade) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(showInspectorSegment(*controller, 2));
    auto map = dynamic_cast<QXInspectorManager&>(controller->inspectorManager()).inspectorOfClass<QXMindMapInspector>();
    ASSERT_TRUE(map);
    auto modified = shownControl<TextField>(*controller, [&] { return map->controlForKey("documentLastModified").get(); });
    auto author = shownControl<TextField>(*controller, [&] { return map->controlForKey("documentAuthor").get(); });
    ASSERT_TRUE(modified && author) << "the Document tab does not show its fields";
    const std::string before = modified->stringValue();
    // The example was last saved on another day than today.
    ASSERT_NE(before.find("2026"), std::string::npos) << before;

    ASSERT_TRUE(clickIntoField(*author)) << "the field is not edited";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+a"));
    ASSERT_TRUE(testsupport::xdotool("type --delay 40 Ada"));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers Return"));
    auto* document = controller->qxDocument();
    ASSERT_TRUE(gtk->runUntil([&] { return controller->documentNode()->userName() == "Ada"; }, uitest::hangBound))
        << "the typed author did not reach the document";
    const std::string path = document->fileURL();
    const auto stamp = std::filesystem::last_write_time(path);
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+s"));
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::last_write_time(path) != stamp; }, uitest::hangBound)) << "not saved";

    // The saved file's date, as the tab writes it ("Dec 5, 2026 ..."): the day and the year.
    const auto saved = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path));
    const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(saved)};
    const std::string day = " " + std::to_string(unsigned(today.day())) + ", " + std::to_string(int(today.year()));
    EXPECT_TRUE(gtk->runUntil(
        [&] { return modified->stringValue() != before && modified->stringValue().find(day) != std::string::npos; },
        5))
        << "\"Modified\" still shows " << modified->stringValue() << " after the save (before: " << before << ")";
    EXPECT_EQ(author->stringValue(), "Ada");
    EXPECT_FALSE(document->isDocumentEdited());
}

// The Filter tab's "Name" shows the chosen filter's name: the name a new filter takes from its typed condition,
// and the name typed into the field itself, which the filter pop-up shows as well.
TEST_F(SidebarGtkTest, TheFilterNameFieldShowsTheFiltersName) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    ASSERT_TRUE(showInspectorSegment(*controller, 2));
    ASSERT_TRUE(clickSidebarTab(*controller, "Filter"));
    auto filters = dynamic_cast<QXInspectorManager&>(controller->inspectorManager()).inspectorOfClass<QXFilterInspector>();
    ASSERT_TRUE(filters);
    auto popUp = shownControl<PopUpButton>(*controller, [&] { return filters->filterPopUp(); });
    ASSERT_TRUE(popUp) << "the Filter tab is not shown";
    {
        // The pop-up's list runs its own loop: a timer clicks the entry once it is shown.
        windowtest::MenuEntryClick entry(*gtk, *window, "New Filter");
        ASSERT_TRUE(clickInView(*popUp, {popUp->bounds().midX(), popUp->bounds().midY()}));
        ASSERT_TRUE(gtk->runUntil([&] { return entry.clicked() && filters->selectedFilter() && filters->rows().size() == 1; }, uitest::hangBound))
            << "no new filter";
    }
    auto value = shownControl<TextField>(*controller, [&] { return filters->rows().empty() ? nullptr : filters->rows()[0]->valueControl(); });
    auto name = shownControl<TextField>(*controller, [&] { return filters->sections().controlForKey("filterName").get(); });
    ASSERT_TRUE(value && name) << "the condition editor is not shown";
    EXPECT_EQ(name->stringValue(), "");

    // A condition typed into the new, unnamed filter names it: the field and the pop-up show the name.
    ASSERT_TRUE(clickIntoField(*value));
    ASSERT_TRUE(testsupport::xdotool("type --delay 60 Wel"));
    EXPECT_TRUE(gtk->runUntil([&] { return filters->selectedFilter()->name() == std::optional<std::string>("Wel"); }, uitest::hangBound));
    EXPECT_TRUE(gtk->runUntil([&] { return name->stringValue() == "Wel" && popUp->titleOfSelectedItem() == "Wel"; }, uitest::hangBound))
        << "the Name field shows \"" << name->stringValue() << "\", the pop-up \"" << popUp->titleOfSelectedItem()
        << "\"";

    // A name typed into the field names the filter; the condition keeps its text.
    ASSERT_TRUE(clickIntoField(*name));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+a"));
    ASSERT_TRUE(testsupport::xdotool("type --delay 40 Mine"));
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers Return"));
    EXPECT_TRUE(gtk->runUntil([&] { return filters->selectedFilter()->name() == std::optional<std::string>("Mine"); }, uitest::hangBound));
    EXPECT_TRUE(gtk->runUntil([&] { return popUp->titleOfSelectedItem() == "Mine"; }, uitest::hangBound));
    EXPECT_EQ(name->stringValue(), "Mine");
    EXPECT_EQ(value->stringValue(), "Wel");
}

// The Format tab shows the values of the selection: the shape chooser marks the branch's shape, and the
// connection's dash and arrow pop-ups show its dash and arrow heads; a shape chosen there is marked in its turn.
TEST_F(SidebarGtkTest, TheFormatTabShowsTheSelectionsShapeDashAndArrows) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "tests/data/model/welcome.zvd");
    ASSERT_TRUE(controller);
    auto* document = controller->documentNode();
    std::shared_ptr<QXBranchNode> plan;
    for (const auto& branch : document->rootBranches().front()->branches())
        if (branch->title() == "Plan")
            plan = branch;
    ASSERT_TRUE(plan);
    auto planStyle = [&] { return controller->layoutNode()->styleSheet()->styleForNode(plan.get()); };
    ASSERT_TRUE(clickBranch(*controller, plan.get()));
    ASSERT_TRUE(gtk->runUntil([&] { return controller->selection() && controller->selection()->allBranches().size() == 1; }, uitest::hangBound));
    ASSERT_TRUE(showInspectorSegment(*controller, 1));
    auto* shapes = controller->branchStylesControllerForRoot(false, "Shapes");
    ASSERT_TRUE(shapes);
    auto* grid = dynamic_cast<Matrix*>(shapes->document().get());
    ASSERT_TRUE(grid);
    auto marked = [&] {
        std::vector<int64_t> tags;
        for (const auto& cell : grid->cells())
            if (cell->state() == ControlStateValue::On)
                tags.push_back(cell->tag());
        return tags;
    };
    ASSERT_TRUE(gtk->runUntil([&] { return grid->window() == controller->window().get() && !grid->isHiddenOrHasHiddenAncestor(); }, uitest::hangBound));
    const int64_t shape = planStyle()->branchFrameType();
    EXPECT_TRUE(gtk->runUntil([&] { return marked() == std::vector<int64_t>{shape}; }, uitest::hangBound))
        << "the chooser does not mark shape " << shape << " alone: " << marked().size() << " marked";
    // Another shape of the chooser's page, clicked: the branch takes it and the chooser marks it alone.
    const int64_t columns = grid->numberOfColumns();
    std::optional<std::pair<int64_t, Point>> other;
    for (size_t i = 0; i < grid->cells().size() && !other; ++i) {
        const auto& cell = grid->cells()[i];
        const Rect frame = grid->cellFrameAtRowColumn(int64_t(i) / columns, int64_t(i) % columns);
        if (cell->image() && cell->tag() != shape && grid->visibleRect().contains({frame.midX(), frame.midY()}))
            other = std::pair{cell->tag(), Point{frame.midX(), frame.midY()}};
    }
    ASSERT_TRUE(other) << "no other shape on the chooser's page";
    ASSERT_TRUE(clickInView(*grid, other->second));
    EXPECT_TRUE(gtk->runUntil([&] { return planStyle()->branchFrameType() == other->first; }, uitest::hangBound))
        << "the clicked shape did not reach the branch";
    EXPECT_TRUE(gtk->runUntil([&] { return marked() == std::vector<int64_t>{other->first}; }, uitest::hangBound))
        << "the chooser does not mark the chosen shape " << other->first << " alone";

    std::shared_ptr<QXConnectionNode> connection;
    std::function<void(const std::shared_ptr<QXBranchNode>&)> find = [&](const auto& branch) {
        if (!connection && !branch->connections().empty())
            connection = branch->connections().front();
        for (const auto& child : branch->branches())
            find(child);
    };
    for (const auto& branch : document->rootBranches())
        find(branch);
    ASSERT_TRUE(connection) << "the map has no connection";
    ASSERT_TRUE(clickNode(*controller, connection.get()));
    ASSERT_TRUE(gtk->runUntil([&] { return controller->selection() && !controller->selection()->allBranchConnections().empty(); }, uitest::hangBound))
        << "the click did not select the connection";
    auto connections = dynamic_cast<QXInspectorManager&>(controller->inspectorManager()).inspectorOfClass<QXConnectionInspector>();
    ASSERT_TRUE(connections);
    auto popUpFor = [&](const char* key) {
        return shownControl<PopUpButton>(*controller, [&] { return connections->sections().controlForKey(key).get(); });
    };
    auto connectionStyle = controller->layoutNode()->styleSheet()->styleForNode(connection.get());
    ASSERT_TRUE(connectionStyle);
    const std::pair<const char*, int64_t> expected[] = {
        {"connectionLineDash", connectionStyle->connectionLineDash()},
        {"connectionArrowTypeStart", connectionStyle->connectionArrowTypeStart()},
        {"connectionArrowTypeEnd", connectionStyle->connectionArrowTypeEnd()}};
    for (const auto& [key, value] : expected) {
        auto* popUp = popUpFor(key);
        ASSERT_TRUE(popUp) << key << " is not shown";
        EXPECT_TRUE(gtk->runUntil([&, value = value] { return popUp->selectedTag() == value; }, uitest::hangBound))
            << key << " shows " << popUp->titleOfSelectedItem() << " (tag " << popUp->selectedTag() << "), not " << value;
    }
    // A dash and an end picked from the pop-ups' menus are what the pop-ups show then, and after Ctrl+Z again the
    // connection's own.
    auto window = controller->window();
    const std::pair<const char*, const char*> picks[] = {{"connectionLineDash", "Dotted"}, {"connectionArrowTypeEnd", "Dot"}};
    for (const auto& [key, title] : picks) {
        auto* popUp = popUpFor(key);
        ASSERT_TRUE(popUp);
        windowtest::MenuEntryClick entry(*gtk, *window, title);
        ASSERT_TRUE(clickInView(*popUp, {popUp->bounds().midX(), popUp->bounds().midY()}));
        EXPECT_TRUE(gtk->runUntil([&, title = title] { return entry.clicked() && popUp->titleOfSelectedItem() == title; }, uitest::hangBound))
            << key << " shows " << popUp->titleOfSelectedItem() << " after " << title << " was picked";
    }
    auto fresh = [&] { return controller->layoutNode()->styleSheet()->styleForNode(connection.get()); };
    EXPECT_EQ(fresh()->connectionLineDash(), 2);
    EXPECT_EQ(fresh()->connectionArrowTypeEnd(), 4);
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    ASSERT_TRUE(gtk->runUntil([&] { return fresh()->connectionArrowTypeEnd() != 4; }, uitest::hangBound)) << "Ctrl+Z undid nothing";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+z"));
    ASSERT_TRUE(gtk->runUntil([&] { return fresh()->connectionLineDash() != 2; }, uitest::hangBound)) << "Ctrl+Z undid no dash";
    for (const auto& [key, value] : expected) {
        auto* popUp = popUpFor(key);
        ASSERT_TRUE(popUp);
        EXPECT_TRUE(gtk->runUntil([&, value = value] { return popUp->selectedTag() == value; }, uitest::hangBound))
            << key << " shows " << popUp->titleOfSelectedItem() << " after Ctrl+Z, not " << value;
    }
}

// The shown inspector's toolbar segment, clicked, slides the sidebar out: the relayout ends with the sidebar
// hidden and the document area over the whole width; clicked again, the sidebar is back in its place beside it.
TEST_F(SidebarGtkTest, TheSidebarSlidesOutAndBackToItsPlace) {
    testsupport::TemporaryFolder folder;
    // The user's preference for animated windows, read when the window is made.
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setBoolForKey(true, "QXUIDocumentAnimation");
    struct Restore {
        ~Restore() { UserDefaults::standardUserDefaults().removeObjectForKey("QXUIDocumentAnimation"); }
    } restore;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto& manager = controller->viewsManager();
    ASSERT_TRUE(manager.animationsAllowed());
    ASSERT_TRUE(showInspectorSegment(*controller, 1));
    ASSERT_TRUE(gtk->runUntil([&] { return !manager.isRelayingOut() && manager.isInspectorVisible(); }, uitest::hangBound));
    const Rect root = manager.view()->bounds();
    const double w = QXViewsLayoutManager::SidebarWidth;
    const Rect slice{root.maxX() - w, root.minY(), w, root.height()};
    const Rect rest{root.minX(), root.minY(), root.width() - w, root.height()};
    EXPECT_EQ(manager.sidebar()->frame(), slice);
    EXPECT_EQ(manager.documentArea()->frame(), rest);

    ASSERT_TRUE(clickToolbarItem(*window, "QXInspector_1"));
    ASSERT_TRUE(gtk->runUntil([&] { return controller->inspectorManager().activeInspectorType() == -1; }, uitest::hangBound));
    EXPECT_TRUE(gtk->runUntil([&] { return !manager.isRelayingOut() && manager.sidebar()->isHidden(); }, uitest::hangBound))
        << "the sidebar did not slide out";
    EXPECT_EQ(manager.documentArea()->frame(), root);

    ASSERT_TRUE(clickToolbarItem(*window, "QXInspector_1"));
    EXPECT_TRUE(gtk->runUntil([&] { return !manager.isRelayingOut() && manager.isInspectorVisible(); }, uitest::hangBound))
        << "the sidebar did not come back";
    EXPECT_EQ(manager.sidebar()->frame(), slice);
    EXPECT_EQ(manager.documentArea()->frame(), rest);
    EXPECT_FALSE(manager.sidebar()->isHidden());
}

// The window's own frame clock with each of its frames one eighth of an animation, however long the frames take: a
// loaded machine draws fewer frames in an animation's time, never fewer steps.
namespace {
class EighthsPerFrame {
public:
    explicit EighthsPerFrame(double duration) {
        platform::FrameAnimation::setTickSource([duration](Window& window, std::function<bool(double)> tick) {
            auto* native = window.nativeWindow();
            return native && native->addTickCallback([duration, tick = std::move(tick), frame = 0](double) mutable {
                return tick(duration * frame++ / 8);
            });
        });
    }
    ~EighthsPerFrame() { platform::FrameAnimation::setTickSource({}); }
    EighthsPerFrame(const EighthsPerFrame&) = delete;
    EighthsPerFrame& operator=(const EighthsPerFrame&) = delete;
};
} // namespace

// The toolbar's note button grows the note pane under the map over several painted frames to its height, and
// shrinks it again the same way until it is gone; the map takes the room back.
TEST_F(SidebarGtkTest, TheNotePaneGrowsAndShrinksFromTheToolbar) {
    EighthsPerFrame frames(QXViewsLayoutManager::TextNoteAnimationDuration);
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto& manager = controller->viewsManager();
    ASSERT_TRUE(manager.animationsAllowed()) << "windows animate unless the user turns it off";
    ASSERT_FALSE(manager.isTextNoteVisible());
    auto& pane = *manager.textNotePane();
    const double height = manager.textNoteHeight();
    // The pane's height at each frame the window paints, until the relayout has ended in the state wanted.
    auto heightsUntil = [&](const std::function<bool()>& done) {
        std::vector<double> heights;
        uint64_t frames = gtk->paintedFrames(*window);
        gtk->runUntil(
            [&] {
                if (const uint64_t now = gtk->paintedFrames(*window); now != frames) {
                    frames = now;
                    heights.push_back(pane.isHidden() ? 0.0 : pane.frame().height());
                }
                return !manager.isRelayingOut() && done();
            },
            10);
        return heights;
    };
    auto between = [&](const std::vector<double>& heights) {
        return std::count_if(heights.begin(), heights.end(), [&](double h) { return h > 0.5 && h < height - 0.5; });
    };
    const Rect area = manager.documentArea()->bounds();

    ASSERT_TRUE(clickToolbarItem(*window, "QXTextEditor"));
    auto growing = heightsUntil([&] { return manager.isTextNoteVisible() && pane.frame().height() == height; });
    ASSERT_TRUE(manager.isTextNoteVisible() && pane.frame().height() == height) << "the note pane did not open";
    EXPECT_GE(between(growing), 1) << "no frame showed the pane on its way (" << growing.size() << " frames)";
    EXPECT_TRUE(std::is_sorted(growing.begin(), growing.end())) << "the pane did not only grow";
    EXPECT_TRUE(controller->isTextNoteVisible());

    ASSERT_TRUE(clickToolbarItem(*window, "QXTextEditor"));
    auto shrinking = heightsUntil([&] { return pane.isHidden(); });
    ASSERT_TRUE(pane.isHidden()) << "the note pane did not close";
    EXPECT_GE(between(shrinking), 1) << "no frame showed the pane on its way out (" << shrinking.size() << " frames)";
    EXPECT_TRUE(std::is_sorted(shrinking.rbegin(), shrinking.rend())) << "the pane did not only shrink";
    EXPECT_FALSE(manager.isTextNoteVisible());
    EXPECT_EQ(manager.documentArea()->bounds(), area);
}

// The note pane opened from the toolbar or with Ctrl+Alt+T takes the keyboard once it has grown: what is typed
// next is in the note. Closed again, it gives the keyboard back to the map. With the window's animations off
// the pane opens at once and the keyboard stays in the map.
TEST_F(SidebarGtkTest, TheOpenedNotePaneTakesTheKeyboard) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    auto& manager = controller->viewsManager();
    auto root = controller->documentNode()->rootBranches().front();
    ASSERT_TRUE(clickBranch(*controller, root.get()));
    ASSERT_TRUE(gtk->runUntil([&] { return controller->selectedBranch() == root.get(); }, uitest::hangBound));
    auto map = [&]() -> Responder* {
        auto view = controller->documentView();
        auto* scroll = dynamic_cast<ScrollView*>(view.get());
        return scroll && scroll->documentView() ? scroll->documentView() : view.get();
    };
    auto* text = controller->textNoteEditor().textView();
    ASSERT_TRUE(text);
    struct Case {
        const char* how;
        std::function<bool()> toggle;
        bool animated;
        const char* typed;
    };
    const Case cases[] = {
        {"the toolbar's Note button", [&] { return clickToolbarItem(*window, "QXTextEditor"); }, true,
         "From the toolbar"},
        {"Ctrl+Alt+T", [&] { return testsupport::xdotool("key --clearmodifiers ctrl+alt+t"); }, true, "From the keys"},
        {"the toolbar without animations", [&] { return clickToolbarItem(*window, "QXTextEditor"); }, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        manager.setAnimationsAllowed(c.animated);
        ASSERT_EQ(window->firstResponder(), map()) << "the map does not have the keyboard";
        ASSERT_TRUE(c.toggle());
        ASSERT_TRUE(gtk->runUntil([&] { return !manager.isRelayingOut() && manager.isTextNoteVisible(); }, uitest::hangBound))
            << "the note pane did not open";
        if (!c.animated) {
            EXPECT_EQ(window->firstResponder(), map()) << "the pane opened at once took the keyboard";
        } else {
            EXPECT_EQ(window->firstResponder(), static_cast<Responder*>(text)) << "the note has not the keyboard";
            const std::string before = text->string();
            ASSERT_TRUE(testsupport::xdotool(std::string("type --delay 40 '") + c.typed + "'"));
            EXPECT_TRUE(gtk->runUntil([&] { return text->string().find(c.typed) != std::string::npos; }, uitest::hangBound))
                << "the note shows \"" << text->string() << "\" (before: \"" << before << "\")";
        }
        ASSERT_TRUE(c.toggle());
        ASSERT_TRUE(gtk->runUntil([&] { return !manager.isRelayingOut() && !manager.isTextNoteVisible(); }, uitest::hangBound))
            << "the note pane did not close";
        EXPECT_EQ(window->firstResponder(), map()) << "the keyboard is not back in the map";
    }
    manager.setAnimationsAllowed(true);
}

// The Format tab's connection-style chooser marks the style the selected connection shows.
TEST_F(SidebarGtkTest, TheConnectionStyleChooserMarksTheSelectionsStyle) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "tests/data/model/welcome.zvd");
    ASSERT_TRUE(controller);
    auto* document = controller->documentNode();
    // A connection of the map, clicked, on the Format tab.
    std::shared_ptr<QXConnectionNode> connection;
    std::function<void(const std::shared_ptr<QXBranchNode>&)> find = [&](const auto& branch) {
        if (!connection && !branch->connections().empty())
            connection = branch->connections().front();
        for (const auto& child : branch->branches())
            find(child);
    };
    for (const auto& branch : document->rootBranches())
        find(branch);
    ASSERT_TRUE(connection) << "the map has no connection";
    ASSERT_TRUE(clickNode(*controller, connection.get()));
    ASSERT_TRUE(gtk->runUntil(
        [&] { return controller->selection() && !controller->selection()->allBranchConnections().empty(); }, 5))
        << "the click did not select the connection";
    ASSERT_TRUE(showInspectorSegment(*controller, 1));
    auto* connections = controller->connectionStylesController();
    ASSERT_TRUE(connections);
    pickTwiceAndUndo(*controller, *connections,
                     [&] { return document->styleSheet()->styleForNode(connection.get()).get(); });
}

// The Format tab's task-shape chooser of the Gantt layout marks the shape the selected standard task shows.
TEST_F(SidebarGtkTest, TheTaskShapeChooserMarksTheSelectionsShape) {
    testsupport::TemporaryFolder folder;
    auto* controller = open(folder, "examples/project.zvd");
    ASSERT_TRUE(controller);
    // A standard task of the Gantt layout (Ctrl+Alt+8), clicked in the task table.
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+alt+8"));
    QXOutlineMapView* table = nullptr;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            table = controller->documentLayout() == QXLayoutGantt ? controller->activeOutlineView() : nullptr;
            return table && table->window() && table->numberOfRows() > 3;
        },
        10));
    // The first task of the kind whose row shows, and a click on its title.
    auto shownTask =
        [&](const std::function<bool(const QXTaskNode&)>& kind) -> std::pair<int64_t, std::shared_ptr<QXTaskNode>> {
        for (int64_t r = 0; r < table->numberOfRows(); ++r)
            if (auto stored = std::dynamic_pointer_cast<QXTaskNode>(table->branchAtRow(r)->storedTask());
                stored && kind(*stored) && table->visibleRect().contains(table->rectOfRow(r).origin))
                return {r, stored};
        return {-1, nullptr};
    };
    auto clickRow = [&](int64_t row) {
        const Rect cell = table->frameOfCellAtColumnRow(table->columnWithIdentifier(QXOutlineColumnTitle), row);
        return clickInView(*table, {cell.midX(), cell.midY()}) &&
               gtk->runUntil([&] { return table->selectedRow() == row; }, uitest::hangBound);
    };
    const auto [row, task] = shownTask([](const QXTaskNode& t) { return t.isStandard(); });
    ASSERT_GE(row, 0) << "no standard task shown";
    ASSERT_TRUE(clickRow(row));
    ASSERT_TRUE(showInspectorSegment(*controller, 1));
    auto* shapes = controller->taskShapesControllerForSum(false, "Shapes");
    ASSERT_TRUE(shapes);
    pickTwiceAndUndo(*controller, *shapes,
                     [&, task = task] { return controller->layoutContext()->styleForNode(task.get()).get(); });

    // A summary task clicked next: the tab shows the summary shapes in place of the standard ones.
    const int64_t summary = shownTask([](const QXTaskNode& t) { return t.isSummary(); }).first;
    ASSERT_GE(summary, 0) << "no summary task shown";
    ASSERT_TRUE(clickRow(summary));
    auto* summaries = controller->taskShapesControllerForSum(true, "Shapes");
    ASSERT_TRUE(summaries);
    auto shown = [&](QXCollectionInspector& chooser) {
        auto* grid = chooser.document().get();
        return grid && grid->window() == controller->window().get() && !grid->isHiddenOrHasHiddenAncestor();
    };
    EXPECT_TRUE(gtk->runUntil([&] { return shown(*summaries) && !shown(*shapes); }, uitest::hangBound))
        << "the tab does not show the summary shapes alone";
}

#endif
