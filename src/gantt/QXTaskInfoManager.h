#pragma once

#include "gantt/QXPanelController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QXBranchNode;
class QXTaskNode;
class QXTaskRelationNode;
class QXTaskResourceNode;
namespace platform {
class Menu;
class MenuItem;
class PopUpButton;
} // namespace platform

inline constexpr const char QXTaskInfoManagerGeneral[] = "GEN";
inline constexpr const char QXTaskInfoManagerResources[] = "RES";
inline constexpr const char QXTaskInfoManagerPredecessors[] = "PRE";
inline constexpr const char PredecessorsColumnEntry[] = "ENTRY";
inline constexpr const char PredecessorsColumnName[] = "NAME";
inline constexpr const char PredecessorsColumnType[] = "TYPE";
inline constexpr const char PredecessorsColumnLag[] = "LAG";
inline constexpr const char TResourcesColumnName[] = "NAME";
inline constexpr const char TResourcesColumnLabel[] = "LABEL";
inline constexpr const char TResourcesColumnUnit[] = "UNIT";
inline constexpr const char TResourcesColumnCost[] = "COST";

// The task information sheet: dates, duration and unit, completion, priority, title, constraint, deadline,
// the task flags and scheduling type of the branches selected in a document window, with the tables of
// predecessor links, resource assignments and branch resources. Every edit goes to the model at once; the
// sheet follows the window's selection while it is open. On another time scale than project management only
// the branch keys and the branch resources table act.
class QXTaskInfoManager : public QXPanelController {
public:
    enum class Table { Predecessors, Resources, ResourcesTM };

    // A new controller for every showing.
    static std::shared_ptr<QXTaskInfoManager> manager();
    QXTaskInfoManager();
    ~QXTaskInfoManager() override;

    const std::string& section() const { return m_section; }
    void setSection(std::string section) { m_section = std::move(section); }
    QXTaskNode* item() const { return m_item; }
    void setItem(QXTaskNode* item) { m_item = item; }
    QXTaskNode* item2() const { return m_item2; }
    void setItem2(QXTaskNode* item) { m_item2 = item; }
    bool isProjectManagement() const;
    void beginSheetForWindowController(QXWindowControlling* controller, platform::Window* window);
    void invalidate() override;

    void selectionWillChange() override;
    void selectionDidChange() override;
    void updateControls() override;
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode* node, const std::string& property) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;

    const std::vector<std::shared_ptr<QXBranchNode>>& branches() const { return m_branches; }
    const std::vector<std::shared_ptr<QXTaskNode>>& tasks() const { return m_tasks; }

    // The four date fields as the sheet shows them.
    struct DateField {
        std::optional<HSDateTime> value;
        std::string placeholder;
        bool editable = false;
        bool enabled = false;
    };
    enum DateFieldKind { BeginField, EndField, DeadlineField, ConstraintField };
    const DateField& dateField(DateFieldKind kind) const { return m_dateFields[kind]; }
    void beginDateAction(const std::optional<HSDateTime>& date);
    // With the picker's end-time option used for this very edit, the day's end of work in the project
    // calendar; a typed date keeps the time the model gives it.
    void endDateAction(const std::optional<HSDateTime>& date, bool endTimeOption = false);
    // From the check box (on: today, off: none) or from the field (its date or none).
    void deadlineCheckAction(bool on);
    void deadlineFieldAction(const std::optional<HSDateTime>& date);
    void constraintDateCheckAction(bool on);
    void constraintDateFieldAction(const std::optional<HSDateTime>& date);

    // The constraint types offered for a task (tag = type code); null without a task.
    static std::shared_ptr<platform::Menu> constraintTypesForTask(const QXTaskNode* task);
    // The constraint types' titles (not localized), by tag.
    static const std::vector<const char*>& constraintTitles();
    const std::shared_ptr<platform::Menu>& constraintMenu() const { return m_constraintMenu; }
    // The completion box: 0, 10, ... 100, and typed text completed with a percent sign.
    static int64_t numberOfItemsInComboBox() { return 11; }
    static int64_t comboBoxObjectValueForItemAtIndex(int64_t index) { return index * 10; }
    static std::string comboBoxCompletedString(const std::string& text);

    // Tables.
    int64_t numberOfRows(Table table) const;
    QXPanelValue objectValue(Table table, const std::string& column, int64_t row) const;
    bool shouldEdit(Table table, const std::string& column, int64_t row) const;
    void setObjectValue(Table table, const QXPanelValue& value, const std::string& column, int64_t row);
    void setSelectedRows(Table table, std::set<int64_t> rows) { m_selectedRows[int(table)] = std::move(rows); }
    const std::set<int64_t>& selectedRows(Table table) const { return m_selectedRows[int(table)]; }
    // The tasks the adding row of the predecessors table offers (none means the plain cell).
    std::vector<std::shared_ptr<QXTaskNode>> predecessorCandidates() const;
    // The menu of the adding row: one item per candidate, "#<entry> <title>".
    std::shared_ptr<platform::Menu> addPredecessorMenu() const;
    // The resources the adding row of a resources table offers, by name.
    std::vector<std::string> resourceCandidates() const;
    void addResource();
    std::optional<int64_t> editedRow() const { return m_editedRow; }
    void removeResource();
    void deleteRelation();
    void addPredecessor(QXTaskNode* predecessor);
    static std::vector<std::string> linkTypeTitles();

    // The sheet's controls (null before the sheet is made, or on the other panel form).
    QXPanelTable* tableView(Table table) const { return m_tableViews[int(table)].get(); }
    HSDateTimeField* dateFieldView(DateFieldKind kind) const { return m_dateFieldViews[kind].get(); }
    platform::PopUpButton* constraintPopUp() const { return m_constraintPopUp.get(); }
    void refreshKeyFields() override;

private:
    void registerKeys();
    void computeDateFields();
    void buildSheet();
    void buildGeneralSection(platform::View& section);
    std::shared_ptr<QXPanelTable> makeTable(Table table, platform::View& section, int column, double height);
    std::string displayValue(Table table, const std::string& column, int64_t row) const;
    std::shared_ptr<platform::Menu> menuForCell(Table table, const std::string& column, int64_t row);
    void chooseItem(Table table, const platform::MenuItem& item, const std::string& column, int64_t row);
    void beginEditingAddedResource();
    QXBranchNode* firstBranch() const { return m_branches.empty() ? nullptr : m_branches.front().get(); }
    QXTaskNode* firstTask() const { return m_tasks.empty() ? nullptr : m_tasks.front().get(); }
    void setConstraintType(int32_t type);
    void setDeadlines(const std::optional<HSDateTime>& date);
    void setConstraintDates(const std::optional<HSDateTime>& date);
    std::shared_ptr<QXTaskRelationNode> relationAtRow(int64_t row) const;
    std::shared_ptr<QXTaskResourceNode> branchResourceAtRow(int64_t row) const;
    std::vector<std::shared_ptr<QXBranchNode>> currentSelectionBranches() const;
    void showInvalidAddressAlert();

    std::string m_section;
    QXTaskNode* m_item = nullptr;
    QXTaskNode* m_item2 = nullptr;
    std::vector<std::shared_ptr<QXBranchNode>> m_branches;
    std::vector<std::shared_ptr<QXTaskNode>> m_tasks;
    DateField m_dateFields[4];
    std::shared_ptr<platform::Menu> m_constraintMenu;
    std::set<int64_t> m_selectedRows[3];
    std::optional<int64_t> m_editedRow;
    std::shared_ptr<QXPanelTable> m_tableViews[3];
    std::shared_ptr<HSDateTimeField> m_dateFieldViews[4];
    std::shared_ptr<platform::PopUpButton> m_constraintPopUp;
};
