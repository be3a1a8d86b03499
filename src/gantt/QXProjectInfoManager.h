#pragma once

#include "gantt/QXCalendarPicker.h"
#include "gantt/QXPanelController.h"
#include "project/QXCalendarNode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QXTaskResourceNode;
class QXWorkingTimeNode;
namespace platform {
struct Error;
class PopUpButton;
class TextField;
class View;
} // namespace platform

inline constexpr const char QXProjectInfoManagerGenerals[] = "GEN";
inline constexpr const char QXProjectInfoManagerResources[] = "RES";
inline constexpr const char QXProjectInfoManagerCalendars[] = "CAL";
inline constexpr const char PResourcesColumnName[] = "NAME";
inline constexpr const char PResourcesColumnLabel[] = "LABEL";
inline constexpr const char PResourcesColumnRate[] = "RATE";
inline constexpr const char PResourcesColumnType[] = "TYPE";

// The project information sheet: scheduling direction, project dates, working hours, default duration unit,
// task defaults and currency display (general section), the document's resources (resources section, with
// their export and import), and the project's working calendars (calendars section, with the month picker,
// the working time ranges of the selected days, and calendar files and the user's default calendar).
// Every edit goes to the model at once. On another time scale than project management only the resources
// table with names and e-mail addresses is shown.
class QXProjectInfoManager : public QXPanelController, public QXCalendarPickerDelegate {
public:
    enum class Table { Resources, ResourcesTM };
    enum ButtonTag : int64_t {
        ExportCalendar = 101,
        ImportCalendar = 102,
        SaveAsDefault = 103,
        RestoreToDefaults = 104,
        ResetSelectionToDefaults = 105,
        ClearSelection = 106,
        DeleteResources = 107,
        ResetDefaultCalendar = 108,
        AddResource = 109,
        ExportResources = 111,
        ImportResources = 112,
    };

    // A new controller for every showing.
    static std::shared_ptr<QXProjectInfoManager> manager();
    QXProjectInfoManager();
    ~QXProjectInfoManager() override;

    const std::string& section() const { return m_section; }
    void setSection(std::string section) { m_section = std::move(section); }
    bool isProjectManagement() const;
    // Attaches to the window and opens the sheet; the controller lives until the sheet ends.
    void beginSheetForWindowController(QXWindowControlling* controller, platform::Window* window);
    void invalidate() override;
    void updateControls() override;
    void controllerWillChange() override;
    void controllerDidChange() override;
    void selectionDidChange() override { updateControls(); }
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;

    // General section.
    std::optional<HSDateTime> minDate() const;
    std::optional<HSDateTime> maxDate() const;
    std::optional<HSDateTime> startFieldDate() const;
    std::optional<HSDateTime> finishFieldDate() const;
    void beginDateAction(const std::optional<HSDateTime>& date);
    // With the picker's end-time option used, the day's end of work instead of the default finish time.
    void endDateAction(const std::optional<HSDateTime>& date, bool endTimeOption = false);
    std::vector<std::string> currencyPlacements() const;

    // Resources tables: rows are the document's resources and one adding row.
    int64_t numberOfRows(Table table) const;
    QXPanelValue objectValue(Table table, const std::string& column, int64_t row) const;
    bool shouldEdit(Table table, const std::string& column, int64_t row) const;
    void setObjectValue(Table table, const QXPanelValue& value, const std::string& column, int64_t row);
    void setSelectedRows(Table table, std::set<int64_t> rows);
    const std::set<int64_t>& selectedRows(Table table) const;
    // The row whose NAME cell begins editing after "add" (none when it cannot be edited).
    std::optional<int64_t> editedRow() const { return m_editedRow; }
    void buttonsAction(int64_t tag);

    // Calendars section.
    std::vector<std::string> calendarList();
    int64_t currentCalendar() const { return m_currentCal; }
    void setCurrentCalendar(int64_t index);
    std::shared_ptr<QXCalendarNode> selectedCalendar();
    std::shared_ptr<QXCalendarNode> defaultCalendar();
    std::vector<QXCalendarPicker::Item> selectionDates() const { return m_selectionDates; }
    void setSelectionDates(const std::vector<QXCalendarPicker::Item>& selection);
    std::vector<HSDateTime> selectedDates() const;
    std::vector<int64_t> selectedWeekdays() const;
    std::shared_ptr<QXWeekDayNode> selectedWorkinDay();
    // The time fields: what each shows and whether it is enabled.
    struct TimeField {
        std::shared_ptr<QXWorkingTimeNode> value;
        bool enabled = false;
    };
    const std::vector<TimeField>& timeFields() const { return m_timeFields; }
    // A time field's edit: the range of index `tag` becomes the value (null clears it).
    void timeFieldAction(int64_t tag, const std::shared_ptr<QXWorkingTimeNode>& value);
    void applyWorkingTimes(const std::vector<std::shared_ptr<QXWorkingTimeNode>>& times);
    // False (with a beep and a cleared picker selection) when the calendar would have no working weekday.
    bool clearSelectedWorkingDays();
    void resetToDefaultsSelectedWorkingDays();
    void restoreToDefaults();
    QXCalendarPicker& calendarPicker() { return *m_picker; }
    void calendarPickerSelectionWillChange(QXCalendarPicker& picker) override;
    void calendarPickerSelectionDidChange(QXCalendarPicker& picker) override;
    // The merge rule of several ranges: sorted by start, a range that does not start after the previous one's
    // end starts a minute after it (and ends a minute after its start when that leaves it empty).
    static std::vector<std::shared_ptr<QXWorkingTimeNode>>
    mergedWorkingTimes(std::vector<std::shared_ptr<QXWorkingTimeNode>> times);

    // Calendar and resource files. The path forms answer false with the reason; the panel forms ask for a file
    // with an open or save panel, remember its folder and show the failure in an alert.
    bool exportWorkCalendarToPath(const QXCalendarNode& calendar, const std::string& path, platform::Error* error);
    bool importWorkCalendarFromPath(const std::string& path, platform::Error* error);
    bool exportTaskResourcesToPath(const std::string& path, platform::Error* error);
    // Imports every resource it can; the bad elements and their reasons are reported in the error.
    bool importTaskResourcesFromPath(const std::string& path, platform::Error* error);
    bool saveAsDefault(platform::Error* error = nullptr);
    void resetDefaultCalendarFile();
    void exportWorkCalendar(const std::shared_ptr<QXCalendarNode>& calendar);
    void importWorkCalendar();
    void exportTaskResources();
    void importTaskResources();

    // The sheet's controls (null before the sheet is made, or on the other panel form).
    QXPanelTable* tableView(Table table) const { return m_tableViews[table == Table::Resources ? 0 : 1].get(); }
    HSDateTimeField* beginDateFieldView() const { return m_beginDateField.get(); }
    HSDateTimeField* endDateFieldView() const { return m_endDateField.get(); }
    const std::vector<std::shared_ptr<platform::TextField>>& timeFieldViews() const { return m_timeFieldViews; }
    platform::PopUpButton* calendarPopUp() const { return m_calendarPopUp.get(); }
    void refreshKeyFields() override;
    static std::vector<std::string> resourceTypeTitles();

private:
    void registerKeys();
    void buildSheet();
    void makeTable(Table table, platform::View& section, int column, double height);
    void timeFieldEdited(int64_t tag, platform::TextField& field);
    void beginEditingAddedResource();
    void refreshCalendars();
    void setScheduleFromStart(bool fromStart);
    std::shared_ptr<QXTaskResourceNode> resourceAtRow(int64_t row) const;
    void writeRate(QXTaskResourceNode& resource, const std::string& text);
    std::optional<std::string> chooseFile(bool save, const std::string& defaultsKey, const std::string& name);
    void showAlert(const std::string& title, const std::string& message);
    std::shared_ptr<QXStyleNode> documentStyle() const;

    std::string m_section;
    int64_t m_currentCal = 0;
    std::shared_ptr<QXCalendarNode> m_selectedCalendar;
    std::shared_ptr<QXCalendarNode> m_defaultCalendar;
    std::optional<std::vector<std::string>> m_cals;
    std::vector<QXCalendarPicker::Item> m_selectionDates;
    std::shared_ptr<QXCalendarPicker> m_picker;
    std::vector<TimeField> m_timeFields{5};
    std::set<int64_t> m_selectedRows[2];
    std::optional<int64_t> m_editedRow;
    QXDocumentNode* m_observedDocument = nullptr;
    std::shared_ptr<QXPanelTable> m_tableViews[2];
    std::shared_ptr<HSDateTimeField> m_beginDateField;
    std::shared_ptr<HSDateTimeField> m_endDateField;
    std::shared_ptr<platform::PopUpButton> m_calendarPopUp;
    std::shared_ptr<platform::PopUpButton> m_placementPopUp;
    std::vector<std::shared_ptr<platform::TextField>> m_timeFieldViews;
};
