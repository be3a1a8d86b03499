// The bibliography's Sources sheet and New Source window in a real document window under a window manager (run by
// run-under-xvfb.sh with PLEXMORA_WM=openbox), reached from the menu bar and driven with the pointer and the keys: a
// source typed into the New Source window and added is listed and saved; Cancel and Escape add nothing.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "model/QXBibliographySourceNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"
#include "utilities/QXTableView.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class BibliographyGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    void SetUp() override {
        DocumentWindowGtkTest::SetUp();
        if (IsSkipped())
            return;
        controller = open(folder.path().string(), "examples/welcome.zvd");
        ASSERT_TRUE(controller);
        window = controller->window();
    }

    // Map > Bibliography Sources... from the menu bar (offered once the map has a source); the Sources sheet once
    // shown over the window.
    Window* openSources() {
        if (!choose(*window, {"Map", "Bibliography Sources..."}))
            return nullptr;
        Window* sheet = nullptr;
        gtk->runUntil(
            [&] {
                sheet = window->attachedSheet();
                return sheet && sheet->title() == localizedString("Sources");
            },
            10);
        return sheet && windowtest::waitUntilShown(*gtk, *sheet) ? sheet : nullptr;
    }
    // Map > Bibliography... from the menu bar: the New Source sheet, where a book's title is typed and Add clicked;
    // whether the sheet closed with the keys back in the map.
    ::testing::AssertionResult addFromMapMenu(const std::string& title) {
        if (!choose(*window, {"Map", "Bibliography..."}))
            return ::testing::AssertionFailure() << "no Map > Bibliography... to choose";
        auto steps = typeTitle(title, [this] { return window->attachedSheet(); });
        steps.push_back(clickCreatorButton("Add"));
        windowtest::TimedSteps taken(std::move(steps));
        if (!gtk->runUntil([&] { return taken.done() && !window->attachedSheet(); }, uitest::hangBound))
            return ::testing::AssertionFailure() << "the New Source sheet stopped at: " << taken.pending();
        if (!gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound))
            return ::testing::AssertionFailure() << "the keys are not back in the map after the New Source sheet";
        return ::testing::AssertionSuccess();
    }
    // The descriptions of the sources a window's list shows.
    static std::vector<std::string> listed(Window& window) {
        auto* table = windowtest::shownView<QXTableView>(*window.contentView());
        std::vector<std::string> descriptions;
        for (int64_t row = 0; table && row < table->numberOfRows(); ++row)
            descriptions.push_back(
                table->dataSource()
                    ->objectValueForTableColumn(*table, *table->tableColumnWithIdentifier("description"), row)
                    .stringValue());
        return descriptions;
    }

    // Steps in the New Source window (the modal window, unless `shown` finds it elsewhere): it shows where the window
    // manager placed it, with the keys; Book is clicked in its list of types, its Title value double-clicked and
    // `title` typed there.
    std::vector<windowtest::TimedSteps::Step> typeTitle(
        const std::string& title, std::function<Window*()> shown = [] { return Application::shared().modalWindow(); }) {
        auto settled = std::make_shared<windowtest::SettledPoint>();
        return {
            {"the New Source window shows with the keys",
             [this, settled, shown] {
                 creator = shown();
                 if (!creator || creator->title() != localizedString("New Source") ||
                     gtk->paintedFrames(*creator) == 0 || !gtk->standsWherePlaced(*creator) ||
                     !gtk->hasInputFocus(*creator) || !(*settled)(gtk->screenPointOfWindowPoint(*creator, {0, 0})))
                     return false;
                 placement = windowtest::standsCentredOver(*gtk, *creator, *window);
                 types = windowtest::shownView<QXTableView>(*creator->contentView());
                 attributes = windowtest::shownView<OutlineView>(*creator->contentView());
                 return types && attributes;
             }},
            {"Book clicked",
             [this] {
                 const Rect row = types->convertRectToView(types->rectOfRow(0), nullptr);
                 auto at = gtk->screenPointOfWindowPoint(*creator, {row.midX(), row.midY()});
                 return at && clickOnScreen(*at);
             }},
            {"Book's attributes shown", [this] { return types->selectedRow() == 0 && titleRow() >= 0; }},
            {"Title's value double-clicked",
             [this] {
                 const Rect cell = attributes->convertRectToView(
                     attributes->frameOfCellAtColumnRow(attributes->columnWithIdentifier("value"), titleRow()),
                     nullptr);
                 auto at = gtk->screenPointOfWindowPoint(*creator, {cell.midX(), cell.midY()});
                 return at && testsupport::xdotool("mousemove --sync " + std::to_string(int(at->x)) + " " +
                                                   std::to_string(int(at->y)) + " click --repeat 2 --delay 80 1");
             }},
            {"Title being edited",
             [this] {
                 auto* field = attributes->editingField();
                 return field && attributes->editedRow() == titleRow() && field->currentEditor() &&
                        gtk->hasInputFocus(*creator);
             }},
            {"the title typed", [title] { return testsupport::xdotool("type --delay 40 '" + title + "'"); }},
            {"the typed title shown",
             [this, title] {
                 auto* field = attributes->editingField();
                 return field && field->stringValue() == title;
             }},
        };
    }
    // The row of the Title attribute in the New Source window's attributes; -1 when not shown.
    int64_t titleRow() const { return rowShowing(*attributes, "key", localizedString("title", "BBST_Localizable")); }
    // The row of an attribute outline whose column of that identifier shows the text; -1 when none does.
    static int64_t rowShowing(OutlineView& outline, const std::string& column, const std::string& text) {
        auto* shown = outline.tableColumnWithIdentifier(column);
        for (int64_t row = 0; shown && row < outline.numberOfRows(); ++row)
            if (outline.outlineDataSource()
                    ->objectValueForTableColumnByItem(outline, *shown, outline.itemAtRow(row))
                    .stringValue() == text)
                return row;
        return -1;
    }
    // A step that clicks the New Source window's button of that title.
    windowtest::TimedSteps::Step clickCreatorButton(const std::string& title) {
        return {title + " clicked", [this, title] {
                    auto* button = windowtest::shownButton(*creator, localizedString(title));
                    auto at = button ? windowtest::screenPointOfView(*gtk, *button) : std::nullopt;
                    return at && clickOnScreen(*at);
                }};
    }
    // Clicks New Source... in the Sources sheet and takes the steps while the New Source window runs; whether they
    // were all taken and the window has closed.
    ::testing::AssertionResult runNewSource(Window& sheet, std::vector<windowtest::TimedSteps::Step> steps) {
        creator = nullptr;
        placement = ::testing::AssertionFailure() << "the New Source window was not placed";
        windowtest::TimedSteps taken(std::move(steps));
        auto* newSource = windowtest::shownButton(sheet, localizedString("New Source…"));
        if (!newSource || !clickView(*newSource))
            return ::testing::AssertionFailure() << "no New Source… button to click in the Sources sheet";
        if (!gtk->runUntil([&] { return taken.done() && !Application::shared().modalWindow(); }, uitest::hangBound))
            return ::testing::AssertionFailure() << "the New Source window stopped at: " << taken.pending();
        return ::testing::AssertionSuccess();
    }

    testsupport::TemporaryFolder folder;
    QXWindowController* controller = nullptr;
    std::shared_ptr<Window> window;
    Window* creator = nullptr;
    QXTableView* types = nullptr;
    OutlineView* attributes = nullptr;
    ::testing::AssertionResult placement = ::testing::AssertionFailure() << "the New Source window was not placed";
};

} // namespace

// A first source added from Map > Bibliography..., Map > Bibliography Sources... opens the Sources sheet over the
// window; its New Source… opens the New Source window centred over the document window, where a book's title is
// typed and Add clicked: the sheet lists the source and shows its attributes when clicked, Done gives the keys back
// to the map, and Ctrl+S saves both sources in the map's file.
TEST_F(BibliographyGtkTest, ASourceAddedInTheNewSourceWindowIsListedAndSaved) {
    ASSERT_TRUE(addFromMapMenu("Harbour Almanac"));
    Window* sheet = openSources();
    ASSERT_TRUE(sheet) << "Map > Bibliography Sources... opened no Sources sheet";
    EXPECT_TRUE(gtk->isTransientFor(*sheet, *window)) << "the Sources sheet is not transient for the document window";
    ASSERT_EQ(listed(*sheet).size(), 1u);

    const std::string title = "Orchard Ledger";
    auto steps = typeTitle(title);
    steps.push_back(clickCreatorButton("Add"));
    ASSERT_TRUE(runNewSource(*sheet, std::move(steps)));
    EXPECT_TRUE(placement);

    auto titles = [](QXDocumentNode& document) {
        std::vector<std::string> found;
        for (const auto& source : document.bibliographySources())
            found.push_back(source->stringValueForAttributeDefaults("title", ""));
        return found;
    };
    const std::vector<std::string> both{"Harbour Almanac", title};
    EXPECT_EQ(titles(*controller->qxDocument()->documentNode()), both);
    ASSERT_TRUE(gtk->runUntil([&] { return listed(*sheet).size() == 2; }, uitest::hangBound))
        << "the Sources sheet lists no new source";
    EXPECT_NE(listed(*sheet).back().find(title), std::string::npos) << listed(*sheet).back();
    EXPECT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(*sheet); }, uitest::hangBound))
        << "the keys are not back in the Sources sheet";

    // The listed source, clicked, shows its attributes beside the list.
    auto* list = windowtest::shownView<QXTableView>(*sheet->contentView());
    auto* shown = windowtest::shownView<OutlineView>(*sheet->contentView());
    ASSERT_TRUE(list && shown);
    const Rect row = list->convertRectToView(list->rectOfRow(1), nullptr);
    auto at = gtk->screenPointOfWindowPoint(*sheet, {row.midX(), row.midY()});
    ASSERT_TRUE(at && clickOnScreen(*at));
    EXPECT_TRUE(gtk->runUntil([&] { return rowShowing(*shown, "value", title) >= 0; }, uitest::hangBound))
        << "the clicked source's attributes do not show its title";

    auto* done = windowtest::shownButton(*sheet, localizedString("Done"));
    ASSERT_TRUE(done);
    ASSERT_TRUE(clickView(*done));
    ASSERT_TRUE(gtk->runUntil([&] { return !window->attachedSheet(); }, uitest::hangBound)) << "Done left the Sources sheet open";
    ASSERT_TRUE(gtk->runUntil([&] { return mapHasTheKeys(*controller); }, uitest::hangBound)) << "the keys are not back in the map";
    ASSERT_TRUE(testsupport::xdotool("key --clearmodifiers ctrl+s"));
    ASSERT_TRUE(gtk->runUntil([&] { return !controller->qxDocument()->isDocumentEdited(); }, uitest::hangBound))
        << "Ctrl+S saved nothing";
    Error error;
    auto saved = QXDocument::withContentsOfFile(controller->qxDocument()->fileURL(), &error);
    ASSERT_TRUE(saved) << error.failureReason;
    EXPECT_EQ(titles(*saved->documentNode()), both) << "the saved map lacks the sources";
}

// A title typed in the New Source window and left with a click on Cancel, or with Escape, adds nothing: the Sources
// sheet gets the keys back and lists only the map's first source.
TEST_F(BibliographyGtkTest, CancelOrEscapeInTheNewSourceWindowAddsNothing) {
    ASSERT_TRUE(addFromMapMenu("Harbour Almanac"));
    Window* sheet = openSources();
    ASSERT_TRUE(sheet) << "Map > Bibliography Sources... opened no Sources sheet";
    const std::vector<std::pair<std::string, windowtest::TimedSteps::Step>> ways{
        {"Cancel", clickCreatorButton("Cancel")},
        {"Escape", {"Escape pressed", [] { return testsupport::xdotool("key Escape"); }}},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        auto steps = typeTitle("Left " + way);
        steps.push_back(leave);
        ASSERT_TRUE(runNewSource(*sheet, std::move(steps)));
        EXPECT_EQ(controller->qxDocument()->documentNode()->bibliographySources().size(), 1u)
            << way << " added a source";
        EXPECT_EQ(listed(*sheet).size(), 1u);
        EXPECT_TRUE(gtk->runUntil([&] { return gtk->hasInputFocus(*sheet); }, uitest::hangBound))
            << "the keys are not back in the Sources sheet";
    }
}

#endif
