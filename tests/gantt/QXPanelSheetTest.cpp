// The task and project sheets as a user meets them: each control, worked as a click or typing would, writes
// its key to the model, and the tables' pop-up cells and in-place edits change links and resources.
#include "PanelTestSupport.h"

#include "gantt/QXPanelTable.h"
#include "gantt/QXResourceList.h"
#include "gantt/QXProjectInfoManager.h"
#include "gantt/QXTaskInfoManager.h"
#include "model/QXStyleNode.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "project/QXWeekDayNode.h"
#include "project/QXWorkingTimeNode.h"
#include "utilities/HSDateTimeField.h"

#include <functional>
#include <gtest/gtest.h>

using platform::Button;
using platform::PopUpButton;
using platform::TextField;

namespace {

// Sets the whole text and sends the action, bypassing the field editor. In this and the other
// helpers a failed ASSERT leaves just the helper, and the calling test goes on.
// LeavingAFieldKeepsWhatWasTyped covers text still in an editor.
void type(platform::Control* control, const std::string& text) {
    ASSERT_TRUE(control);
    control->setStringValue(text);
    control->sendAction();
}

// Picks the item by tag, so a test does not depend on its title or position. The cast also yields
// null for a missing control, so that fails here too. The action is sent by hand after the item is
// selected.
void choose(platform::Control* control, int64_t tag) {
    auto* popUp = dynamic_cast<PopUpButton*>(control);
    ASSERT_TRUE(popUp);
    ASSERT_TRUE(popUp->selectItemWithTag(tag)) << "no item tagged " << tag;
    popUp->sendAction();
}

// performClick() toggles the box and sends its action, so unlike type() and choose() no
// sendAction() follows. The result depends on the state before the click.
void click(platform::Control* control) {
    auto* box = dynamic_cast<Button*>(control);
    ASSERT_TRUE(box);
    box->performClick();
}

// Types into the cell of a table as a double click and Return would.
void editCell(QXPanelTable& table, const std::string& column, int64_t row, const std::string& text) {
    table.editColumnRow(table.columnWithIdentifier(column), row, nullptr, true);
    TextField* field = table.editingField();
    ASSERT_TRUE(field);
    // With an active field editor the text goes there, as typed text would; otherwise it is set on
    // the field itself. Either way endEditing() then commits it to the table.
    if (auto* editor = field->currentEditor())
        editor->setString(text);
    else
        field->setStringValue(text);
    table.endEditing();
}

// Adds a parent window for the sheet and scripted answers for pop-up menus, so that no menu waits
// for a user. The responder is set on the shared application and captures this fixture, which is
// why the destructor takes it away again.
struct SheetFixture : PanelFixture {
    std::shared_ptr<platform::Window> parent =
        std::make_shared<platform::Window>(platform::Rect{0, 0, 800, 600}, platform::Window::Titled);
    // The answer given to whichever menu opens next, so a test sets it before calling
    // popUpMenuForCell(). It stays in force until it is changed.
    int64_t menuChoice = 0;
    // Titles of the last menu shown; the responder clears the list first, so menus do not add up.
    std::vector<std::string> menuTitles;
    SheetFixture() {
        platform::Application::shared().setMenuResponder([this](const platform::Menu& menu) {
            menuTitles.clear();
            for (const auto& item : menu.itemArray())
                menuTitles.push_back(item->title());
            return menuChoice;
        });
    }
    ~SheetFixture() {
        // Must happen before the fixture goes away, or a later menu would call into a destroyed
        // object.
        platform::Application::shared().setMenuResponder(nullptr);
        parent->close();
    }
    std::shared_ptr<QXBranchNode> addTask(const std::string& title, const HSDateTime& begin, double hours) {
        auto branch = addBranch(title);
        // Durations are held in seconds of working time: 8 hours become 28800.
        taskOf(*branch)->setDuration(HSTimeSpanTask(hours * 3600));
        taskOf(*branch)->setBeginDate(begin);
        return branch;
    }
};

} // namespace

TEST(QXPanelSheetTest, TaskSheetControlsWriteTheirKeys) {
    // One row of the table: enter works a control in the open sheet, and holds looks at the branch
    // and its task afterwards. Checking the model rather than the control shows that the value was
    // really written.
    struct Case {
        const char* name;
        std::function<void(QXTaskInfoManager&)> enter;
        std::function<bool(QXBranchNode&, QXTaskNode&)> holds;
    };
    // Each click assumes the default state of a new task, for instance active and not a milestone.
    // "3d" means three working days of 8 hours, 86400 seconds, which only happens to equal one
    // calendar day.
    const Case cases[] = {
        {"title", [](auto& p) { type(p.controlForKey("branchTitle"), "Survey"); },
         [](auto& b, auto&) { return b.title() == "Survey"; }},
        {"duration", [](auto& p) { type(p.controlForKey("duration"), "3d"); },
         [](auto&, auto& t) { return t.durationSeconds() == 3 * 8 * 3600; }},
        {"unit", [](auto& p) { choose(p.controlForKey("durationFormat"), 1); },
         [](auto& b, auto&) { return QXTimeSpanFormatter::scaleForFormat(b.durationFormat()) == 1; }},
        {"completion", [](auto& p) { type(p.controlForKey("completion"), "40%"); },
         [](auto& b, auto&) { return b.complete() == 40; }},
        {"priority", [](auto& p) { type(p.controlForKey("priority"), "3"); },
         [](auto& b, auto&) { return b.priority() == 3; }},
        {"milestone", [](auto& p) { click(p.controlForKey("milestone")); },
         [](auto&, auto& t) { return t.isMilestone(); }},
        {"hidden", [](auto& p) { click(p.controlForKey("hiddenTaskBar")); }, [](auto&, auto& t) { return t.hidden(); }},
        // A new task's duration is an estimate until someone says otherwise.
        {"not estimated", [](auto& p) { click(p.controlForKey("estimated")); },
         [](auto&, auto& t) { return !t.estimated(); }},
        {"inactive", [](auto& p) { click(p.controlForKey("active")); }, [](auto&, auto& t) { return !t.active(); }},
        {"fixed work", [](auto& p) { choose(p.controlForKey("taskType"), 2); },
         [](auto&, auto& t) { return t.schedulingMode() == 2 && t.effortDriven(); }},
        {"must start on",
         [](auto& p) { choose(p.controlForKey("constraintType"), 2); },
         [](auto& b, auto& t) {
             // Choosing the type alone must also fill in a date, taken from the task's start. The
             // null checks come first because both dates are optional, and comparing days leaves
             // the time of day open.
             return t.constraintType() == 2 && t.constraintDate() && b.beginDate() &&
                    t.constraintDate()->day() == b.beginDate()->day();
         }},
        {"deadline", [](auto& p) { click(p.controlForKey("isDeadline")); },
         [](auto& b, auto& t) { return t.deadline() && b.endDate() && t.deadline()->day() == b.endDate()->day(); }},
        {"start",
         [](auto& p) {
             // Date fields are reached by their field id, and take a date value instead of text.
             // The action still has to be sent for the value to reach the branch.
             auto* field = p.dateFieldView(QXTaskInfoManager::BeginField);
             field->setDateValue(at(5, 8));
             field->sendAction();
         },
         [](auto& b, auto&) { return b.beginDate() && b.beginDate()->day() == 5; }},
    };
    for (const auto& c : cases) {
        // Adds the case's name to failure messages, since the cases share the same lines.
        SCOPED_TRACE(c.name);
        // A fresh document for each case keeps one control's effect, such as a milestone's, out of
        // the next.
        SheetFixture f;
        auto a = f.addTask("A", at(2, 8), 8);
        f.select({a});
        auto panel = QXTaskInfoManager::manager();
        panel->beginSheetForWindowController(&f.window, f.parent.get());
        ASSERT_TRUE(panel->sheet());
        EXPECT_EQ(panel->selectedSection(), "GEN");
        c.enter(*panel);
        // The model is read only after the pass has ended, so work put off until then is included.
        f.endPass();
        EXPECT_TRUE(c.holds(*a, *f.taskOf(*a)));
        // The sheet was given a pointer to the fixture's window, so it is closed before the
        // fixture ends with this round of the loop.
        panel->done();
    }
}

TEST(QXPanelSheetTest, TaskSheetShowsMixedValuesAndFollowsTheModel) {
    SheetFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 8);
    // A stays visible and B is hidden, so the box has no single value to show. The different start
    // days do the same to the date field.
    f.taskOf(*b)->setHidden(true);
    f.select({a, b});
    auto panel = QXTaskInfoManager::manager();
    panel->beginSheetForWindowController(&f.window, f.parent.get());
    auto* hidden = dynamic_cast<Button*>(panel->controlForKey("hiddenTaskBar"));
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->state(), platform::ControlStateValue::Mixed);
    EXPECT_EQ(panel->dateFieldView(QXTaskInfoManager::BeginField)->placeholderString(), "Multiple Values");
    EXPECT_EQ(panel->constraintPopUp()->numberOfItems(), 8);
    // A change made elsewhere shows at once.
    a->setTitle("B");
    // The new title equals the other task's, so the field goes from mixed to the common value "B".
    // No pass has to end for this.
    EXPECT_EQ(panel->fieldForKey("branchTitle")->stringValue(), "B");
    // Effort driven follows the scheduling type.
    choose(panel->controlForKey("taskType"), 2);
    // Type 2 turns effort driven on by itself, as the "fixed work" case above shows, so the box is
    // locked while that type is chosen.
    EXPECT_FALSE(panel->controlForKey("effortDriven")->isEnabled());
    panel->done();
}

TEST(QXPanelSheetTest, PredecessorsTableAddsRetypesRetimesAndDeletesLinks) {
    SheetFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    auto b = f.addTask("B", at(3, 8), 8);
    f.select({b});
    auto panel = QXTaskInfoManager::manager();
    // The section is chosen before the sheet opens, and the sheet must come up showing it.
    panel->setSection(QXTaskInfoManagerPredecessors);
    panel->beginSheetForWindowController(&f.window, f.parent.get());
    EXPECT_EQ(panel->selectedSection(), "PRE");
    auto* table = panel->tableView(QXTaskInfoManager::Table::Predecessors);
    ASSERT_TRUE(table);
    // B has no links yet, so this single row is the adding row. The table has one row more than
    // there are links.
    ASSERT_EQ(table->numberOfRows(), 1);
    // The adding row's pop-up offers A; choosing it links A to B.
    f.menuChoice = 0;
    EXPECT_TRUE(table->popUpMenuForCell(PredecessorsColumnName, 0));
    // B is not offered as its own predecessor, which leaves A as the one candidate.
    ASSERT_EQ(f.menuTitles.size(), 1u);
    EXPECT_EQ(f.menuTitles[0], "#1 A");
    auto task = f.taskOf(*b);
    ASSERT_EQ(task->relations().size(), 1u);
    EXPECT_EQ(table->numberOfRows(), 2);
    // The adding row has moved to row 1. A is already linked, so there is nothing to list and the
    // cell reports that no menu was shown.
    EXPECT_FALSE(table->popUpMenuForCell(PredecessorsColumnName, 1)) << "no candidate is left";
    // The type cell's pop-up: Start To Start.
    f.menuChoice = 3;
    EXPECT_TRUE(table->popUpMenuForCell(PredecessorsColumnType, 0));
    EXPECT_EQ(task->relations()[0]->linkType(), 3);
    EXPECT_EQ(table->objectValueForTableColumn(*table, *table->tableColumnWithIdentifier(PredecessorsColumnType), 0)
                  .stringValue(),
              "Start To Start");
    // The lag, typed in place.
    editCell(*table, PredecessorsColumnLag, 0, "2d");
    // Lag counts working days as well: 2 * 8 * 3600 = 57600 seconds.
    EXPECT_EQ(task->relations()[0]->duration(), 2 * 8 * 3600);
    // The delete key removes the selected link.
    table->selectRowIndexes({0}, false);
    // The event carries both the delete character and the key code, as a real key press would.
    table->keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0, f.parent.get(), "\x7f", "\x7f",
                                             false, platform::keycode::Delete));
    EXPECT_TRUE(task->relations().empty());
    panel->done();
}

TEST(QXPanelSheetTest, ResourcesTableAssignsByNameAndEditsUnits) {
    SheetFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    f.select({a});
    auto panel = QXTaskInfoManager::manager();
    panel->setSection(QXTaskInfoManagerResources);
    panel->beginSheetForWindowController(&f.window, f.parent.get());
    auto* table = panel->tableView(QXTaskInfoManager::Table::Resources);
    ASSERT_TRUE(table);
    // Typing a new name in the adding row makes the resource and assigns it.
    editCell(*table, TResourcesColumnName, 0, "Ann");
    // One typed name has two effects: a resource in the document and a reference to it from A. The
    // table then grows by a new adding row.
    ASSERT_EQ(f.document->taskResources().size(), 1u);
    ASSERT_EQ(a->taskResourceReferences().size(), 1u);
    EXPECT_EQ(table->numberOfRows(), 2);
    editCell(*table, TResourcesColumnUnit, 0, "50");
    // The assignment is found through the resource's unique id, not through its row in the table.
    auto assignment = f.taskOf(*a)->resourceAssignmentForResource(f.document->taskResources()[0]->uniqueId());
    ASSERT_TRUE(assignment);
    // Units are typed as a percentage and stored as a fraction, so 50 becomes 0.5.
    EXPECT_DOUBLE_EQ(assignment->units(), 0.5);
    panel->done();
}

TEST(QXPanelSheetTest, ProjectSheetControlsWriteTheProject) {
    SheetFixture f;
    f.addTask("A", at(2, 8), 8);
    auto panel = QXProjectInfoManager::manager();
    panel->beginSheetForWindowController(&f.window, f.parent.get());
    ASSERT_TRUE(panel->sheet());
    type(panel->controlForKey("hoursPerDay"), "7.49");
    // Working time is kept in whole minutes: 7.49 * 60 = 449.4 is stored as 449.
    EXPECT_EQ(f.project->workingTimePerDay(), 449);
    type(panel->controlForKey("daysPerMonth"), "21");
    EXPECT_EQ(f.project->workingDaysPerMonth(), 21);
    choose(panel->controlForKey("defaultDurationFormat"), 1);
    EXPECT_EQ(QXTimeSpanFormatter::scaleForFormat(f.project->defaultDurationFormat()), 1);
    type(panel->controlForKey("currencySymbol"), "€");
    type(panel->controlForKey("currencyDigits"), "2");
    auto* placement = dynamic_cast<PopUpButton*>(panel->controlForKey("currencyPlacementIndex"));
    ASSERT_TRUE(placement);
    // The choices are samples built from the symbol and the number of digits, so both must be
    // entered before the titles are compared.
    EXPECT_EQ(placement->itemTitles(), (std::vector<std::string>{"€1.00", "1.00€", "€ 1.00", "1.00 €"}));
    choose(placement, 3);
    EXPECT_EQ(f.document->style()->documentCurrencyMode(), 3);
    click(panel->controlForKey("documentDefaultTaskEffortDriven"));
    // The click toggles the default, so this relies on a new document having it off.
    EXPECT_TRUE(f.document->style()->documentDefaultTaskEffortDriven());
    choose(panel->controlForKey("scheduleFromStart"), 0);
    EXPECT_FALSE(f.project->scheduleFromStart());
    panel->done();
}

TEST(QXPanelSheetTest, ProjectResourcesAndCalendarsAreEditedInTheirSections) {
    SheetFixture f;
    auto panel = QXProjectInfoManager::manager();
    panel->setSection(QXProjectInfoManagerResources);
    panel->beginSheetForWindowController(&f.window, f.parent.get());
    EXPECT_EQ(panel->selectedSection(), "RES");
    auto* table = panel->tableView(QXProjectInfoManager::Table::Resources);
    ASSERT_TRUE(table);
    // The project has no resources yet, so row 0 is the adding row and the name typed there
    // creates one.
    editCell(*table, PResourcesColumnName, 0, "Crane");
    ASSERT_EQ(f.document->taskResources().size(), 1u);
    auto crane = f.document->taskResources()[0];
    // The type cell's pop-up makes it a material resource, whose rate has no time unit.
    f.menuChoice = 0;
    EXPECT_TRUE(table->popUpMenuForCell(PResourcesColumnType, 0));
    EXPECT_EQ(crane->type(), 0);
    // The type is changed before the rate is typed, because the format stored with the rate
    // depends on it.
    editCell(*table, PResourcesColumnRate, 0, "12");
    EXPECT_EQ(crane->standardRateFormat(), 8);

    // Calendars: Monday's column, then two overlapping ranges typed in the time fields.
    panel->selectSection(QXProjectInfoManagerCalendars);
    // Column 0 stands for Monday, the same index that defaultDay() takes below. It edits the
    // default week and not a single date.
    panel->setSelectionDates({int64_t(0)});
    ASSERT_EQ(panel->timeFieldViews().size(), 5u);
    EXPECT_TRUE(panel->timeFieldViews()[0]->isEnabled());
    type(panel->timeFieldViews()[0].get(), "8-12");
    type(panel->timeFieldViews()[1].get(), "11-13");
    auto monday = f.project->defaultDay(0);
    ASSERT_TRUE(monday);
    ASSERT_EQ(monday->workingTimes().size(), 2u);
    // 11-13 overlaps 8-12, so its start moves to one minute after the first range ends: 12 * 3600
    // + 60 = 43260 seconds, or 12:01. Its end stays at 13:00, and the field shows the corrected
    // range instead of the typed text.
    EXPECT_EQ(monday->workingTimes()[1]->startSeconds(), 12 * 3600 + 60);
    EXPECT_EQ(panel->timeFieldViews()[1]->stringValue(), "12:01 - 13:00");
    // One empty field after the last range is open for input. With two ranges, fields 0 to 2 are
    // enabled and field 3 is not, so a day fills up without gaps.
    EXPECT_TRUE(panel->timeFieldViews()[2]->isEnabled());
    EXPECT_FALSE(panel->timeFieldViews()[3]->isEnabled());
    ASSERT_TRUE(panel->calendarPopUp());
    EXPECT_GE(panel->calendarPopUp()->numberOfItems(), 1);
    panel->done();
}

TEST(QXPanelSheetTest, TaskManagementDocumentsShowTheReducedForms) {
    SheetFixture f;
    auto a = f.addBranch("A");
    // This switch gives the sheets their reduced form. A is made before it and B after it, so the
    // document holds branches from both sides of the change.
    f.document->setTimeScaleTypeWithoutCreatingPMEngine(5);
    f.addBranch("B");
    f.select({a});
    auto task = QXTaskInfoManager::manager();
    task->setSection(QXTaskInfoManagerPredecessors);
    task->beginSheetForWindowController(&f.window, f.parent.get());
    // One section whatever was asked: the branch keys and the branch resources.
    EXPECT_EQ(task->selectedSection(), "GEN");
    // Controls and tables of the full form are absent here, not just disabled, so code using them
    // has to expect null.
    EXPECT_FALSE(task->tableView(QXTaskInfoManager::Table::Predecessors));
    EXPECT_FALSE(task->controlForKey("milestone"));
    type(task->controlForKey("completion"), "46");
    EXPECT_EQ(a->complete(), 46);
    // The field shows the nearest step of ten while the branch keeps the exact 46. Reading the
    // field back into the model would lose the typed value.
    EXPECT_EQ(task->fieldForKey("completion")->stringValue(), "50");
    auto* resources = task->tableView(QXTaskInfoManager::Table::ResourcesTM);
    ASSERT_TRUE(resources);
    QXResourceList::addTaskResourceForName(*f.document, "Ann");
    // The resource was added directly to the document, so the table is told to read its rows
    // again.
    resources->reloadData();
    // This table has no adding row: its one row is the document's one resource, and the pop-up in
    // that row assigns it to A.
    ASSERT_EQ(resources->numberOfRows(), 1);
    f.menuChoice = 0;
    EXPECT_TRUE(resources->popUpMenuForCell(TResourcesColumnName, 0));
    EXPECT_EQ(a->taskResourceReferences().size(), 1u);
    task->done();

    auto project = QXProjectInfoManager::manager();
    project->beginSheetForWindowController(&f.window, f.parent.get());
    EXPECT_FALSE(project->tableView(QXProjectInfoManager::Table::Resources));
    auto* list = project->tableView(QXProjectInfoManager::Table::ResourcesTM);
    ASSERT_TRUE(list);
    // The project's list does have an adding row, so one resource makes two rows.
    EXPECT_EQ(list->numberOfRows(), 2);
    EXPECT_FALSE(project->controlForKey("hoursPerDay"));
    project->done();
}

// Both forms of the task sheet offer the same completion choices, 0 % to 100 % in tens.
TEST(QXPanelSheetTest, BothFormsOfferTheCompletionChoices) {
    const std::vector<std::string> expected = {"0%",  "10%", "20%", "30%", "40%", "50%",
                                               "60%", "70%", "80%", "90%", "100%"};
    // Same document and selection in both rounds; just the time scale type differs. It is set
    // before the sheet opens, as that decides which form is built.
    for (const bool taskManagement : {false, true}) {
        SCOPED_TRACE(taskManagement ? "task management" : "project management");
        SheetFixture f;
        auto a = f.addBranch("A");
        if (taskManagement)
            f.document->setTimeScaleTypeWithoutCreatingPMEngine(5);
        f.select({a});
        auto panel = QXTaskInfoManager::manager();
        panel->beginSheetForWindowController(&f.window, f.parent.get());
        auto* combo = dynamic_cast<platform::ComboBox*>(panel->controlForKey("completion"));
        ASSERT_TRUE(combo);
        std::vector<std::string> choices;
        for (int64_t i = 0; i < combo->numberOfItems(); ++i)
            choices.push_back(combo->itemObjectValueAtIndex(i).stringValue());
        // Comparing the whole list checks the order and the count along with the texts.
        EXPECT_EQ(choices, expected);
        panel->done();
    }
}

TEST(QXPanelSheetTest, LeavingAFieldKeepsWhatWasTyped) {
    SheetFixture f;
    auto a = f.addTask("A", at(2, 8), 8);
    f.select({a});
    auto panel = QXTaskInfoManager::manager();
    panel->beginSheetForWindowController(&f.window, f.parent.get());
    TextField* title = panel->fieldForKey("branchTitle");
    ASSERT_TRUE(title);
    platform::Window& sheet = *panel->sheet();
    // Becoming first responder is what gives the field its editor. Without one there would be no
    // half-typed text to commit.
    ASSERT_TRUE(sheet.makeFirstResponder(title));
    ASSERT_TRUE(title->currentEditor());
    // The text is put into the editor alone and no action is sent, so just leaving the field can
    // bring it to the branch.
    title->currentEditor()->setString("Survey");
    // Tab or a click elsewhere: the field resigns.
    sheet.makeFirstResponder(panel->fieldForKey("priority"));
    EXPECT_EQ(a->title(), "Survey");
    // Done commits the field being typed in.
    TextField* priority = panel->fieldForKey("priority");
    // The field got its editor from the change of first responder above, and it is still being
    // edited when done() is called.
    ASSERT_TRUE(priority->currentEditor());
    priority->currentEditor()->setString("4");
    panel->done();
    // done() has to end the editing before the sheet goes away, or the typed 4 would be lost.
    EXPECT_EQ(a->priority(), 4);
}
