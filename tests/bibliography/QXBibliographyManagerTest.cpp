/*
 * Drives the bibliography window in its three roles, as source manager, citations manager and
 * source creator, through its table callbacks, field edits and menu actions. The fixture answers
 * modal sessions at once, so a manager can be opened and then inspected from the test. Search
 * tests give the creator an engine aimed at a loopback server and turn the main run loop until the
 * results have arrived. Where undo is checked, endStep closes the group first, so that one undo
 * takes back one action.
 */
#include "bibliography/BibliographyTestSupport.h"
#include "bibliography/LoopbackHTTPServer.h"

#include "bibliography/QXBibliographyManager.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"
#include "platform/UITestSupport.h"
#include "utilities/QXTableView.h"
#include "views/QXImageTextCell.h"

#include <thread>

using namespace bibliographytest;
using platform::PropertyValue;

namespace {

struct ManagerTest : DocumentFixture {
    void SetUp() override {
        DocumentFixture::SetUp();
        // Ends a modal session straight away with code 1, so beginModalWithDocument returns to the
        // test instead of waiting for a user.
        platform::Application::shared().setModalResponder([](platform::Window&) { return std::optional<int64_t>(1); });
    }
    // The responder belongs to the shared application and would otherwise stay in force for later
    // tests.
    void TearDown() override { platform::Application::shared().setModalResponder(nullptr); }

    std::string cell(QXBibliographyManager& manager, platform::TableView& table, const char* column, int64_t row) {
        PropertyValue value = manager.objectValueForTableColumn(table, *table.tableColumnWithIdentifier(column), row);
        return value.isString() ? value.stringValue() : "<none>";
    }
    // The PNG of the icon a list row shows, empty for none.
    std::string icon(QXBibliographyManager& manager, platform::TableView& table, const char* column, int64_t row) {
        auto& tableColumn = *table.tableColumnWithIdentifier(column);
        // Works on a copy of the column's cell, because willDisplayCell sets the image on the cell
        // it is given and the column's own cell should stay as it is.
        auto cell = tableColumn.dataCell()->copy();
        manager.willDisplayCell(table, *cell, tableColumn, row);
        auto* iconCell = dynamic_cast<QXImageTextCell*>(cell.get());
        return iconCell && iconCell->image() ? iconCell->image()->pngRepresentation().string() : std::string();
    }
    // The image must exist, since the result is used without a null check. Comparing PNG bytes
    // tests the picture, not the object.
    static std::string named(const char* name) { return platform::Image::named(name)->pngRepresentation().string(); }
    std::string outlineCell(QXBibliographyManager& manager, const char* column, int64_t row) {
        auto& outline = manager.propertiesOutline();
        PropertyValue value = manager.objectValueForTableColumnByItem(
            outline, *outline.tableColumnWithIdentifier(column), outline.itemAtRow(row));
        return value.isString() ? value.stringValue() : "<none>";
    }
};

// The page size and the claimed total are independent, so a page of 10 can announce 57. Numbering
// starts again at "Result 0" on each page.
std::string records(size_t count, size_t total) {
    std::string xml = "<bibsearch><property name=\"recordsinsearch\">" + std::to_string(total) + "</property>";
    for (size_t i = 0; i < count; ++i)
        xml += "<record type=\"Book\"><field name=\"title\">Result " + std::to_string(i) + "</field></record>";
    return xml + "</bibsearch>";
}

// Results reach the manager through the main run loop, which the test has to turn itself. Gives up
// after 1000 rounds of at least 5 ms without reporting it, so callers check the outcome
// afterwards.
void runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        platform::RunLoop::main().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

// The constructors do not share an instance, so two windows of the same role can be open side by
// side.
TEST_F(ManagerTest, EachConstructorMakesANewManagerOfItsRole) {
    auto a = QXBibliographyManager::citationsManager();
    auto b = QXBibliographyManager::citationsManager();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->role(), QXBibliographyManager::CitationsManager);
    EXPECT_EQ(QXBibliographyManager::sourceCreator()->role(), QXBibliographyManager::SourceCreator);
    EXPECT_EQ(QXBibliographyManager::keyForType("Book"), "BBST_Book");
    EXPECT_EQ(QXBibliographyManager::keyForLang("ger"), "BBSL_ger");
}

// Starts with an empty document, then edits, undoes and deletes, and checks after each step that
// the outline, the list and the model agree.
TEST_F(ManagerTest, TheSourceManagerShowsAndEditsTheAttributesWithUndo) {
    auto empty = QXBibliographyManager::sourceManager();
    EXPECT_EQ(empty->beginModalWithDocument(document), 1);
    EXPECT_EQ(empty->sourcesTable().numberOfRows(), 0);
    EXPECT_EQ(empty->propertiesOutline().numberOfRows(), 0);
    // Selecting and deleting in an empty list must pass without effect.
    empty->sourcesTable().selectRowIndexes({0}, false);
    empty->deleteItem();

    auto book = addBook("Maps", "Ann Lee");
    // The semicolon separates persons, so this text becomes two authors.
    book->setStringValueForAttributeDefaults("Ann Lee; Bo Ek", "Author", std::string());
    auto manager = QXBibliographyManager::sourceManager();
    manager->beginModalWithDocument(document);
    // Closes the group with the book and its authors, so the undo further down takes back only the
    // edit.
    endStep();
    auto& outline = manager->propertiesOutline();
    // The attributes group is open: its title, the book's eight attributes, then the advanced group.
    ASSERT_EQ(outline.numberOfRows(), 10);
    EXPECT_EQ(outlineCell(*manager, "key", 0), "Attributes");
    EXPECT_EQ(outlineCell(*manager, "value", 0), "<none>");
    EXPECT_EQ(outlineCell(*manager, "key", 1), "Author");
    // The outline joins persons with a bare semicolon, while the description in the source list
    // uses a comma and a space.
    EXPECT_EQ(outlineCell(*manager, "value", 1), "Ann Lee;Bo Ek");
    EXPECT_EQ(outlineCell(*manager, "key", 2), "Title");
    EXPECT_EQ(outlineCell(*manager, "value", 2), "Maps");
    EXPECT_EQ(outlineCell(*manager, "key", 9), "Advanced Attributes");
    // Group rows are headings and cannot be selected. Of an attribute row, the key column cannot
    // be edited.
    EXPECT_FALSE(manager->shouldSelectItem(outline, outline.itemAtRow(0)));
    EXPECT_FALSE(manager->shouldEditTableColumn(outline, *outline.tableColumnWithIdentifier("key"), outline.itemAtRow(1)));
    EXPECT_EQ(cell(*manager, manager->sourcesTable(), "description", 0), "Maps; Ann Lee, Bo Ek");

    // Edit the authors in place, as a double click and Return would.
    outline.editColumnRow(outline.columnWithIdentifier("value"), 1, nullptr, true);
    ASSERT_TRUE(outline.editingField());
    // The blank entry between the two semicolons is dropped, so two persons are stored and not
    // three.
    uitest::type(*manager->window(), "Cy Dee;  ; Ed F Fox");
    ASSERT_TRUE(outline.endEditing());
    EXPECT_EQ(outlineCell(*manager, "value", 1), "Cy Dee;Ed F Fox");
    EXPECT_EQ(cell(*manager, manager->sourcesTable(), "description", 0), "Maps; Cy Dee, Ed F Fox");
    endStep();
    undo->undo();
    EXPECT_EQ(outlineCell(*manager, "value", 1), "Ann Lee;Bo Ek");

    // Another window of the document sees new sources at once.
    auto citations = QXBibliographyManager::citationsManager();
    citations->beginModalWithDocument(document);
    addBook("Second");
    // Neither manager is told to reload: both follow the document's own messages.
    EXPECT_EQ(manager->sourcesTable().numberOfRows(), 2);
    EXPECT_EQ(citations->sourcesTable().numberOfRows(), 2);

    // Deleting a source takes its citations along, in one undo step.
    addCitation(*book, "3");
    // Keeps adding the citation in its own undo step, apart from the deletion that follows.
    endStep();
    manager->sourcesTable().selectRowIndexes({0}, false);
    manager->deleteItem();
    EXPECT_EQ(document->bibliographySources().size(), 1u);
    EXPECT_TRUE(document->citations().empty());
    EXPECT_EQ(manager->sourcesTable().numberOfRows(), 1);
    endStep();
    // A single undo brings back the source together with its citation, so the two were removed in
    // one group.
    undo->undo();
    EXPECT_EQ(document->bibliographySources().size(), 2u);
    EXPECT_EQ(document->citations().size(), 1u);
}

// Plays the drag from the source list to the citation table by hand: write the pasteboard,
// validate the drop, accept it.
TEST_F(ManagerTest, DroppedSourcesBecomeCitationsAtTheDropRow) {
    auto a = addBook("A");
    auto b = addBook("B");
    auto film = QXBibliographySourceNode::withTypeAttributes("Film", {{"title", std::string("F")}});
    document->addBibliographySource(film);
    auto c1 = addCitation(*a, "1");
    auto c2 = addCitation(*film);
    auto c3 = addCitation(*b);
    auto manager = QXBibliographyManager::citationsManager();
    // The citation table lists the citations of this owner, and dropped sources are added to the
    // same one.
    manager->setCitationTargetId(branch->uniqueId());
    manager->beginModalWithDocument(document);
    endStep();
    auto& table = manager->citationTable();
    ASSERT_EQ(table.numberOfRows(), 3);
    // In this role the source list refuses selection of its row.
    EXPECT_FALSE(manager->shouldSelectRow(manager->sourcesTable(), 0));

    auto pasteboard = platform::Pasteboard::pasteboardWithUniqueName();
    // A pasteboard without source items is turned down whatever operations the drag allows.
    platform::DraggingInfo none(*pasteboard, manager->window().get(), {}, platform::DragOperationEvery);
    EXPECT_EQ(manager->validateDrop(table, none, 0, platform::TableViewDropOperation::Above), platform::DragOperationNone);
    // The source list writes the dragged sources' ids.
    ASSERT_TRUE(manager->writeRowsWithIndexes(manager->sourcesTable(), {0, 1}, *pasteboard));
    EXPECT_EQ(pasteboard->propertyListForType(kQXSourceItem)->arrayValue().size(), 2u);
    // A drag that permits only copying is refused, although an accepted drop reports Copy as its
    // operation.
    platform::DraggingInfo copyOnly(*pasteboard, manager->window().get(), {}, platform::DragOperationCopy);
    EXPECT_EQ(manager->validateDrop(table, copyOnly, 0, platform::TableViewDropOperation::Above), platform::DragOperationNone);
    platform::DraggingInfo drag(*pasteboard, manager->window().get(), {}, platform::DragOperationEvery);
    EXPECT_EQ(manager->validateDrop(table, drag, 0, platform::TableViewDropOperation::Above), platform::DragOperationCopy);
    ASSERT_TRUE(manager->acceptDrop(table, drag, 0, platform::TableViewDropOperation::Above));

    auto owned = document->citationsForOwner(branch->uniqueId());
    // Three citations were there and two were dropped, which makes five.
    ASSERT_EQ(owned.size(), 5u);
    // The drop at row 0 puts B before A, the order that results when each source in turn is
    // inserted at the same row. The older three follow in their former order, and the new ones
    // have no pages.
    EXPECT_EQ(owned[0]->source(), b->uniqueId());
    EXPECT_EQ(owned[1]->source(), a->uniqueId());
    EXPECT_FALSE(owned[1]->pages());
    EXPECT_EQ((std::vector<std::shared_ptr<QXCitationNode>>{owned[2], owned[3], owned[4]}),
              (std::vector<std::shared_ptr<QXCitationNode>>{c1, c2, c3}));
    EXPECT_EQ(table.numberOfRows(), 5);
    // Past the end: appended.
    pasteboard->declareTypes({kQXSourceItem}, nullptr);
    // The second id matches no source of the document and is skipped, so only the film is added
    // and the count goes from five to six.
    pasteboard->setPropertyListForType(PropertyValue::Array{film->uniqueId(), "{not in this document}"}, kQXSourceItem);
    ASSERT_TRUE(manager->acceptDrop(table, drag, 5, platform::TableViewDropOperation::Above));
    owned = document->citationsForOwner(branch->uniqueId());
    ASSERT_EQ(owned.size(), 6u);
    EXPECT_EQ(owned[5]->source(), film->uniqueId());
    // An empty list of ids leaves nothing to insert, and the drop reports failure.
    pasteboard->setPropertyListForType(PropertyValue::Array{}, kQXSourceItem);
    EXPECT_FALSE(manager->acceptDrop(table, drag, 0, platform::TableViewDropOperation::Above));
}

// Pages can be entered for the book's citation. The film's citation shows a fixed text, even
// though a value is stored for it.
TEST_F(ManagerTest, OnlyTheCitationsOfBooksHaveEditablePages) {
    auto book = addBook("B");
    auto film = QXBibliographySourceNode::withTypeAttributes("Film", {{"title", std::string("F")}});
    document->addBibliographySource(film);
    addCitation(*book);
    addCitation(*film, "9");
    auto manager = QXBibliographyManager::citationsManager();
    manager->setCitationTargetId(branch->uniqueId());
    manager->beginModalWithDocument(document);
    endStep();
    auto& table = manager->citationTable();
    auto& pages = *table.tableColumnWithIdentifier("attribute_citation");
    EXPECT_EQ(cell(*manager, table, "description_citation", 0), "B");
    // With no pages stored the cell shows an example as placeholder. The film shows "Not
    // applicable" in spite of its stored "9".
    EXPECT_EQ(cell(*manager, table, "attribute_citation", 0), "Example: 1, 3,  4-7, 12");
    EXPECT_EQ(cell(*manager, table, "attribute_citation", 1), "Not applicable");
    EXPECT_FALSE(manager->shouldEditTableColumn(table, pages, 1));
    // Ending an edit that leaves the placeholder stores no pages.
    manager->setObjectValue(table, PropertyValue("Example: 1, 3,  4-7, 12"), pages, 0);
    EXPECT_FALSE(document->citations()[0]->pages());
    // A value set on the film's row is ignored and the stored "9" stays.
    manager->setObjectValue(table, PropertyValue("1-2"), pages, 1);
    EXPECT_EQ(document->citations()[1]->pages(), "9");

    table.editColumnRow(table.columnWithIdentifier("attribute_citation"), 0, nullptr, true);
    ASSERT_TRUE(table.editingField());
    uitest::type(*manager->window(), "4-7");
    ASSERT_TRUE(table.endEditing());
    EXPECT_EQ(document->citations()[0]->pages(), "4-7");
    EXPECT_EQ(cell(*manager, table, "attribute_citation", 0), "4-7");
    // Closes the group of the edit, so the undo returns the pages to none at all, not to an empty
    // string.
    endStep();
    undo->undo();
    EXPECT_FALSE(document->citations()[0]->pages());

    table.selectRowIndexes({1}, false);
    manager->deleteCitation();
    EXPECT_EQ(document->citations().size(), 1u);
}

// Covers the creator before any search: the presets it lists, their names and icons, and adding
// one of them to the document.
TEST_F(ManagerTest, TheSourceCreatorOffersBlankPresetsAndAddsTheSelectedOne) {
    auto creator = QXBibliographyManager::sourceCreator();
    creator->beginModalWithDocument(document);
    auto& table = creator->sourcesTable();
    ASSERT_EQ(table.numberOfRows(), 4);
    std::vector<std::string> types;
    for (const auto& source : creator->sources())
        types.push_back(source->type());
    EXPECT_EQ(types, (std::vector<std::string>{"Book", "JournalArticle", "InternetSite", "Film"}));
    // The blank sources are named by their types as the bibliography's strings word them.
    const char* names[] = {"Book", "Journal Article", "Internet Site", "Film"};
    for (int64_t row = 0; row < 4; ++row)
        EXPECT_EQ(cell(*creator, table, "description", row), names[row]) << row;
    // Each row shows its type's icon; a type without an image has none.
    const char* icons[] = {"BBST_Book", "BBST_JournalArticle", "BBST_InternetSite", "BBST_Film"};
    for (int64_t row = 0; row < 4; ++row)
        EXPECT_EQ(icon(*creator, table, "icon", row), named(icons[row])) << row;
    // Guards the comparison above: if two types shared one picture, a wrong icon could pass
    // unnoticed.
    EXPECT_NE(named("BBST_Book"), named("BBST_Film"));
    EXPECT_FALSE(creator->iconForType("Report"));
    // Opening the creator sets the marks for all languages and all types in the document's
    // options.
    EXPECT_TRUE(document->userInterfaceOptions().at("BBSL_all").boolValue());
    EXPECT_TRUE(document->userInterfaceOptions().at("BBST_All").boolValue());

    // In one session: select the film, type its title into the outline, and Add while the edit is open.
    std::shared_ptr<QXBibliographySourceNode> film;
    // This responder runs inside the modal session, so it can act as the user would. It returns no
    // code because addSource ends the session itself, which gives the 1 checked below.
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        table.selectRowIndexes({3}, false);
        film = creator->sources()[3];
        auto& outline = creator->propertiesOutline();
        EXPECT_EQ(outline.numberOfRows(), 6); // group, four film attributes, advanced group
        outline.editColumnRow(outline.columnWithIdentifier("value"), 1, nullptr, true);
        uitest::type(*creator->window(), "Rope");
        // The title is still being edited at this point. Adding has to commit the open field
        // first, or "Rope" would be lost.
        creator->addSource();
        return std::nullopt;
    });
    EXPECT_EQ(creator->beginModalWithDocument(document), 1);
    ASSERT_EQ(document->bibliographySources().size(), 1u);
    // The document receives the very object that was selected, not a copy, which is why the list
    // needs a new blank one afterwards.
    EXPECT_EQ(document->bibliographySources()[0], film);
    EXPECT_EQ(film->sourceDescription(), "Rope");
    // The next opening offers fresh blank sources.
    EXPECT_NE(creator->sources()[3], film);
    EXPECT_TRUE(creator->sources()[3]->allAttributes().empty());
}

// A search whose catalogue cannot be reached tells so in our words (not the network library's) as soon as the
// connection fails; a reply the catalogue refuses is told likewise.
TEST_F(ManagerTest, AFailedSearchTellsWhyInOurOwnWords) {
    // The probe's port is free again once its scope ends, so connecting there is refused at once.
    uint16_t closedPort = 0;
    {
        LoopbackHTTPServer probe("127.0.0.1", [](const std::string&) { return LoopbackHTTPServer::Reply{}; });
        closedPort = probe.port();
    }
    LoopbackHTTPServer refusing("127.0.0.1", [](const std::string&) {
        return LoopbackHTTPServer::Reply{503, "text/plain", "busy", 0};
    });
    struct Case {
        uint16_t port;
        const char* expected;
    };
    for (const Case& c : {Case{closedPort, "The catalogue could not be reached. Check the connection to the internet "
                                           "and search again."},
                          Case{refusing.port(), "The catalogue refused the search. Try again later."}}) {
        SCOPED_TRACE(c.port);
        auto creator = QXBibliographyManager::sourceCreator();
        creator->setEngine(QXBibliographyEngine::create(
            std::make_shared<QXBibliographyService>("http://127.0.0.1:" + std::to_string(c.port))));
        creator->beginModalWithDocument(document);
        std::vector<std::string> shown;
        // The failure is shown as a modal alert, so the responder records its text and presses the
        // first button to close it.
        platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
            if (auto* alert = platform::Alert::alertOfWindow(window))
                shown.push_back(alert->messageText() + " | " + alert->informativeText());
            return platform::AlertFirstButtonReturn;
        });
        creator->searchField().setStringValue("moby");
        creator->startSearch();
        runUntil([&] { return !shown.empty(); });
        // The responder refers to the local list of texts, so it is removed before that list goes
        // out of scope.
        platform::Application::shared().setModalResponder(nullptr);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], std::string("The search failed | ") + c.expected);
    }
}

// Follows the paging from the first page to the last item, partly over the server and partly with
// results handed in directly.
TEST_F(ManagerTest, SearchResultsArePagedWithALoadMoreRow) {
    LoopbackHTTPServer server("127.0.0.1", [](const std::string& path) {
        const bool first = path.find("startIndex=0&") != std::string::npos;
        return LoopbackHTTPServer::Reply{200, "text/xml; charset=utf-8", records(first ? 10 : 10, 57), 0};
    });
    auto creator = QXBibliographyManager::sourceCreator();
    creator->setEngine(QXBibliographyEngine::create(
        std::make_shared<QXBibliographyService>("http://127.0.0.1:" + std::to_string(server.port()))));
    creator->beginModalWithDocument(document);
    // The blanks and the line break around the word are trimmed, as currentString and the request
    // path show.
    creator->searchField().setStringValue("  moby\n");
    creator->startSearch();
    runUntil([&] { return !creator->searchResults().empty(); });
    auto& table = creator->sourcesTable();
    // Ten results and the load-more row, which is there because 57 were announced.
    ASSERT_EQ(table.numberOfRows(), 11);
    EXPECT_EQ(creator->currentString(), "moby");
    EXPECT_EQ(creator->total(), 57);
    EXPECT_EQ(creator->loadedRange(), platform::Range(0, 10));
    EXPECT_EQ(cell(*creator, table, "description", 10), "10 item(s)\nLoad next 10 items from 57");
    EXPECT_EQ(cell(*creator, table, "description", 0), "Result 0");
    EXPECT_EQ(icon(*creator, table, "icon", 0), named("BBST_Book"));
    EXPECT_EQ(icon(*creator, table, "icon", 10), named("BBST_Load"));

    // Selecting the load-more row asks for the next page and deselects it.
    table.selectRowIndexes({10}, false);
    // The row acts like a button, so the selection is gone at once and not only when the page
    // arrives.
    EXPECT_TRUE(table.selectedRowIndexes().empty());
    runUntil([&] { return creator->searchResults().size() == 20; });
    ASSERT_EQ(server.paths().size(), 2u);
    EXPECT_EQ(server.paths()[0], "/Search?keywords=moby&type=All&language=all&startIndex=0&count=10");
    EXPECT_EQ(server.paths()[1], "/Search?keywords=moby&type=All&language=all&startIndex=10&count=10");
    EXPECT_EQ(table.numberOfRows(), 21);

    // With 56 of 57 loaded the row offers the last one.
    QXBibliographyResult more;
    for (int i = 0; i < 36; ++i)
        more.resultList.push_back(QXBibliographySourceNode::withTypeAttributes("Book"));
    more.properties["recordsinsearch"] = "57";
    // Results are appended to the ones already shown; they do not replace them.
    creator->applySearchResult(more);
    EXPECT_EQ(table.numberOfRows(), 57);
    EXPECT_EQ(cell(*creator, table, "description", 56), "\nLoad last item from 57");
    // A hostile total is not believed.
    more.resultList.clear();
    // Twenty digits do not fit in a 64-bit integer. The total falls to 0, so the load-more row
    // disappears and the 56 loaded results remain.
    more.properties["recordsinsearch"] = "99999999999999999999";
    creator->applySearchResult(more);
    EXPECT_EQ(creator->total(), 0);
    EXPECT_EQ(table.numberOfRows(), 56);
}

// Goes through the menu item's own action and then looks at the document option, the result list
// and the check marks.
TEST_F(ManagerTest, ChoosingALanguageStoresItAndResetsTheSearch) {
    auto creator = QXBibliographyManager::sourceCreator();
    creator->beginModalWithDocument(document);
    QXBibliographyResult result;
    result.resultList.push_back(QXBibliographySourceNode::withTypeAttributes("Book"));
    result.properties["recordsinsearch"] = "5";
    creator->applySearchResult(result);
    // One result of five gives two rows, the result and the load-more row.
    ASSERT_EQ(creator->sourcesTable().numberOfRows(), 2);

    auto& menu = creator->languagesMenu();
    // Validates each item as an opening menu would, since that sets the check mark, and collects
    // the language codes that are on. Separators carry no language and are skipped.
    auto checked = [&] {
        std::vector<std::string> on;
        for (const auto& item : menu.itemArray()) {
            if (item->isSeparatorItem())
                continue;
            creator->validateMenuItem(*item);
            if (item->state() == platform::ControlStateValue::On)
                on.push_back(item->representedObject().stringValue());
        }
        return on;
    };
    EXPECT_EQ(checked(), std::vector<std::string>{"all"});
    std::shared_ptr<platform::MenuItem> german;
    // The item is found by the code it carries, not by its title, which is display text. Items
    // without a string are passed over.
    for (const auto& item : menu.itemArray())
        if (item->representedObject().isString() && item->representedObject().stringValue() == "ger")
            german = item;
    ASSERT_TRUE(german);
    EXPECT_EQ(german->title(), "German");
    ASSERT_TRUE(platform::Application::shared().sendAction(german->action(), german->target().get(), german.get()));
    EXPECT_EQ(document->userInterfaceOptions().at(QXBibliographyLanguage).stringValue(), "ger");
    EXPECT_EQ(creator->activeLanguage(), "ger");
    EXPECT_TRUE(creator->searchResults().empty());
    // With the results gone, the list shows the four blank presets again.
    EXPECT_EQ(creator->sourcesTable().numberOfRows(), 4);
    // Only one language is checked at a time: "all" lost its mark when "ger" was chosen.
    EXPECT_EQ(checked(), std::vector<std::string>{"ger"});
}
