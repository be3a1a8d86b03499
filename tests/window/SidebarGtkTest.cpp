// The sidebar of a real document window on a virtual X display under a window manager (run by run-under-xvfb.sh
// with PLEXMORA_WM=openbox), reached with real clicks and keys: the Document tab after a save, the Filter tab's
// name, the Format tab's choosers showing the selection's values.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXInspectorManager.h"
#include "inspectors/QXMindMapInspector.h"
#include "model/QXDocumentNode.h"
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
    std::shared_ptr<Control> shownControl(QXWindowController& controller,
                                          const std::function<std::shared_ptr<platform::Control>()>& find) {
        std::shared_ptr<Control> control;
        gtk->runUntil(
            [&] {
                control = std::dynamic_pointer_cast<Control>(find());
                return control && control->window() == controller.window().get() &&
                       !control->isHiddenOrHasHiddenAncestor() && control->visibleRect().height() > 4;
            },
            10);
        return control && control->window() == controller.window().get() ? control : nullptr;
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
    auto modified = shownControl<TextField>(*controller, [&] { return map->controlForKey("documentLastModified"); });
    auto author = shownControl<TextField>(*controller, [&] { return map->controlForKey("documentAuthor"); });
    ASSERT_TRUE(modified && author) << "the Document tab does not show its fields";
    const std::string before = modified->stringValue();
    // The example was last saved on another day than today.
    ASSERT_NE(before.find("2026"), std::string::npos) << before;

    ASSERT_TRUE(clickInView(*author, {author->bounds().midX(), author->bounds().midY()}));
    ASSERT_TRUE(gtk->runUntil([&] { return author->currentEditor() != nullptr; }, 5)) << "the field is not edited";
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

#endif
