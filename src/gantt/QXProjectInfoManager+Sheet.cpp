// The project information sheet's form: general settings, the resources table with its files, and the
// calendars section with the month picker, the working time ranges and the calendar files.
#include "gantt/QXProjectInfoManager.h"

#include "gantt/QXPanelTable.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXWorkingTimeFormatter.h"
#include "project/QXWorkingTimeNode.h"
#include "utilities/HSDateTimeField.h"

// The order matters: the controller decides which form is built, a section can be selected only
// once buildSheet has added it, and the controls are filled before the sheet runs.
void QXProjectInfoManager::beginSheetForWindowController(QXWindowControlling* controller, platform::Window* window) {
    setController(controller, window);
    m_picker->setCurrentDate(HSDateTime::currentDate());
    buildSheet();
    if (isProjectManagement() && !m_section.empty())
        selectSection(m_section);
    updateControls();
    runSheet();
}

// Builds one of two forms: a single resources table, or the three sections for project management.
// The view members are cleared first because refreshKeyFields takes a non-null pointer as a view
// in use; without this, views of an earlier sheet would still be refreshed after a switch to the
// short form.
void QXProjectInfoManager::buildSheet() {
    m_tableViews[0].reset();
    m_tableViews[1].reset();
    m_beginDateField.reset();
    m_endDateField.reset();
    m_calendarPopUp.reset();
    m_placementPopUp.reset();
    m_timeFieldViews.clear();
    if (!isProjectManagement()) {
        makeSheet("Project Info", {560, 330});
        auto& resources = addSection(QXProjectInfoManagerResources, "Resources");
        makeTable(Table::ResourcesTM, resources, -1, 200);
        addButton(resources, 0, "Add Resource", [this] { beginEditingAddedResource(); });
        addButton(resources, 1, "Delete Resources", [this] { buttonsAction(DeleteResources); });
        return;
    }
    makeSheet("Project Info", {660, 480});

    auto& general = addSection(QXProjectInfoManagerGenerals, "General");
    addPopUpRow(general, 0, "Schedule from", "scheduleFromStart",
                {{"Project Finish Date", 0}, {"Project Start Date", 1}});
    m_beginDateField = addDateRow(general, 0, "Start", [this](const auto& date) { beginDateAction(date); });
    m_endDateField =
        addDateRow(general, 0, "Finish", [this](const auto& date) { endDateAction(date, takeEndTimeOption()); });
    setEndDateField(m_endDateField.get());
    addTextRow(general, 0, "Hours per day", "hoursPerDay");
    addTextRow(general, 0, "Hours per week", "hoursPerWeek");
    addTextRow(general, 0, "Days per month", "daysPerMonth");
    addPopUpRow(general, 0, "Duration unit", "defaultDurationFormat",
                {{"Minutes", 0}, {"Hours", 1}, {"Days", 2}, {"Weeks", 3}, {"Months", 4}});
    addCheckRow(general, 1, "New tasks are effort driven", "documentDefaultTaskEffortDriven");
    addPopUpRow(general, 1, "New task type", "documentDefaultTaskSchedulingMode",
                {{"Fixed Units", 0}, {"Fixed Duration", 1}, {"Fixed Work", 2}});
    addTextRow(general, 1, "Currency symbol", "currencySymbol");
    addTextRow(general, 1, "Decimals", "currencyDigits");
    // Starts without items; refreshKeyFields fills it from currencyPlacements() on each refresh,
    // and the calendar pop-up below is filled the same way from calendarList().
    m_placementPopUp = addPopUpRow(general, 1, "Placement", "currencyPlacementIndex", {});

    auto& resources = addSection(QXProjectInfoManagerResources, "Resources");
    makeTable(Table::Resources, resources, -1, 260);
    addButton(resources, 0, "Add Resource", [this] { beginEditingAddedResource(); });
    // The button is tied to a key that decides whether it is enabled, so it follows the panel's
    // state on refresh instead of being switched by hand.
    setEnabledKey(*addButton(resources, 0, "Delete Resources", [this] { buttonsAction(DeleteResources); }),
                  "shouldDeleteResource");
    setEnabledKey(*addButton(resources, 1, "Export Resources...", [this] { buttonsAction(ExportResources); }),
                  "canExportResources");
    addButton(resources, 1, "Import Resources...", [this] { buttonsAction(ImportResources); });

    auto& calendars = addSection(QXProjectInfoManagerCalendars, "Calendars");
    m_calendarPopUp = addPopUpRow(calendars, 0, "Calendar", "currentCalendar", {});
    addControlRow(calendars, 0, {}, m_picker, m_picker->frame().height());
    m_picker->setFrameSize({139, 150});
    addButton(calendars, 0, "Non-working Time", [this] { buttonsAction(ClearSelection); });
    addButton(calendars, 0, "Default Working Time", [this] { buttonsAction(ResetSelectionToDefaults); });
    // One row for each entry of m_timeFields, in the same order. The tag is captured by value, so
    // each callback keeps its own number, and timeFieldAction uses it as the index of the range.
    // Only the first row has a label.
    for (int64_t tag = 0; tag < 5; ++tag)
        m_timeFieldViews.push_back(addFieldRow(calendars, 1, tag == 0 ? "Working times" : "",
                                               [this, tag](platform::TextField& field) { timeFieldEdited(tag, field); }));
    addButton(calendars, 1, "Restore Calendar", [this] { buttonsAction(RestoreToDefaults); });
    addButton(calendars, 1, "Export Calendar...", [this] { buttonsAction(ExportCalendar); });
    addButton(calendars, 1, "Import Calendar...", [this] { buttonsAction(ImportCalendar); });
    addButton(calendars, 1, "Save as Default Calendar", [this] { buttonsAction(SaveAsDefault); });
    addButton(calendars, 1, "Reset Default Calendar...", [this] { buttonsAction(ResetDefaultCalendar); });
}

// Both tables share this code: the callbacks capture which table they serve and pass it on to the
// data methods. The short form keeps two columns, name and e-mail, and the full one adds rate and
// type.
void QXProjectInfoManager::makeTable(Table table, platform::View& section, int column, double height) {
    std::vector<std::pair<std::string, std::string>> columns = {{PResourcesColumnName, "Name"},
                                                                {PResourcesColumnLabel, "E-mail or Label"}};
    if (table == Table::Resources) {
        columns.emplace_back(PResourcesColumnRate, "Rate");
        columns.emplace_back(PResourcesColumnType, "Type");
    } else {
        columns[1].second = "E-mail";
    }
    auto view = addTable(section, column, columns, height);
    QXPanelTable::Source source;
    source.numberOfRows = [this, table] { return numberOfRows(table); };
    source.displayValue = [this, table](const std::string& c, int64_t row) {
        // The type is stored as a number, so its title is looked up here: 0 gives "Material" and
        // other values give "Work". The remaining columns show their value as text.
        if (c == PResourcesColumnType) {
            auto resource = resourceAtRow(row);
            return resource ? resourceTypeTitles()[resource->type() == 0 ? 0 : 1] : std::string();
        }
        return objectValue(table, c, row).stringValue();
    };
    source.shouldEdit = [this, table](const std::string& c, int64_t row) { return shouldEdit(table, c, row); };
    source.setValue = [this, table](const QXPanelValue& value, const std::string& c, int64_t row) {
        setObjectValue(table, value, c, row);
        updateControls();
    };
    // Returning null makes the cell a plain one, so only the type column of an existing resource
    // pops up a menu.
    source.menuForCell = [this](const std::string& c, int64_t row) -> std::shared_ptr<platform::Menu> {
        if (c != PResourcesColumnType || !resourceAtRow(row))
            return nullptr;
        auto menu = std::make_shared<platform::Menu>();
        const auto titles = resourceTypeTitles();
        // An item's tag is the type number itself. Choosing "Work" gives tag 1, which chooseItem
        // stores as the value, so the order of the titles must match the stored numbers.
        for (size_t type = 0; type < titles.size(); ++type)
            menu->addItemWithTitle(titles[type])->setTag(int64_t(type));
        return menu;
    };
    source.chooseItem = [this, table](const platform::MenuItem& item, const std::string& c, int64_t row) {
        setObjectValue(table, QXPanelValue(item.tag()), c, row);
        updateControls();
    };
    source.selectionDidChange = [this, table](const std::set<int64_t>& rows) {
        setSelectedRows(table, rows);
        // Calls the base version by name. The one in this class would also reload the tables,
        // including the one whose selection is just changing.
        QXPanelController::refreshKeyFields();
    };
    view->setSource(std::move(source));
    view->reloadData();
    // Slot 0 holds the full table and slot 1 the short one; beginEditingAddedResource picks its
    // view by the same rule.
    m_tableViews[table == Table::Resources ? 0 : 1] = view;
}

std::vector<std::string> QXProjectInfoManager::resourceTypeTitles() {
    return {platform::localizedString("Material"), platform::localizedString("Work")};
}

// Parses the text of one time field and passes the range on. Empty text skips the formatter and
// leaves value null, which timeFieldAction takes as the removal of that range.
void QXProjectInfoManager::timeFieldEdited(int64_t tag, platform::TextField& field) {
    QXWorkingTimeFormatter formatter;
    std::shared_ptr<QXWorkingTimeNode> value;
    const std::string text = field.stringValue();
    if (!text.empty() && (!formatter.getObjectValue(&value, text) || !value)) {
        // Text that reads as no working time is left for the user to correct.
        platform::Application::shared().beep();
        return;
    }
    timeFieldAction(tag, value);
}

// Adds the resource through the same action as other buttons, then opens its name for typing. The
// row is read from m_editedRow after the action has run; if that is unset or there is no table,
// nothing is opened.
void QXProjectInfoManager::beginEditingAddedResource() {
    buttonsAction(AddResource);
    auto* view = m_tableViews[isProjectManagement() ? 0 : 1].get();
    if (view && m_editedRow)
        view->editColumnRow(view->columnWithIdentifier(PResourcesColumnName), *m_editedRow, nullptr, true);
}

// Brings the form in line with the model. The pop-ups are refilled first and the base class runs
// last, so that it finds their items in place when it refreshes the fields bound to keys. Views
// that the current form lacks are null and skipped.
void QXProjectInfoManager::refreshKeyFields() {
    if (m_placementPopUp) {
        // Has to be read before the items are removed, since the selection goes with them; it is
        // restored by index once the new samples are in.
        const int64_t selected = m_placementPopUp->indexOfSelectedItem();
        m_placementPopUp->removeAllItems();
        const auto samples = currencyPlacements();
        for (size_t i = 0; i < samples.size(); ++i) {
            m_placementPopUp->addItemWithTitle(samples[i]);
            m_placementPopUp->lastItem()->setTag(int64_t(i));
        }
        m_placementPopUp->selectItemAtIndex(selected);
    }
    if (m_calendarPopUp) {
        m_calendarPopUp->removeAllItems();
        const auto names = calendarList();
        for (size_t i = 0; i < names.size(); ++i) {
            m_calendarPopUp->addItemWithTitle(names[i]);
            // The tag equals the index in calendarList(), so 0 stands for the project's own
            // calendar and 1 for the first of its calendars.
            m_calendarPopUp->lastItem()->setTag(int64_t(i));
        }
    }
    if (m_beginDateField)
        showDateInField(*m_beginDateField, startFieldDate(), {}, true, true);
    if (m_endDateField)
        showDateInField(*m_endDateField, finishFieldDate(), {}, true, true);
    QXWorkingTimeFormatter formatter;
    for (size_t i = 0; i < m_timeFieldViews.size() && i < m_timeFields.size(); ++i) {
        platform::TextField& field = *m_timeFieldViews[i];
        // A field being typed in is left alone, or a refresh would overwrite the unfinished text.
        if (field.currentEditor())
            continue;
        field.setStringValue(formatter.stringForObjectValue(m_timeFields[i].value.get()));
        field.setEnabled(m_timeFields[i].enabled);
        field.setEditable(m_timeFields[i].enabled);
    }
    for (auto& table : m_tableViews)
        if (table && !table->editingField())
            table->reloadData();
    QXPanelController::refreshKeyFields();
}
