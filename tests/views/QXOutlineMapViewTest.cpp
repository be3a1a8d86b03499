#include "views/ViewsTestSupport.h"

#include "model/QXStyleNode.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskResourceNode.h"
#include "utilities/HSDateTimeFormatter.h"

#include <set>

using platform::PropertyValue;

// Rows are the focused branch alone or the root branches; collapsed branches keep their subtrees closed, and
// collapsing a row in the outline sets the branch's collapsed flag.
TEST(QXOutlineMapViewTest, RowsFollowFocusAndCollapse) {
    OutlineFixture f;
    auto a = f.addBranch("A");
    auto a1 = f.addBranch("A1", a.get());
    f.addBranch("A1x", a1.get());
    f.addBranch("A2", a.get());
    f.addBranch("B");
    f.attach();
    EXPECT_EQ(f.rowTitles(), (std::vector<std::string>{"A", "  A1", "    A1x", "  A2", "B"}));

    // A collapse in the map reaches the outline on the next pass.
    f.outline->layoutContext()->styleForNode(a1.get())->setBranchCollapsed(true);
    f.endPass();
    EXPECT_EQ(f.rowTitles(), (std::vector<std::string>{"A", "  A1", "  A2", "B"}));

    // Focus: one top row.
    f.document->setFocusedBranch(a.get());
    f.endPass();
    EXPECT_EQ(f.rowTitles(), (std::vector<std::string>{"A", "  A1", "  A2"}));
    f.document->setFocusedBranch(nullptr);
    f.endPass();
    EXPECT_EQ(f.outline->numberOfRows(), 4);

    // A root branch cannot be collapsed from the outline; a deeper one can, and that is stored in its style.
    f.outline->collapseItem(a.get());
    EXPECT_TRUE(f.outline->isItemExpanded(a.get()));
    f.outline->expandItem(a1.get());
    EXPECT_FALSE(f.outline->layoutContext()->styleForNode(a1.get())->branchCollapsed());
    f.outline->collapseItem(a1.get());
    EXPECT_TRUE(f.outline->layoutContext()->styleForNode(a1.get())->branchCollapsed());

    // Selecting rows selects their branches in row order; deselecting all gives no selection.
    f.outline->selectRowIndexes({0, 2}, false);
    ASSERT_TRUE(f.window.current);
    EXPECT_EQ(f.window.current->count(), 2u);
    EXPECT_EQ(f.window.current->nodes()[1].get(), f.outline->branchAtRow(2));
    f.outline->deselectAll();
    EXPECT_FALSE(f.window.current);
}

TEST(QXOutlineMapViewTest, ForbiddenColumnsPerTimeScaleAndView) {
    using Set = std::set<std::string>;
    struct Case {
        int32_t type;
        bool gantt;
        int layout;
        Set forbidden;
    } cases[] = {
        {6, true, 7, {}},
        {6, false, 4, {"priority", "resources", "completion", "cost", "work", "entry", "predecessors", "indicators"}},
        {6, false, 3, {"entry", "predecessors", "indicators"}},
        {5, false, 3, {"indicators", "entry", "duration", "cost", "work", "predecessors"}},
        {5, true, 7, {"indicators", "entry", "duration", "cost", "work", "predecessors"}},
        {0,
         false,
         3,
         {"duration", "priority", "resources", "completion", "cost", "work", "entry", "predecessors", "indicators"}},
        {2,
         false,
         4,
         {"duration", "priority", "resources", "completion", "cost", "work", "entry", "predecessors", "indicators"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXOutlineMapView::forbiddenColumns(c.type, c.gantt, c.layout), c.forbidden) << c.type << c.layout;
}

// A standard map shows at most the picture, comment, attachment, icons, title and date columns; empty ones hide
// until a value appears, and title, start and end never hide.
TEST(QXOutlineMapViewTest, StandardMapColumnsHideWhenEmptyAndComeBack) {
    OutlineFixture f(0);
    auto a = f.addBranch("A");
    f.attach();
    EXPECT_EQ(f.outline->shownColumnIdentifiers(), (std::vector<std::string>{"title", "start", "end"}));
    a->addComment();
    f.endPass();
    EXPECT_EQ(f.outline->shownColumnIdentifiers(), (std::vector<std::string>{"comment", "title", "start", "end"}));
    // The user switches the comment column off (tag 1) and hiding off (-2): the others show, empty or not.
    f.outline->manageColumn(1);
    f.outline->manageColumn(-2);
    f.endPass();
    EXPECT_EQ(f.outline->shownColumnIdentifiers(),
              (std::vector<std::string>{"picture", "attachment", "icons", "title", "start", "end"}));
    // Stored in the document, per view kind: the Gantt table keeps its own list.
    auto& options = f.document->userInterfaceOptions();
    EXPECT_EQ(options[QXOutlineDisabledColumns].arrayValue().size(), 1u);
    EXPECT_EQ(options.count(QXGanttOutlineDisabledColumns), 0u);
}

TEST(QXOutlineMapViewTest, HeaderMenusAndTheirValidation) {
    struct Case {
        int32_t type;
        int64_t tag;
        bool enabled;
        platform::ControlStateValue state;
    };
    using S = platform::ControlStateValue;
    const Case cases[] = {
        {0, 0, true, S::On},  {0, 4, false, S::On},  {0, 7, false, S::Off}, {0, 14, false, S::Off},
        {5, 8, true, S::On},  {5, 7, false, S::Off}, {5, 14, false, S::On}, {6, 7, true, S::On},
        {6, 13, true, S::On}, {6, 14, false, S::On}, {6, -2, true, S::On},  {6, -1, true, S::Mixed},
        {6, 1, true, S::Off}, // switched off below
    };
    for (int32_t type : {0, 5, 6}) {
        OutlineFixture f(type);
        f.addBranch("A");
        f.attach();
        // Menus by time scale: the standard one stops at End Time, the task one has no duration or money.
        std::vector<int64_t> tags;
        for (const auto& item : f.outline->headerMenu()->itemArray())
            tags.push_back(item->tag());
        if (type == 0) {
            EXPECT_EQ(tags, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, -1, -2}));
        } else if (type == 5) {
            EXPECT_EQ(tags, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 8, 9, 10, -1, -2}));
        } else {
            EXPECT_EQ(tags.size(), 18u);
        }
        f.outline->manageColumn(1);
        for (const auto& c : cases) {
            if (c.type != type)
                continue;
            platform::MenuItem item("x", "_manageColumn:");
            item.setTag(c.tag);
            EXPECT_EQ(f.outline->validateMenuItem(item), c.enabled) << type << " " << c.tag;
            EXPECT_EQ(item.state(), c.state) << type << " " << c.tag;
        }
    }
}

TEST(QXOutlineMapViewTest, ValueTextsOfTaskColumns) {
    OutlineFixture f;
    auto a = f.addBranch("A");
    auto b = f.addBranch("B");
    auto anna = std::make_shared<QXTaskResourceNode>();
    anna->setName(std::string("Anna"));
    anna->setType(1);
    auto bob = std::make_shared<QXTaskResourceNode>();
    bob->setName(std::string("Bob"));
    bob->setType(1);
    f.document->addTaskResource(anna);
    f.document->addTaskResource(bob);
    f.attach();
    a->setTaskReferencesForResources({anna, bob});
    f.endPass();
    auto assignment = f.taskOf(*a)->resourceAssignmentForResource(anna->uniqueId());
    ASSERT_TRUE(assignment);
    assignment->setUnits(0.5);
    EXPECT_EQ(f.outline->valueForColumn("resources", a.get()).stringValue(), "Anna[50%];Bob");
    EXPECT_TRUE(f.outline->valueForColumn("resources", b.get()).isNull());

    struct Work {
        double seconds;
        std::string text;
    } works[] = {{5400, "1.50 hrs"}, {5436, "1.51 hrs"}, {3600, "1 hr"}, {7200, "2 hrs"}, {0, "0 hrs"}};
    for (const auto& w : works) {
        f.taskOf(*b)->setWorkDuration(w.seconds, false);
        EXPECT_EQ(f.outline->valueForColumn("work", b.get()).stringValue(), w.text);
    }
    // Indicators: inactive first; a finished task shows only "done"; a late deadline warns.
    auto task = f.taskOf(*b);
    task->setActive(false);
    b->setComplete(100);
    EXPECT_EQ(f.outline->indicatorImageNames(b.get()), (std::vector<std::string>{"gantt_not_active", "gantt_done"}));
    b->setComplete(0);
    task->setActive(true);
    task->setConstraintType(4);
    task->setConstraintDate(at(3));
    task->setDeadline(at(1, 0, 0, 1, 2026));
    auto names = f.outline->indicatorImageNames(b.get());
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "gantt_calendar_green");
    EXPECT_EQ(names.back(), "gantt_attention");
    EXPECT_EQ(f.outline->valueForColumn("entry", b.get()).integerValue(), 2);
}

// A typed end date in a project is the end of that day's working time; an end before the task's start day is
// refused even when it lies after the project's start.
TEST(QXOutlineMapViewTest, EndDatesAreEndsOfWorkingDaysAndNeverBeforeTheStart) {
    AlertRecorder alerts;
    OutlineFixture f;
    auto a = f.addBranch("A");
    f.taskOf(*a)->setDuration(HSTimeSpanTask(8 * 3600));
    a->setBeginDate(at(4, 8));
    f.attach();
    std::string typed = f.outline->valueForColumn("end", a.get()).stringValue();
    ASSERT_FALSE(typed.empty());
    f.outline->setValueForColumn(PropertyValue(f.outline->valueForColumn("start", a.get()).stringValue()), "end",
                                 a.get());
    ASSERT_TRUE(a->endDate());
    EXPECT_EQ(a->endDate()->baseSeconds(), at(4, 17).baseSeconds());
    EXPECT_TRUE(alerts.messages.empty());

    a->setBeginDate(at(10, 8));
    auto before = a->endDate();
    HSDateTimeFormatter formatter;
    formatter.setFormatType(HSDateTimeFormatter::formatTypeForScale(6));
    f.outline->setValueForColumn(PropertyValue(formatter.stringForObjectValue(HSFormatterValue(at(5)))), "end",
                                 a.get());
    ASSERT_EQ(alerts.messages.size(), 1u);
    EXPECT_EQ(alerts.messages[0], "The value can not be applied / The date is invalid or out of range.");
    EXPECT_EQ(a->endDate(), before);
}

TEST(QXOutlineMapViewTest, PredecessorTextsChangeOnlyTheLinksThatDiffer) {
    AlertRecorder alerts;
    OutlineFixture f;
    auto one = f.addBranch("One");
    auto two = f.addBranch("Two");
    auto three = f.addBranch("Three");
    auto four = f.addBranch("Four");
    for (auto* b : {one.get(), two.get(), three.get(), four.get()}) {
        f.taskOf(*b)->setDuration(HSTimeSpanTask(8 * 3600));
        b->setBeginDate(at(2, 8));
    }
    f.attach();
    f.settle();
    auto task = f.taskOf(*four);
    f.outline->setValueForColumn(PropertyValue("2;3SS;2FF"), "predecessors", four.get());
    ASSERT_EQ(task->relations().size(), 2u);
    EXPECT_EQ(task->relations()[0]->predecessorTask(), f.taskOf(*two));
    EXPECT_EQ(task->relations()[0]->linkType(), 1);
    EXPECT_EQ(task->relations()[1]->predecessorTask(), f.taskOf(*three));
    EXPECT_EQ(task->relations()[1]->linkType(), 3);
    EXPECT_EQ(f.outline->valueForColumn("predecessors", four.get()).stringValue(), "2;3SS");

    // The same text, with blanks, changes nothing and records nothing.
    f.settle();
    f.outline->setValueForColumn(PropertyValue("  2;3SS "), "predecessors", four.get());
    EXPECT_FALSE(f.undo->canUndo());

    // 3SS to 3FF updates the link in place; dropping 3 removes it.
    auto link = task->relations()[1];
    f.outline->setValueForColumn(PropertyValue("2;3FF"), "predecessors", four.get());
    ASSERT_EQ(task->relations().size(), 2u);
    EXPECT_EQ(task->relations()[1], link);
    EXPECT_EQ(link->linkType(), 0);
    f.outline->setValueForColumn(PropertyValue("2"), "predecessors", four.get());
    EXPECT_EQ(task->relations().size(), 1u);

    // Entries that name no branch make no link; a link to itself is refused with its reason.
    alerts.messages.clear();
    f.outline->setValueForColumn(PropertyValue("2;0;9;4"), "predecessors", four.get());
    EXPECT_EQ(task->relations().size(), 1u);
    ASSERT_EQ(alerts.messages.size(), 3u);
    EXPECT_NE(alerts.messages[2].find("A task cannot link to it self"), std::string::npos) << alerts.messages[2];
}

TEST(QXOutlineMapViewTest, ResourceTextsCreateResourcesAndSetUnits) {
    OutlineFixture f;
    auto a = f.addBranch("A");
    auto bob = std::make_shared<QXTaskResourceNode>();
    bob->setName(std::string("Bob"));
    bob->setType(1);
    f.document->addTaskResource(bob);
    f.attach();
    f.outline->setValueForColumn(PropertyValue("Anna[50%]; Bob"), "resources", a.get());
    ASSERT_EQ(f.document->taskResources().size(), 2u);
    auto anna = f.document->taskResources()[1];
    EXPECT_EQ(anna->name(), std::optional<std::string>("Anna"));
    auto task = f.taskOf(*a);
    ASSERT_TRUE(task->resourceAssignmentForResource(anna->uniqueId()));
    EXPECT_DOUBLE_EQ(task->resourceAssignmentForResource(anna->uniqueId())->units(), 0.5);
    EXPECT_DOUBLE_EQ(task->resourceAssignmentForResource(bob->uniqueId())->units(), 1.0);
    EXPECT_EQ(f.outline->valueForColumn("resources", a.get()).stringValue(), "Anna[50%];Bob");

    // Work edits on a task with assignments; 1.5 is an hour and a half.
    EXPECT_TRUE(f.outline->shouldEditColumn("work", a.get()));
    f.outline->setValueForColumn(PropertyValue("1.5"), "work", a.get());
    EXPECT_DOUBLE_EQ(task->workDuration(), 5400);
}

TEST(QXOutlineMapViewTest, TaskManagementPopUpValues) {
    OutlineFixture f(5);
    auto a = f.addBranch("A");
    f.attach();
    f.outline->setValueForColumn(PropertyValue("High"), "priority", a.get());
    EXPECT_EQ(a->priority(), 1000);
    f.outline->setValueForColumn(PropertyValue("5"), "completion", a.get());
    EXPECT_EQ(a->complete(), 50);
    EXPECT_FALSE(f.outline->shouldEditColumn("cost", a.get()));
    EXPECT_FALSE(f.outline->shouldEditColumn("end", a.get()));
}

TEST(QXOutlineMapViewTest, IndentOutdentAndMove) {
    OutlineFixture f(0);
    auto p = f.addBranch("P");
    auto a = f.addBranch("A", p.get());
    auto b = f.addBranch("B", p.get());
    f.addBranch("B1", b.get());
    f.addBranch("C", p.get());
    f.addBranch("D", p.get());
    auto q = f.addBranch("Q");
    f.attach();
    auto row = [&](QXBranchNode* branch) { return f.outline->rowForBranch(branch); };

    EXPECT_FALSE(f.outline->shouldIncIdentationForRow(row(a.get())));
    // Outdenting B: after P, taking C and D after its own B1.
    f.outline->decIdentationForRow(row(b.get()));
    f.endPass();
    EXPECT_EQ(f.childTitles(nullptr), (std::vector<std::string>{"P", "B", "Q"}));
    EXPECT_EQ(f.childTitles(b.get()), (std::vector<std::string>{"B1", "C", "D"}));
    EXPECT_EQ(f.window.current->lastNode(), b);
    // Indenting it again: the last child of P.
    f.outline->incIdentationForRow(row(b.get()));
    f.endPass();
    EXPECT_EQ(f.childTitles(p.get()), (std::vector<std::string>{"A", "B"}));
    // Moving: the first child does not go up; a root branch swaps with the previous root.
    EXPECT_FALSE(f.outline->shouldMoveUpRow(row(a.get())));
    f.outline->moveUpRow(row(q.get()));
    EXPECT_EQ(f.childTitles(nullptr), (std::vector<std::string>{"Q", "P"}));
    // Outdenting a root branch only beeps.
    int64_t beeps = platform::Application::shared().beepCount();
    f.outline->decIdentationForRow(row(q.get()));
    EXPECT_EQ(platform::Application::shared().beepCount(), beeps + 1);
    // One reload after the structure change, however many notices it made.
    EXPECT_FALSE(f.outline->isReloadLocked());
}

TEST(QXOutlineMapViewTest, RemovingABranchWithItsSubbranchRemovesItOnce) {
    OutlineFixture f(0);
    auto p = f.addBranch("P");
    auto a = f.addBranch("A", p.get());
    auto a1 = f.addBranch("A1", a.get());
    f.addBranch("B", p.get());
    f.attach();
    f.window.setSelection(QXSelection::selectionWithArray({a, a1}));
    f.outline->removeSelectedBranches();
    f.endPass();
    EXPECT_EQ(f.childTitles(p.get()), (std::vector<std::string>{"B"}));
    EXPECT_EQ(f.window.current->lastNode(), p);
    f.undo->undo();
    EXPECT_EQ(f.childTitles(p.get()), (std::vector<std::string>{"A", "B"}));
}

TEST(QXOutlineMapViewTest, DropsMoveWithinADocumentAndCopyBetweenDocuments) {
    OutlineFixture f(0);
    auto t = f.addBranch("T");
    auto x = f.addBranch("X");
    auto y = f.addBranch("Y");
    auto y1 = f.addBranch("Y1", y.get());
    f.attach();
    // Two siblings dropped onto a branch become its first two children, in selection order.
    std::string drag = QXSelection(QXSelection::Nodes{y, x}).stringRepresentation();
    EXPECT_FALSE(f.outline->canDropBranches(drag, y1.get()));
    EXPECT_TRUE(f.outline->dropBranches(drag, t.get(), -1));
    f.endPass();
    EXPECT_EQ(f.childTitles(t.get()), (std::vector<std::string>{"Y", "X"}));
    EXPECT_TRUE(f.outline->isItemExpanded(t.get()));
    EXPECT_TRUE(f.outline->isItemExpanded(y.get()));

    // From another document: a copy lands here and the source keeps its branch.
    auto other = std::make_shared<QXDocumentNode>();
    auto source = std::make_shared<QXBranchNode>();
    source->setTitle("Far");
    other->addRootBranch(source);
    f.window.others.push_back(other);
    std::string far = QXSelection(QXSelection::Nodes{source}).stringRepresentation();
    EXPECT_TRUE(f.outline->dropBranches(far, nullptr, 0));
    EXPECT_EQ(f.childTitles(nullptr), (std::vector<std::string>{"Far", "T"}));
    EXPECT_EQ(other->rootBranches().size(), 1u);
    EXPECT_NE(f.document->rootBranches()[0], source);
    // A drag string naming nothing of this run's documents drops nothing.
    EXPECT_FALSE(f.outline->dropBranches("0x7ffd1234;0x5;", nullptr, 0));
}

TEST(QXOutlineMapViewTest, KeysAddEditRemoveAndMove) {
    OutlineFixture f(0);
    auto a = f.addBranch("A");
    auto b = f.addBranch("B");
    f.attach();
    f.window.setSelection(QXSelection::selectionWithNode(b));
    auto key = [&](uint16_t code, uint64_t flags = 0, std::string characters = {}) {
        return platform::Event::keyEvent(platform::EventType::KeyDown, {}, flags, 0, nullptr, characters, characters,
                                         false, code);
    };
    f.outline->keyDown(key(platform::keycode::Return, platform::AlternateKeyMask));
    f.outline->keyDown(key(platform::keycode::Return, platform::CommandKeyMask));
    f.outline->keyDown(key(platform::keycode::Return, platform::ShiftKeyMask));
    EXPECT_EQ(f.window.commands, (std::vector<std::string>{"addBranch:", "addSubbranch:", "addPrebranch:"}));
    // Option-Up moves the selected branch up.
    f.outline->keyDown(key(platform::keycode::UpArrow, platform::AlternateKeyMask));
    EXPECT_EQ(f.childTitles(nullptr), (std::vector<std::string>{"B", "A"}));
    // An arrow key's private character moves the selection; it starts no edit.
    f.outline->selectRowIndexes({0}, false);
    f.outline->keyDown(key(platform::keycode::DownArrow, 0, "\xEF\x9C\x81"));
    EXPECT_EQ(f.outline->editingField(), nullptr);
    EXPECT_EQ(f.outline->selectedRow(), 1);
    // Typing a letter edits the title starting with it.
    f.outline->keyDown(key(platform::keycode::X, 0, "x"));
    ASSERT_NE(f.outline->editingField(), nullptr);
    EXPECT_EQ(f.outline->editedColumn(), f.outline->columnWithIdentifier("title"));
    f.outline->discardEditing();
    // Delete removes the selection.
    f.outline->keyDown(key(platform::keycode::Delete));
    f.endPass();
    EXPECT_EQ(f.childTitles(nullptr), (std::vector<std::string>{"A"}));
}

// Text notes show under titles in the outline and the time outline, never in the Gantt task table; a branch
// with notes gets a taller row while they show.
TEST(QXOutlineMapViewTest, TextNotesMakeTallerRowsOutsideTheGanttTable) {
    OutlineFixture f(0);
    auto a = f.addBranch("A");
    auto b = f.addBranch("B");
    a->addTextnote();
    a->addTextnote();
    f.attach();
    const double plain = f.outline->rectOfRow(f.outline->rowForBranch(b.get())).height();
    f.outline->setShowTextNotes(true);
    EXPECT_GT(f.outline->rectOfRow(f.outline->rowForBranch(a.get())).height(), plain);
    platform::MenuItem item("Notes", "toggleTextNoteInOutline:");
    EXPECT_TRUE(f.outline->validateMenuItem(item));
    EXPECT_EQ(item.state(), platform::ControlStateValue::On);

    OutlineFixture gantt;
    auto task = gantt.addBranch("Task");
    task->addTextnote();
    gantt.document->userInterfaceOptions()[QXOutlineShowTextNotes] = true;
    gantt.attach(7);
    EXPECT_TRUE(gantt.outline->isGanttMode());
    EXPECT_FALSE(gantt.outline->isTextNotesShown());
    EXPECT_FALSE(gantt.outline->validateMenuItem(item));
}

// A title wider than its column stays on its one line, truncated at the tail: every row keeps the pitch, in a
// narrow column and a wide one.
TEST(QXOutlineMapViewTest, LongTitlesKeepTheRowPitch) {
    OutlineFixture f;
    f.addBranch("Short");
    f.addBranch("A branch whose title is far too long to fit on one line of a narrow title column, so it would "
                "wrap onto several lines");
    f.attach();
    auto* column = f.outline->tableColumnWithIdentifier(QXOutlineColumnTitle);
    ASSERT_TRUE(column);
    ASSERT_EQ(f.outline->numberOfRows(), 2);
    const double pitch = f.outline->rowHeight() + f.outline->intercellSpacing().height;
    for (double width : {160.0, 900.0}) {
        SCOPED_TRACE(width);
        column->setWidth(width);
        f.outline->noteHeightOfRowsWithIndexesChanged();
        EXPECT_EQ(f.outline->rectOfRow(0).height(), pitch);
        EXPECT_EQ(f.outline->rectOfRow(1).height(), pitch);
    }
}
