// Runs on a real X display (run-under-xvfb.sh with GFILTER=BibliographyGtkTest.*): the source manager as a
// sheet on a document window, driven by real clicks.
#ifdef PLEXMORA_HAS_GTK

#include "bibliography/BibliographyTestSupport.h"
#include "support/TestSupport.h"

#include "bibliography/QXBibliographyManager.h"
#include "platform/UITestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "utilities/QXTableView.h"

#include <cstdio>
#include <cstdlib>

using namespace bibliographytest;

namespace {

// Runs the bibliography fixture over a live GTK backend. A skip in SetUp leaves gtk null, and
// TearDown relies on that to know whether there is a backend to take down.
struct BibliographyGtkTest : DocumentFixture {
    void SetUp() override {
        if (!std::getenv("PLEXMORA_UI_DISPLAY_TEST"))
            GTEST_SKIP() << "runs under run-under-xvfb.sh";
        auto backend = platform::GtkBackend::make();
        if (!backend)
            GTEST_SKIP() << "no display";
        // The raw pointer is taken before ownership moves to the application, so it can be used
        // only until TearDown sets the backend to null.
        gtk = backend.get();
        platform::Application::shared().setBackend(std::move(backend));
        // The document is opened only after the backend is in place and neither skip applies, so a
        // skipped run opens none.
        DocumentFixture::SetUp();
    }
    void TearDown() override {
        uitest::closeAllWindows();
        if (gtk)
            platform::Application::shared().setBackend(nullptr);
    }
    // Sends a real pointer click through xdotool. Window coordinates are turned into screen
    // coordinates and cut to whole pixels. A failed ASSERT here leaves only this helper, so the
    // test goes on and fails at its next check.
    void clickAt(platform::Window& window, platform::Point point, int count = 1) {
        auto at = gtk->screenPointOfWindowPoint(window, point);
        ASSERT_TRUE(at);
        char arguments[128];
        std::snprintf(arguments, sizeof arguments, "mousemove --sync %d %d click --repeat %d --delay 80 1", int(at->x),
                      int(at->y), count);
        ASSERT_TRUE(testsupport::xdotool(arguments));
    }
    platform::GtkBackend* gtk = nullptr;
};

} // namespace

// Follows one sheet session from a parent window on screen, through a click on the source list, to
// the release of the document.
TEST_F(BibliographyGtkTest, TheSourceManagerSheetAnswersRealClicks) {
    auto book = addBook("Whale", "Herman Melville");
    auto documentWindow = std::make_shared<platform::Window>(platform::Rect{100, 100, 800, 600}, platform::Window::Titled);
    documentWindow->setTitle("Document");
    documentWindow->makeKeyAndOrderFront();
    auto manager = QXBibliographyManager::sourceManager();
    manager->beginSheetForDocument(document, *documentWindow);
    auto sheet = manager->window();
    ASSERT_TRUE(uitest::waitUntilShown(*gtk, *sheet));

    // Select the source with a click: its attributes appear in the outline.
    auto& table = manager->sourcesTable();
    // Converting to the null view gives window coordinates, which is what clickAt expects. The
    // middle of the row keeps clear of its borders.
    platform::Rect row = table.convertRectToView(table.rectOfRow(0), nullptr);
    clickAt(*sheet, {row.midX(), row.midY()});
    auto& outline = manager->propertiesOutline();
    // The click arrives through the event loop, so the outline is polled for up to 5 seconds. The
    // ten rows are the group title, a book's eight attributes and the advanced group.
    ASSERT_TRUE(gtk->runUntil([&] { return outline.numberOfRows() == 10; }, 5));

    // Row 2 is the title, after the group and the author. If the item is missing, the empty string
    // makes the comparison fail instead of the test dereferencing null.
    EXPECT_EQ(outline.itemAtRow(2) ? manager->objectValueForTableColumnByItem(
                                         outline, *outline.tableColumnWithIdentifier("value"), outline.itemAtRow(2))
                                         .stringValue()
                                   : std::string(),
              "Whale");

    // Ending the sheet lets the document go.
    manager->done();
    EXPECT_TRUE(gtk->runUntil([&] { return manager->documentNode() == nullptr; }, 5));
}

#endif
