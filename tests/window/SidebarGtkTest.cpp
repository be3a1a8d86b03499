// The sidebar of a real document window on a virtual X display under a window manager (run by run-under-xvfb.sh
// with PLEXMORA_WM=openbox), reached with real clicks and keys: the Document tab after a save, the Filter tab's
// name, the Format tab's choosers showing the selection's values.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXFilterInspector.h"
#include "inspectors/QXFilterNodeView.h"
#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXInspectorSegmented.h"
#include "inspectors/QXMindMapInspector.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/gtk/GtkBackend.h"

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
    // Shows the inspector type of the toolbar segment and waits for it.
    bool showInspectorSegment(QXWindowController& controller, int64_t segment) {
        return clickToolbarItem(*controller.window(), "QXInspector_" + std::to_string(segment)) &&
               gtk->runUntil(
                   [&] {
                       return controller.inspectorManager().activeInspectorType() ==
                              QXWindowController::typeForSegment(segment);
                   },
                   5);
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
    // Clicks into a text field and waits for its editor.
    bool clickIntoField(TextField& field) {
        return clickInView(field, {field.bounds().midX(), field.bounds().midY()}) &&
               gtk->runUntil([&] { return field.currentEditor() != nullptr; }, 5);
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
    ASSERT_TRUE(windowtest::xdotool("key --clearmodifiers ctrl+a"));
    ASSERT_TRUE(windowtest::xdotool("type --delay 40 Ada"));
    ASSERT_TRUE(windowtest::xdotool("key --clearmodifiers Return"));
    auto* document = controller->qxDocument();
    ASSERT_TRUE(gtk->runUntil([&] { return controller->documentNode()->userName() == "Ada"; }, 5))
        << "the typed author did not reach the document";
    const std::string path = document->fileURL();
    const auto stamp = std::filesystem::last_write_time(path);
    ASSERT_TRUE(windowtest::xdotool("key --clearmodifiers ctrl+s"));
    ASSERT_TRUE(gtk->runUntil([&] { return std::filesystem::last_write_time(path) != stamp; }, 10)) << "not saved";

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
        ASSERT_TRUE(gtk->runUntil([&] { return entry.clicked() && filters->selectedFilter() && filters->rows().size() == 1; }, 30))
            << "no new filter";
    }
    auto value = shownControl<TextField>(*controller, [&] { return filters->rows().empty() ? nullptr : filters->rows()[0]->valueControl(); });
    auto name = shownControl<TextField>(*controller, [&] { return filters->sections().controlForKey("filterName").get(); });
    ASSERT_TRUE(value && name) << "the condition editor is not shown";
    EXPECT_EQ(name->stringValue(), "");

    // A condition typed into the new, unnamed filter names it: the field and the pop-up show the name.
    ASSERT_TRUE(clickIntoField(*value));
    ASSERT_TRUE(windowtest::xdotool("type --delay 60 Wel"));
    EXPECT_TRUE(gtk->runUntil([&] { return filters->selectedFilter()->name() == std::optional<std::string>("Wel"); }, 5));
    EXPECT_TRUE(gtk->runUntil([&] { return name->stringValue() == "Wel" && popUp->titleOfSelectedItem() == "Wel"; }, 5))
        << "the Name field shows \"" << name->stringValue() << "\", the pop-up \"" << popUp->titleOfSelectedItem()
        << "\"";

    // A name typed into the field names the filter; the condition keeps its text.
    ASSERT_TRUE(clickIntoField(*name));
    ASSERT_TRUE(windowtest::xdotool("key --clearmodifiers ctrl+a"));
    ASSERT_TRUE(windowtest::xdotool("type --delay 40 Mine"));
    ASSERT_TRUE(windowtest::xdotool("key --clearmodifiers Return"));
    EXPECT_TRUE(gtk->runUntil([&] { return filters->selectedFilter()->name() == std::optional<std::string>("Mine"); }, 5));
    EXPECT_TRUE(gtk->runUntil([&] { return popUp->titleOfSelectedItem() == "Mine"; }, 5));
    EXPECT_EQ(name->stringValue(), "Mine");
    EXPECT_EQ(value->stringValue(), "Wel");
}

#endif
