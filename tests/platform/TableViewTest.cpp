#include "UITestSupport.h"

#include "platform/ui/AccessibilityShownChildren.h"
#include "platform/ui/OutlineView.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableHeaderView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace platform;
using uitest::click;

namespace {

constexpr const char* RowsType = "test rows";

// Names in the first column, their lengths in the second; counts what it is asked.
struct Rows : TableViewDataSource, TableViewDelegate {
    std::vector<std::string> names;
    std::set<int64_t> askedRows;
    int64_t valueCalls = 0;
    std::vector<std::vector<SortDescriptor>> oldSorts;
    std::optional<std::pair<int64_t, std::string>> edited;
    std::set<int64_t> unselectable;
    std::function<std::optional<double>(int64_t)> heights;
    int64_t selectionChanges = 0;

    int64_t numberOfRowsInTableView(TableView&) override { return static_cast<int64_t>(names.size()); }
    PropertyValue objectValueForTableColumn(TableView&, TableColumn& column, int64_t row) override {
        ++valueCalls;
        askedRows.insert(row);
        if (column.identifier() == "name")
            return names.at(row);
        return static_cast<int64_t>(names.at(row).size());
    }
    void setObjectValue(TableView&, const PropertyValue& value, TableColumn&, int64_t row) override {
        edited = {row, value.stringValue()};
        names.at(row) = value.stringValue();
    }
    void sortDescriptorsDidChange(TableView&, const std::vector<SortDescriptor>& old) override {
        oldSorts.push_back(old);
    }
    bool writeRowsWithIndexes(TableView&, const std::set<int64_t>& rows, Pasteboard& pasteboard) override {
        pasteboard.declareTypes({RowsType}, nullptr);
        return pasteboard.setStringForType(std::to_string(*rows.begin()), RowsType);
    }
    uint64_t validateDrop(TableView&, DraggingInfo&, int64_t, TableViewDropOperation operation) override {
        return operation == TableViewDropOperation::Above ? DragOperationMove : DragOperationNone;
    }
    bool acceptDrop(TableView&, DraggingInfo& info, int64_t row, TableViewDropOperation) override {
        auto from = std::stoll(*info.draggingPasteboard().stringForType(RowsType));
        std::string moved = names[from];
        names.erase(names.begin() + from);
        names.insert(names.begin() + (row > from ? row - 1 : row), moved);
        return true;
    }
    std::optional<double> heightOfRow(TableView&, int64_t row) override {
        return heights ? heights(row) : std::nullopt;
    }
    bool shouldSelectRow(TableView&, int64_t row) override { return !unselectable.count(row); }
    void tableViewSelectionDidChange(TableView&) override { ++selectionChanges; }
};

struct TableViewTest : ::testing::Test {
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 400, 300}, Window::Titled);
        window->makeKeyAndOrderFront();
        header = std::make_shared<TableHeaderView>(Rect{0, 278, 300, TableHeaderView::height()});
        scroll = std::make_shared<ScrollView>(Rect{0, 78, 300, 200});
        scroll->setHasVerticalScroller(true);
        table = std::make_shared<TableView>();
        for (const char* id : {"name", "size"}) {
            auto column = std::make_shared<TableColumn>(id, 120);
            column->setTitle(id);
            column->setSortDescriptorPrototype(SortDescriptor{id, true});
            table->addTableColumn(column);
        }
        table->tableColumnWithIdentifier("size")->setEditable(false);
        scroll->setDocumentView(table);
        header->setTableView(table.get());
        window->contentView()->addSubview(scroll);
        window->contentView()->addSubview(header);
        for (int i = 0; i < 20; ++i)
            rows.names.push_back("row " + std::to_string(i));
        table->setDataSource(&rows);
        table->setDelegate(&rows);
    }
    void TearDown() override { uitest::closeAllWindows(); }

    // The centre of a cell in window coordinates.
    Point cellPoint(int64_t column, int64_t row) const {
        TableView& view = active ? *active : *table;
        Rect cell = view.frameOfCellAtColumnRow(column, row);
        return view.convertPointToView({cell.midX(), cell.midY()}, nullptr);
    }
    void clickRow(int64_t row, uint64_t modifiers = 0, int64_t clickCount = 1, int64_t column = 0) {
        auto& app = Application::shared();
        Point p = cellPoint(column, row);
        app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, p, modifiers, 0, window.get(), clickCount));
        app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, p, modifiers, 0, window.get(), clickCount));
        app.discardEventsMatchingMask(AnyEventMask);
    }
    void press(uint16_t code, uint64_t modifiers = 0) { uitest::key(*window, code, "", modifiers); }

    std::shared_ptr<Window> window;
    std::shared_ptr<TableHeaderView> header;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<TableView> table;
    TableView* active = nullptr; // the view clickRow aims at, when not the table
    Rows rows;
};

TEST_F(TableViewTest, LargeModelsAreAskedOnlyForTheRowsThatShow) {
    rows.names.assign(100000, "x");
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 100000);
    EXPECT_EQ(table->frame().height(), 100000 * 19.0);
    rows.askedRows.clear();
    window->display();
    // 200 points of 19-point rows: 11 rows, two columns each.
    EXPECT_EQ(rows.askedRows, (std::set<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(rows.valueCalls, 22);

    rows.askedRows.clear();
    table->scrollRowToVisible(50000);
    window->display();
    ASSERT_FALSE(rows.askedRows.empty());
    EXPECT_GE(*rows.askedRows.begin(), 49989);
    EXPECT_EQ(*rows.askedRows.rbegin(), 50000);
    EXPECT_EQ(table->rowAtPoint({5, 50000 * 19.0 + 3}), 50000);
    EXPECT_EQ(table->rowAtPoint({5, 100000 * 19.0 + 3}), -1);
}

TEST_F(TableViewTest, VariableRowHeightsPlaceRowsAndHits) {
    rows.heights = [](int64_t row) { return std::optional<double>(row % 2 ? 40 : 10); };
    table->noteHeightOfRowsWithIndexesChanged();
    // Rows pitch 12, 42, 12, ... across the clip view's width.
    EXPECT_EQ(table->rectOfRow(0), (Rect{0, 0, 285, 12}));
    EXPECT_EQ(table->rectOfRow(3), (Rect{0, 66, 285, 42}));
    EXPECT_EQ(table->rowAtPoint({1, 65.9}), 2);
    EXPECT_EQ(table->rowAtPoint({1, 66}), 3);
    EXPECT_EQ(table->rowsInRect({0, 13, 10, 60}), (std::pair<int64_t, int64_t>{1, 3}));
    EXPECT_EQ(table->frame().height(), 10 * 12 + 10 * 42.0);
}

TEST_F(TableViewTest, SelectionFollowsClicksAndKeys) {
    table->setAllowsMultipleSelection(true);
    rows.unselectable = {9}; // within the rows shown after Home
    struct Step {
        const char* what;
        std::function<void()> act;
        std::set<int64_t> expected;
    };
    std::vector<Step> steps = {
        {"click", [&] { clickRow(2); }, {2}},
        {"command-click adds", [&] { clickRow(4, CommandKeyMask); }, {2, 4}},
        {"command-click removes", [&] { clickRow(2, CommandKeyMask); }, {4}},
        {"shift-click extends from the anchor", [&] { clickRow(7, ShiftKeyMask); }, {4, 5, 6, 7}},
        {"plain click on a selected row narrows", [&] { clickRow(5); }, {5}},
        {"down", [&] { press(keycode::DownArrow); }, {6}},
        {"shift-down twice",
         [&] { press(keycode::DownArrow, ShiftKeyMask), press(keycode::DownArrow, ShiftKeyMask); },
         {6, 7, 8}},
        {"shift-up shrinks", [&] { press(keycode::UpArrow, ShiftKeyMask); }, {6, 7}},
        {"end", [&] { press(keycode::End); }, {19}},
        {"home", [&] { press(keycode::Home); }, {0}},
        {"up at the top stays", [&] { press(keycode::UpArrow); }, {0}},
        {"a refused row is not selected", [&] { clickRow(9); }, {0}},
        {"an empty selection clears", [&] { table->selectRowIndexes({}, false); }, {}},
    };
    for (auto& step : steps) {
        step.act();
        EXPECT_EQ(table->selectedRowIndexes(), step.expected) << step.what;
    }
    table->selectAll();
    EXPECT_EQ(table->numberOfSelectedRows(), 19); // all but the refused row

    table->setAllowsMultipleSelection(false);
    table->selectRowIndexes({3}, false);
    clickRow(5, CommandKeyMask);
    EXPECT_EQ(table->selectedRowIndexes(), (std::set<int64_t>{5}));
    table->setAllowsEmptySelection(false);
    table->deselectAll();
    EXPECT_EQ(table->selectedRow(), 5);
    // Reloading keeps the rows that remain.
    rows.names.resize(4);
    table->reloadData();
    EXPECT_EQ(table->numberOfSelectedRows(), 0);
}

// A click, a key or an accessibility press that lands on a row the delegate refuses leaves the selection as it was,
// whether one or several rows are selected, and does not become the anchor of a Shift-click.
TEST_F(TableViewTest, ARefusedRowLeavesTheSelectionAsItWas) {
    table->setAllowsMultipleSelection(true);
    rows.unselectable = {3, 8};
    window->makeFirstResponder(table.get());
    struct Step {
        const char* what;
        std::function<void()> act;
        std::set<int64_t> expected;
    };
    const std::vector<Step> steps = {
        {"click", [&] { clickRow(2); }, {2}},
        {"command-click adds", [&] { clickRow(5, CommandKeyMask); }, {2, 5}},
        {"click on a refused row", [&] { clickRow(8); }, {2, 5}},
        {"command-click on a refused row", [&] { clickRow(3, CommandKeyMask); }, {2, 5}},
        {"double click on a refused row", [&] { clickRow(8, 0, 2, 1); }, {2, 5}},
        {"click narrows", [&] { clickRow(2); }, {2}},
        {"down onto a refused row", [&] { press(keycode::DownArrow); }, {2}},
        {"pressed through accessibility",
         [&] { table->accessibilityChildElements().at(8)->accessibilityPerformAction(AccessibilityPressAction); },
         {2}},
        {"shift-click from the anchor skips the refused row", [&] { clickRow(4, ShiftKeyMask); }, {2, 4}},
        {"deselected", [&] { table->selectRowIndexes({}, false); }, {}},
        {"click on a refused row with nothing selected", [&] { clickRow(8); }, {}},
    };
    ASSERT_TRUE(table->visibleRect().contains(table->rectOfRow(8)));
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(table->selectedRowIndexes(), step.expected) << step.what;
    }

    // A drag that starts on a refused row takes none of the selected rows along.
    table->registerForDraggedTypes({RowsType});
    table->selectRowIndexes({2}, false);
    const auto before = rows.names;
    auto& app = Application::shared();
    const Point from = cellPoint(0, 8);
    const Point to = table->convertPointToView({20, table->rectOfRow(0).minY() + 1}, nullptr);
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, {from.x, from.y - 6}, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, to, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, to, 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, from, 0, 0, window.get()));
    app.discardEventsMatchingMask(AnyEventMask);
    EXPECT_EQ(rows.names, before);
    EXPECT_EQ(table->selectedRowIndexes(), std::set<int64_t>{2});
}

TEST_F(TableViewTest, DoubleClickEditsInPlaceAndReturnCommits) {
    clickRow(3, 0, 2, 0);
    ASSERT_NE(table->editingField(), nullptr);
    EXPECT_EQ(table->editedRow(), 3);
    EXPECT_EQ(window->firstResponder(), table->editingField());
    // The cell edits through the window's one field editor.
    EXPECT_EQ(table->editingField()->currentEditor(), window->fieldEditor(false, table->editingField()));
    uitest::type(*window, "Grüße");
    EXPECT_FALSE(rows.edited); // nothing reaches the data source before the edit ends
    uitest::key(*window, keycode::Return, "\r");
    ASSERT_TRUE(rows.edited);
    EXPECT_EQ(*rows.edited, (std::pair<int64_t, std::string>{3, "Grüße"}));
    EXPECT_EQ(table->editingField(), nullptr);
    EXPECT_EQ(window->firstResponder(), table.get());

    // Aborting leaves the value alone; the read-only column sends the double action instead.
    rows.edited.reset();
    table->editColumnRow(0, 1, nullptr, true);
    uitest::type(*window, "zzz");
    table->abortEditing();
    EXPECT_FALSE(rows.edited);
    EXPECT_EQ(rows.names[1], "row 1");
    int doubleActions = 0;
    window->setActionHandler("open:", [&](UserInterfaceItem*) { ++doubleActions; });
    table->setDoubleAction("open:");
    clickRow(1, 0, 2, 1);
    EXPECT_EQ(table->editingField(), nullptr);
    EXPECT_EQ(doubleActions, 1);
}

// A cell left by Tab or by a click elsewhere hands its text over as Return does; a double click where that cell was,
// before the run loop turns again, edits it anew.
TEST_F(TableViewTest, ACellLeftByTabOrAClickKeepsWhatWasTyped) {
    auto other = TextField::textFieldWithString("other");
    other->setFrame({310, 10, 80, 22});
    window->contentView()->addSubview(other);
    struct Case {
        const char* leftBy;
        std::function<void()> leave;
    } cases[] = {
        {"Tab", [&] { press(keycode::Tab); }},
        {"a click", [&] { click(*window, uitest::centerOf(*other)); }},
    };
    for (const auto& c : cases) {
        rows.edited.reset();
        clickRow(3, 0, 2, 0);
        ASSERT_NE(table->editingField(), nullptr) << c.leftBy;
        uitest::type(*window, c.leftBy);
        c.leave();
        ASSERT_TRUE(rows.edited) << c.leftBy;
        EXPECT_EQ(*rows.edited, (std::pair<int64_t, std::string>{3, c.leftBy}));
        EXPECT_EQ(table->editingField(), nullptr) << c.leftBy;
        clickRow(3, 0, 2, 0);
        ASSERT_NE(table->editingField(), nullptr) << c.leftBy;
        EXPECT_EQ(window->firstResponder(), table->editingField()) << c.leftBy;
        table->abortEditing();
    }
}

TEST_F(TableViewTest, HeaderClicksSortAndEdgeDragsResize) {
    auto& app = Application::shared();
    auto clickHeader = [&](double x) {
        Point p = header->convertPointToView({x, 10}, nullptr);
        click(*window, p);
    };
    clickHeader(40);
    EXPECT_EQ(table->sortDescriptors(), (std::vector<SortDescriptor>{{"name", true}}));
    clickHeader(40);
    EXPECT_EQ(table->sortDescriptors(), (std::vector<SortDescriptor>{{"name", false}}));
    clickHeader(170);
    EXPECT_EQ(table->sortDescriptors(), (std::vector<SortDescriptor>{{"size", true}, {"name", false}}));
    ASSERT_EQ(rows.oldSorts.size(), 3u);
    EXPECT_EQ(rows.oldSorts[1], (std::vector<SortDescriptor>{{"name", true}}));

    // The first column's right edge is at 123 (width plus spacing); drag it 30 to the right, then far left.
    TableColumn& first = *table->tableColumns()[0];
    first.setMinWidth(40);
    Point grip = header->convertPointToView({123, 10}, nullptr);
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, {grip.x + 30, grip.y}, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, {grip.x + 30, grip.y}, 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, grip, 0, 0, window.get()));
    EXPECT_EQ(first.width(), 150);
    EXPECT_EQ(table->rectOfColumn(1).minX(), 153);
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, {grip.x - 500, grip.y}, 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {grip.x + 30, grip.y}, 0, 0, window.get()));
    EXPECT_EQ(first.width(), 40);
    EXPECT_EQ(table->sortDescriptors().size(), 2u); // resizing does not sort
}

TEST_F(TableViewTest, DraggingARowMovesItThroughTheDataSource) {
    table->registerForDraggedTypes({RowsType});
    auto& app = Application::shared();
    Point from = cellPoint(0, 1);
    Rect target = table->rectOfRow(4);
    Point to = table->convertPointToView({20, target.minY() + 1}, nullptr); // the gap above row 4
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, {from.x, from.y - 6}, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, to, 0, 0, window.get()));
    app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, to, 0, 0, window.get()));
    app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, from, 0, 0, window.get()));
    app.discardEventsMatchingMask(AnyEventMask);
    EXPECT_EQ(std::vector<std::string>(rows.names.begin(), rows.names.begin() + 5),
              (std::vector<std::string>{"row 0", "row 2", "row 3", "row 1", "row 4"}));
    EXPECT_EQ(table->dropRow(), -1);
}

// A screen reader sees the rows named by their first column, the ones that show, the selected ones, and chooses a row
// by Press or by setting Selected, as a click would.
TEST_F(TableViewTest, RowsAreReadAndChosenThroughAccessibility) {
    EXPECT_FALSE(table->accessibilityIsIgnored());
    EXPECT_EQ(table->accessibilityRoleValue(), AccessibilityTableRole);
    auto rowsOf = [&](const char* attribute) { return table->accessibilityAttributeValue(attribute).elementsValue(); };
    auto titleOf = [](AccessibilityElement* row) {
        return row->accessibilityAttributeValue(AccessibilityTitleAttribute).stringValue();
    };
    const AccessibilityElementList children = table->accessibilityChildElements();
    ASSERT_EQ(children.size(), 20u);
    EXPECT_EQ(titleOf(children[7]), "row 7");
    EXPECT_EQ(children[7]->accessibilityRoleValue(), AccessibilityRowRole);
    EXPECT_EQ(children[7]->accessibilityParentElement(), table.get());
    // 200 points of 19-point rows.
    EXPECT_EQ(rowsOf(AccessibilityVisibleChildrenAttribute).size(), 11u);
    // A row lies on the screen where the table draws it; a hit test there finds it.
    const Rect onScreen = table->convertRectToScreen(table->rectOfRow(3));
    EXPECT_EQ(children[3]->accessibilityAttributeValue(AccessibilityPositionAttribute).pointValue(), onScreen.origin);
    EXPECT_EQ(children[3]->accessibilityAttributeValue(AccessibilitySizeAttribute).sizeValue(), onScreen.size);
    EXPECT_EQ(table->accessibilityHitTest({onScreen.midX(), onScreen.midY()}), children[3]);

    struct Step {
        const char* name;
        int64_t row;
        const char* how; // "press", "select" or "deselect"
        std::set<int64_t> selected;
        int64_t changes;
    } steps[] = {
        {"press", 3, "press", {3}, 1},
        {"press again: no change", 3, "press", {3}, 1},
        {"selected by attribute, alone", 5, "select", {5}, 2},
        {"deselected by attribute", 5, "deselect", {}, 3},
        {"below the visible rows: scrolled into view", 18, "press", {18}, 4},
    };
    table->setAllowsMultipleSelection(true);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        AccessibilityElement* row = table->accessibilityChildElements().at(size_t(step.row));
        if (std::string(step.how) == "press")
            row->accessibilityPerformAction(AccessibilityPressAction);
        else
            row->accessibilitySetValueForAttribute(std::string(step.how) == "select", AccessibilitySelectedAttribute);
        EXPECT_EQ(table->selectedRowIndexes(), step.selected);
        EXPECT_EQ(rows.selectionChanges, step.changes);
        EXPECT_EQ(row->accessibilityAttributeValue(AccessibilitySelectedAttribute).boolValue(),
                  step.selected.count(step.row) != 0);
        AccessibilityElementList selected;
        for (int64_t index : step.selected)
            selected.push_back(table->accessibilityChildElements().at(size_t(index)));
        EXPECT_EQ(rowsOf(AccessibilitySelectedChildrenAttribute), selected);
    }
    EXPECT_TRUE(table->visibleRect().contains(table->rectOfRow(18)));

    // Fewer rows: fewer row elements.
    rows.names.resize(4);
    table->reloadData();
    EXPECT_EQ(table->accessibilityChildElements().size(), 4u);
    EXPECT_TRUE(rowsOf(AccessibilitySelectedChildrenAttribute).empty());
}

// The tree shown to assistive applications holds the rows inside the clip view, not those scrolled out of it, though
// they still lie inside the window; the table itself keeps every row among its children.
TEST_F(TableViewTest, OnlyRowsInTheClipViewAreShown) {
    auto shownRows = [&] {
        std::vector<std::string> titles;
        std::function<void(AccessibilityElement*)> walk = [&](AccessibilityElement* element) {
            for (AccessibilityElement* child : AccessibilityShownChildren(element)) {
                if (child->accessibilityRoleValue() == AccessibilityRowRole)
                    titles.push_back(child->accessibilityAttributeValue(AccessibilityTitleAttribute).stringValue());
                walk(child);
            }
        };
        walk(window.get());
        return titles;
    };
    auto rowsNamed = [](int from, int to) {
        std::vector<std::string> names;
        for (int row = from; row <= to; ++row)
            names.push_back("row " + std::to_string(row));
        return names;
    };
    const auto [top, topCount] = table->rowsInRect(table->visibleRect());
    ASSERT_EQ(top, 0);
    ASSERT_LT(topCount, 20);
    EXPECT_EQ(shownRows(), rowsNamed(0, int(topCount) - 1));

    table->scrollRowToVisible(19);
    const auto [first, count] = table->rowsInRect(table->visibleRect());
    ASSERT_GT(first, 0);
    EXPECT_EQ(shownRows(), rowsNamed(int(first), int(first + count) - 1));
    EXPECT_EQ(table->accessibilityChildElements().size(), 20u);
}

// A small tree: each node's name and children.
struct Node {
    std::string name;
    std::vector<std::unique_ptr<Node>> children;
    Node* add(std::string childName) {
        children.push_back(std::make_unique<Node>(Node{std::move(childName), {}}));
        return children.back().get();
    }
};

struct Tree : OutlineViewDataSource, OutlineViewDelegate {
    Node root;
    std::vector<std::pair<Node*, int64_t>> drops;
    std::string renamed;
    std::vector<Node*> expandedNotes;

    static Node* node(OutlineItem item) { return static_cast<Node*>(item); }
    Node& of(OutlineItem item) { return item ? *node(item) : root; }
    int64_t numberOfChildrenOfItem(OutlineView&, OutlineItem item) override {
        return static_cast<int64_t>(of(item).children.size());
    }
    OutlineItem child(OutlineView&, int64_t index, OutlineItem item) override {
        return of(item).children.at(index).get();
    }
    bool isItemExpandable(OutlineView&, OutlineItem item) override { return !of(item).children.empty(); }
    PropertyValue objectValueForTableColumnByItem(OutlineView&, TableColumn&, OutlineItem item) override {
        return of(item).name;
    }
    void setObjectValueForTableColumnByItem(OutlineView&, const PropertyValue& value, TableColumn&,
                                            OutlineItem item) override {
        of(item).name = renamed = value.stringValue();
    }
    bool writeItems(OutlineView&, const std::vector<OutlineItem>& items, Pasteboard& pasteboard) override {
        pasteboard.declareTypes({RowsType}, nullptr);
        return pasteboard.setStringForType(node(items.front())->name, RowsType);
    }
    uint64_t validateDrop(OutlineView&, DraggingInfo&, OutlineItem, int64_t) override { return DragOperationMove; }
    bool acceptDrop(OutlineView&, DraggingInfo&, OutlineItem item, int64_t index) override {
        drops.push_back({node(item), index});
        return true;
    }
    void outlineViewItemDidExpand(OutlineView&, OutlineItem item) override { expandedNotes.push_back(node(item)); }
    bool shouldSelectItem(OutlineView&, OutlineItem item) override { return !refused.count(node(item)); }
    std::set<Node*> refused;
};

struct OutlineViewTest : TableViewTest {
    void SetUp() override {
        TableViewTest::SetUp();
        scroll->setDocumentView(nullptr);
        outline = std::make_shared<OutlineView>();
        outline->addTableColumn(std::make_shared<TableColumn>("name", 200));
        scroll->setDocumentView(outline);
        active = outline.get();
        a = tree.root.add("a");
        a1 = a->add("a1");
        a1x = a1->add("a1x");
        a2 = a->add("a2");
        b = tree.root.add("b");
        outline->setOutlineDataSource(&tree);
        outline->setOutlineDelegate(&tree);
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> names;
        for (int64_t row = 0; row < outline->numberOfRows(); ++row)
            names.push_back(std::string(outline->levelForRow(row), ' ') + Tree::node(outline->itemAtRow(row))->name);
        return names;
    }
    Point triangle(int64_t row) const {
        Rect box = outline->frameOfOutlineCellAtRow(row);
        return outline->convertPointToView({box.midX(), box.midY()}, nullptr);
    }
    std::shared_ptr<OutlineView> outline;
    Tree tree;
    Node *a, *a1, *a1x, *a2, *b;
};

TEST_F(OutlineViewTest, TrianglesAndArrowKeysExpandAndCollapse) {
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", "b"}));
    click(*window, triangle(0));
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", " a1", " a2", "b"}));
    EXPECT_EQ(tree.expandedNotes, (std::vector<Node*>{a}));
    EXPECT_EQ(outline->numberOfSelectedRows(), 0); // the triangle does not select
    // The cell of a child starts one level further in.
    EXPECT_EQ(outline->frameOfCellAtColumnRow(0, 1).minX() - outline->frameOfCellAtColumnRow(0, 0).minX(), 16);

    outline->selectItems({a1});
    window->makeFirstResponder(outline.get());
    press(keycode::RightArrow);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", " a1", "  a1x", " a2", "b"}));
    press(keycode::DownArrow);
    EXPECT_EQ(outline->selectedItems(), (std::vector<OutlineItem>{a1x}));
    press(keycode::LeftArrow); // a leaf: to its parent
    EXPECT_EQ(outline->selectedItems(), (std::vector<OutlineItem>{a1}));
    press(keycode::LeftArrow); // expanded: collapses
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", " a1", " a2", "b"}));

    // Selection follows its item when rows above it change, and leaves items that get hidden.
    outline->selectItems({a2});
    outline->collapseItem(a);
    EXPECT_TRUE(outline->selectedItems().empty());
    outline->selectItems({b});
    outline->expandItem(a, true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", " a1", "  a1x", " a2", "b"}));
    EXPECT_EQ(outline->selectedRow(), 4);
    outline->collapseItem(a, true);
    outline->expandItem(a);
    EXPECT_EQ(shown(), (std::vector<std::string>{"a", " a1", " a2", "b"})); // the children collapsed too
}

TEST_F(OutlineViewTest, AClickOnARefusedItemKeepsTheSelection) {
    tree.refused = {b};
    outline->selectItems({a});
    clickRow(1);
    EXPECT_EQ(outline->selectedItems(), (std::vector<OutlineItem>{a}));
    window->makeFirstResponder(outline.get());
    press(keycode::DownArrow);
    EXPECT_EQ(outline->selectedItems(), (std::vector<OutlineItem>{a}));
}

TEST_F(OutlineViewTest, EditsAndDropsSpeakInItems) {
    outline->expandItem(a);
    clickRow(2, 0, 2, 0);
    ASSERT_NE(outline->editingField(), nullptr);
    uitest::type(*window, "東京");
    uitest::key(*window, keycode::Return, "\r");
    EXPECT_EQ(tree.renamed, "東京");
    EXPECT_EQ(a2->name, "東京");

    // Onto a row: into that item; into the gap above a row: the row's parent at its index.
    outline->registerForDraggedTypes({RowsType});
    auto& app = Application::shared();
    auto drag = [&](int64_t fromRow, Point toInTable) {
        Rect r = outline->rectOfRow(fromRow);
        Point from = outline->convertPointToView({20, r.midY()}, nullptr);
        Point to = outline->convertPointToView(toInTable, nullptr);
        app.postEvent(Event::mouseEvent(EventType::LeftMouseDragged, to, 0, 0, window.get()));
        app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, to, 0, 0, window.get()));
        app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, from, 0, 0, window.get()));
        app.discardEventsMatchingMask(AnyEventMask);
    };
    drag(3, {20, outline->rectOfRow(0).midY()});
    drag(3, {20, outline->rectOfRow(2).minY() + 1});
    drag(0, {20, outline->rectOfRow(3).maxY() + 40});
    EXPECT_EQ(tree.drops, (std::vector<std::pair<Node*, int64_t>>{{a, -1}, {a, 1}, {nullptr, 2}}));
}

TEST_F(OutlineViewTest, RowsOfTheShownItemsAreReadAndChosenThroughAccessibility) {
    outline->expandItem(a);
    EXPECT_EQ(outline->accessibilityRoleValue(), AccessibilityOutlineRole);
    EXPECT_EQ(AccessibilityTreeDescription(outline.get()), "AXOutline [outline]\n"
                                                           "  AXRow \"a\" [row]\n"
                                                           "  AXRow \"a1\" [row]\n"
                                                           "  AXRow \"a2\" [row]\n"
                                                           "  AXRow \"b\" [row]\n");
    // The outline sits in the window's tree, inside its scroll view.
    EXPECT_NE(AccessibilityTreeDescription(window.get()).find("  AXOutline [outline]\n    AXRow \"a\" [row]\n"),
              std::string::npos);
    outline->accessibilityChildElements().at(2)->accessibilityPerformAction(AccessibilityPressAction);
    EXPECT_EQ(outline->selectedItems(), (std::vector<OutlineItem>{a2}));
    // Collapsed, the children leave the tree, and the selection with them.
    outline->collapseItem(a);
    EXPECT_EQ(AccessibilityTreeDescription(outline.get()), "AXOutline [outline]\n"
                                                           "  AXRow \"a\" [row]\n"
                                                           "  AXRow \"b\" [row]\n");
    EXPECT_TRUE(outline->accessibilityAttributeValue(AccessibilitySelectedChildrenAttribute).elementsValue().empty());
}

} // namespace
