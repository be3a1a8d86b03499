// The task information sheet's form: the general, resources and predecessors sections on a project-management
// document, the reduced form with the branch resources elsewhere.
#include "gantt/QXTaskInfoManager.h"

#include "gantt/QXPanelTable.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/Window.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "utilities/HSDateTimeField.h"

namespace {

// The tags are the scale numbers that the durationFormat key reads and writes, so they must stay
// in step with QXTimeSpanFormatter, whatever the order of the titles.
const QXPanelController::MenuItems DurationUnits = {
    {"Minutes", 0}, {"Hours", 1}, {"Days", 2}, {"Weeks", 3}, {"Months", 4}};

// The completion combo's choices, as the combo box data source gives them.
std::vector<std::string> completionChoices() {
    std::vector<std::string> percents;
    for (int64_t i = 0; i < QXTaskInfoManager::numberOfItemsInComboBox(); ++i)
        percents.push_back(std::to_string(QXTaskInfoManager::comboBoxObjectValueForItemAtIndex(i)) + "%");
    return percents;
}

} // namespace

// The order matters: setController comes first because the checks below read the document, the
// link row is stored before the views exist, and buildSheet then makes the views that the section
// and row selection act on. runSheet comes last, once the form is built and selected.
void QXTaskInfoManager::beginSheetForWindowController(QXWindowControlling* controller, platform::Window* window) {
    setController(controller, window);
    if (isProjectManagement() && m_section == QXTaskInfoManagerPredecessors && m_item) {
        // Row 0 stands when m_item2 is null or has no link from m_item; otherwise it is the index
        // of the first link whose predecessor is m_item, so a match on the third link selects row
        // 2.
        int64_t row = 0;
        if (m_item2)
            for (size_t i = 0; i < m_item2->relations().size(); ++i)
                if (m_item2->relations()[i]->predecessorTask().get() == m_item) {
                    row = int64_t(i);
                    break;
                }
        setSelectedRows(Table::Predecessors, {row});
    }
    buildSheet();
    if (isProjectManagement() && !m_section.empty())
        selectSection(m_section);
    // The rows stored above reach the view here, because buildSheet has just made the table; in
    // the reduced form no predecessors table is made and the step is skipped.
    if (auto* predecessors = tableView(Table::Predecessors))
        predecessors->selectRowIndexes(selectedRows(Table::Predecessors), false);
    runSheet();
}

void QXTaskInfoManager::buildSheet() {
    // Drops the views of an earlier build, since refreshKeyFields writes to whichever of these
    // pointers is set and the reduced form does not replace them all.
    for (auto& table : m_tableViews)
        table.reset();
    for (auto& field : m_dateFieldViews)
        field.reset();
    m_constraintPopUp.reset();
    if (!isProjectManagement()) {
        makeSheet("Task Info", {560, 330});
        auto& general = addSection(QXTaskInfoManagerGeneral, "General");
        addTextRow(general, 0, "Title", "branchTitle");
        setEnabledKey(*addTextRow(general, 0, "Duration", "duration"), "canChangeDuration");
        addPopUpRow(general, 0, "Unit", "durationFormat", DurationUnits);
        addComboRow(general, 0, "Completion", "completion", completionChoices());
        addTextRow(general, 0, "Priority", "priority");
        makeTable(Table::ResourcesTM, general, 1, 170);
        addButton(general, 1, "Add Resource", [this] { beginEditingAddedResource(); });
        addButton(general, 1, "Remove Resource", [this] { removeResource(); });
        return;
    }
    makeSheet("Task Info", {sheetWidthHolding(constraintTitles(), 640), 470});
    buildGeneralSection(addSection(QXTaskInfoManagerGeneral, "General"));
    auto& resources = addSection(QXTaskInfoManagerResources, "Resources");
    makeTable(Table::Resources, resources, -1, 250);
    addButton(resources, 0, "Add Resource", [this] { beginEditingAddedResource(); });
    addButton(resources, 1, "Remove Resource", [this] { removeResource(); });
    auto& predecessors = addSection(QXTaskInfoManagerPredecessors, "Predecessors");
    auto links = makeTable(Table::Predecessors, predecessors, -1, 250);
    // The delete keys in the table delete the selected links.
    setActionHandler("deleteRelation:", [this](auto*) {
        deleteRelation();
        refreshKeyFields();
    });
    links->setDeleteAction("deleteRelation:");
    // The aliasing constructor yields a pointer to the Responder base that shares ownership with
    // shared_from_this, so the controller must already be held by a shared_ptr when the sheet is
    // built.
    links->setDeleteTarget(std::shared_ptr<platform::Responder>(shared_from_this(), static_cast<platform::Responder*>(this)));
    addButton(predecessors, 0, "Delete Link", [this] {
        deleteRelation();
        refreshKeyFields();
    });
}

void QXTaskInfoManager::buildGeneralSection(platform::View& section) {
    addTextRow(section, 0, "Title", "branchTitle");
    m_dateFieldViews[BeginField] = addDateRow(section, 0, "Start", [this](const auto& date) { beginDateAction(date); });
    m_dateFieldViews[EndField] = addDateRow(section, 0, "Finish", [this](const auto& date) {
        // The option is fetched when the date is committed and tells endDateAction whether to
        // replace it by the day's end of work.
        endDateAction(date, takeEndTimeOption());
    });
    setEndDateField(m_dateFieldViews[EndField].get());
    setEnabledKey(*addTextRow(section, 0, "Duration", "duration"), "canChangeDuration");
    addPopUpRow(section, 0, "Unit", "durationFormat", DurationUnits);
    addComboRow(section, 0, "Completion", "completion", completionChoices());
    addTextRow(section, 0, "Priority", "priority");
    addPopUpRow(section, 0, "Task Type", "taskType", {{"Fixed Units", 0}, {"Fixed Duration", 1}, {"Fixed Work", 2}});

    // Starts empty because the choices depend on whether the first selected task is a summary;
    // refreshKeyFields fills it from m_constraintMenu.
    m_constraintPopUp = addPopUpRow(section, 1, "Constraint", "constraintType", {});
    addCheckRow(section, 1, "Constraint date", "isConstraintDate");
    // The date rows in this column carry no label of their own: the check box above turns the date
    // on or off, and computeDateFields enables the field once a date exists.
    m_dateFieldViews[ConstraintField] =
        addDateRow(section, 1, "", [this](const auto& date) { constraintDateFieldAction(date); });
    addCheckRow(section, 1, "Deadline", "isDeadline");
    m_dateFieldViews[DeadlineField] =
        addDateRow(section, 1, "", [this](const auto& date) { deadlineFieldAction(date); });
    addCheckRow(section, 1, "Milestone", "milestone");
    addCheckRow(section, 1, "Hide task bar", "hiddenTaskBar");
    setEnabledKey(*addCheckRow(section, 1, "Effort driven", "effortDriven"), "activeEffortDriven");
    addCheckRow(section, 1, "Estimated", "estimated");
    addCheckRow(section, 1, "Active", "active");
}

// Binds one view to one Table value: the closures capture it together with this and forward the
// view's requests to the shared methods, which branch on the table. They hold a bare this, so the
// view must not call them after the controller is gone.
std::shared_ptr<QXPanelTable> QXTaskInfoManager::makeTable(Table table, platform::View& section, int column,
                                                           double height) {
    std::vector<std::pair<std::string, std::string>> columns;
    if (table == Table::Predecessors)
        columns = {{PredecessorsColumnEntry, "#"},
                   {PredecessorsColumnName, "Task"},
                   {PredecessorsColumnType, "Link Type"},
                   {PredecessorsColumnLag, "Lag"}};
    else if (table == Table::Resources)
        columns = {{TResourcesColumnName, "Name"},
                   {TResourcesColumnLabel, "E-mail or Label"},
                   {TResourcesColumnUnit, "Units"},
                   {TResourcesColumnCost, "Cost"}};
    else
        columns = {{TResourcesColumnName, "Name"}, {TResourcesColumnLabel, "E-mail"}};
    auto view = addTable(section, column, columns, height);
    QXPanelTable::Source source;
    source.numberOfRows = [this, table] { return numberOfRows(table); };
    source.displayValue = [this, table](const std::string& c, int64_t row) { return displayValue(table, c, row); };
    source.shouldEdit = [this, table](const std::string& c, int64_t row) { return shouldEdit(table, c, row); };
    source.setValue = [this, table](const QXPanelValue& value, const std::string& c, int64_t row) {
        setObjectValue(table, value, c, row);
    };
    source.menuForCell = [this, table](const std::string& c, int64_t row) { return menuForCell(table, c, row); };
    source.chooseItem = [this, table](const platform::MenuItem& item, const std::string& c, int64_t row) {
        chooseItem(table, item, c, row);
    };
    // Keeps the stored rows in step with the view; deleteRelation and removeResource work from
    // those, not from the view.
    source.selectionDidChange = [this, table](const std::set<int64_t>& rows) { setSelectedRows(table, rows); };
    view->setSource(std::move(source));
    view->reloadData();
    m_tableViews[int(table)] = view;
    return view;
}

std::string QXTaskInfoManager::displayValue(Table table, const std::string& column, int64_t row) const {
    // The last row is the one for adding: with two links numberOfRows gives 3, so row 2 is the
    // adding row and relationAtRow has nothing for it.
    const bool addingRow = row == numberOfRows(table) - 1;
    if (table == Table::Predecessors && column == PredecessorsColumnType) {
        auto relation = relationAtRow(row);
        const auto titles = linkTypeTitles();
        // A type outside the title list shows as blank rather than indexing past its end.
        return relation && relation->linkType() >= 0 && size_t(relation->linkType()) < titles.size()
                   ? titles[size_t(relation->linkType())]
                   : std::string();
    }
    if (addingRow && column == PredecessorsColumnName && table == Table::Predecessors)
        return predecessorCandidates().empty() ? std::string() : platform::localizedString("Add Predecessor...");
    return objectValue(table, column, row).stringValue();
}

std::shared_ptr<platform::Menu> QXTaskInfoManager::menuForCell(Table table, const std::string& column, int64_t row) {
    const int64_t rows = numberOfRows(table);
    if (row < 0 || row >= rows)
        return nullptr;
    const bool addingRow = row == rows - 1;
    if (table == Table::Predecessors) {
        // Needs a real link, so the adding row offers no type menu. The tag is the link type,
        // which chooseItem hands to setObjectValue.
        if (column == PredecessorsColumnType && relationAtRow(row)) {
            auto menu = std::make_shared<platform::Menu>();
            const auto titles = linkTypeTitles();
            for (size_t type = 0; type < titles.size(); ++type)
                menu->addItemWithTitle(titles[type])->setTag(int64_t(type));
            return menu;
        }
        if (column == PredecessorsColumnName && addingRow && !predecessorCandidates().empty())
            return addPredecessorMenu();
        return nullptr;
    }
    if (column != TResourcesColumnName || !addingRow)
        return nullptr;
    // Existing resources not yet on the branch are offered in the adding row; with none left there
    // is no menu, and a new name has to be typed.
    const auto names = resourceCandidates();
    if (names.empty())
        return nullptr;
    auto menu = std::make_shared<platform::Menu>();
    for (const auto& name : names)
        menu->addItemWithTitle(name);
    return menu;
}

void QXTaskInfoManager::chooseItem(Table table, const platform::MenuItem& item, const std::string& column,
                                   int64_t row) {
    if (table == Table::Predecessors && column == PredecessorsColumnType) {
        setObjectValue(table, QXPanelValue(item.tag()), column, row);
    } else if (table == Table::Predecessors) {
        const std::string uid = item.representedObject().stringValue();
        // The candidates are worked out afresh and matched by unique id, so a task that has ceased
        // to be a candidate since the menu opened adds nothing.
        for (const auto& candidate : predecessorCandidates())
            if (candidate->uniqueId() == uid) {
                addPredecessor(candidate.get());
                break;
            }
    } else {
        // The title alone travels on: setObjectValue on the adding row finds the resource by that
        // name and references it.
        setObjectValue(table, QXPanelValue(item.title()), column, row);
    }
    updateControls();
}

void QXTaskInfoManager::beginEditingAddedResource() {
    // Creates nothing yet: addResource just works out m_editedRow, and a resource is referenced or
    // made when the edited name reaches setObjectValue. m_editedRow stays empty when the row may
    // not be edited, and then no editor opens.
    addResource();
    auto* view = tableView(isProjectManagement() ? Table::Resources : Table::ResourcesTM);
    if (view && m_editedRow)
        view->editColumnRow(view->columnWithIdentifier(TResourcesColumnName), *m_editedRow, nullptr, true);
}

void QXTaskInfoManager::refreshKeyFields() {
    if (m_constraintPopUp) {
        m_constraintPopUp->removeAllItems();
        if (m_constraintMenu)
            for (const auto& item : m_constraintMenu->itemArray()) {
                m_constraintPopUp->addItemWithTitle(item->title());
                // The tag must come along because position and type differ in the summary menu,
                // where the second item has tag 4.
                m_constraintPopUp->lastItem()->setTag(item->tag());
            }
    }
    for (int kind = 0; kind < 4; ++kind)
        if (m_dateFieldViews[kind]) {
            const DateField& field = m_dateFields[kind];
            showDateInField(*m_dateFieldViews[kind], field.value, field.placeholder, field.editable, field.enabled);
        }
    // A table with an open cell editor is left alone, since a reload during a property
    // notification would disturb the text being typed.
    for (auto& table : m_tableViews)
        if (table && !table->editingField())
            table->reloadData();
    QXPanelController::refreshKeyFields();
}
