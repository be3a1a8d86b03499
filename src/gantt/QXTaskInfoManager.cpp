/*
 * Keeps a form for the selected branches in step with the model and writes edits back to it.
 * registerKeys binds form keys to getters and setters over two shared lists, the selected branches
 * and, on a project-management document, their tasks. selectionWillChange must empty those lists
 * before selectionDidChange refills them and registers as observer. Notifications from the
 * observed nodes lead to updateControls, which recomputes the date fields before the form is
 * redrawn. Start and finish edits take the controller's current selection instead of the lists.
 */
#include "gantt/QXTaskInfoManager.h"

#include "gantt/QXPanelTable.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "project/QXWeekDayNode.h"
#include "views/QXWindowControlling.h"

#include <cmath>

namespace {

// The time scale type that marks a project-management document; the one below just changes how
// completion is shown.
constexpr int32_t TaskInfoManagementScale = 6;
constexpr int32_t TaskManagementScale = 5;
// In this layout selectionDidChange loads nothing, so the lists stay empty.
constexpr int PrintLayout = 9;

std::optional<HSDateTime> today() {
    return HSDateTime::currentDate().dateWithResolution(2);
}

// Two missing dates are equal and a missing one differs from a present one; otherwise just the
// base seconds are compared.
bool sameDate(const std::optional<HSDateTime>& a, const std::optional<HSDateTime>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->baseSeconds() == b->baseSeconds();
}

} // namespace

std::shared_ptr<QXTaskInfoManager> QXTaskInfoManager::manager() {
    return std::make_shared<QXTaskInfoManager>();
}

QXTaskInfoManager::QXTaskInfoManager() {
    registerKeys();
}

QXTaskInfoManager::~QXTaskInfoManager() {
    selectionWillChange();
}

bool QXTaskInfoManager::isProjectManagement() const {
    auto* document = documentNode();
    return document && document->timeScaleType() == TaskInfoManagementScale;
}

void QXTaskInfoManager::registerKeys() {
    // These helpers are locals, so the keys capture them by copy; they hold this and read the
    // lists when called, which lets keys registered once in the constructor serve later
    // selections.
    auto forTasks = [this](auto read) { return mixedValue(m_tasks, read); };
    auto eachTask = [this](auto write) {
        for (const auto& task : m_tasks)
            write(*task);
    };
    auto eachBranch = [this](auto write) {
        for (const auto& branch : m_branches)
            write(*branch);
    };
    addKey(
        "priority", [=, this] { return mixedValue(m_branches, [](QXBranchNode& b) { return b.priority(); }); },
        [=](const QXPanelValue& v) { eachBranch([&](QXBranchNode& b) { b.setPriority(v.integerValue()); }); });
    addKey(
        "completion",
        [this] {
            auto* document = documentNode();
            if (document && document->timeScaleType() == TaskManagementScale) {
                if (m_branches.empty())
                    return QXPanelValue::notApplicable();
                // The nearest multiple of ten, ties to the even one.
                const double tens = double(m_branches.back()->complete()) / 10.0;
                // For example 25 gives 2.5, rounded to 2 and shown as 20, while 35 gives 3.5 and
                // shows 40.
                return QXPanelValue(int64_t(std::nearbyint(tens)) * 10);
            }
            return mixedValue(m_branches, [](QXBranchNode& b) { return b.complete(); });
        },
        [=](const QXPanelValue& v) { eachBranch([&](QXBranchNode& b) { b.setComplete(v.integerValue()); }); });
    addKey(
        "duration",
        [this] {
            QXBranchNode* branch = firstBranch();
            if (!branch)
                return QXPanelValue(std::string());
            auto project = documentNode() ? documentNode()->project() : nullptr;
            const QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime{};
            const int32_t format = branch->durationFormat();
            return QXPanelValue(QXTimeSpanFormatter::stringForDuration(
                QXTimeSpanFormatter::valueForDuration(branch->duration(), format, project ? &working : nullptr), format));
        },
        [this](const QXPanelValue& v) {
            QXBranchNode* branch = firstBranch();
            if (!branch)
                return;
            double number = 0;
            const int32_t format = QXTimeSpanFormatter::formatForString(v.stringValue(), &number);
            auto project = documentNode() ? documentNode()->project() : nullptr;
            const QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime{};
            // The text is read once and the same duration goes to the selected branches in turn,
            // followed by the format if it differs from the first branch's.
            const double seconds =
                QXTimeSpanFormatter::durationForValue(number, format, project ? &working : nullptr);
            const bool formatChanged = format != branch->durationFormat();
            for (const auto& b : m_branches) {
                b->setDuration(seconds);
                if (formatChanged)
                    b->setDurationFormat(format);
            }
        });
    addKey(
        "durationFormat",
        [this] {
            QXBranchNode* branch = firstBranch();
            // Falls back to 2, Days in the pop-up, when nothing is selected.
            return QXPanelValue(int64_t(branch ? QXTimeSpanFormatter::scaleForFormat(branch->durationFormat()) : 2));
        },
        [this](const QXPanelValue& v) {
            QXBranchNode* branch = firstBranch();
            if (!branch)
                return;
            const int32_t old = branch->durationFormat();
            // Changes the unit alone: the estimated and elapsed traits of the first branch's
            // format are carried into the new one, which is then given to the whole selection.
            bool elapsed = false;
            QXTimeSpanFormatter::scaleForFormat(old, &elapsed);
            const int32_t format = QXTimeSpanFormatter::formatForScale(int32_t(v.integerValue()),
                                                                       QXTimeSpanFormatter::isEstimated(old), elapsed);
            for (const auto& b : m_branches)
                b->setDurationFormat(format);
        });
    addKey("canChangeDuration", [this] {
        if (!isProjectManagement())
            return QXPanelValue(true);
        return QXPanelValue(!m_branches.empty() && m_branches.back()->canChangeDuration());
    });
    addKey(
        "branchTitle", [this] { return mixedValue(m_branches, [](QXBranchNode& b) { return b.title(); }); },
        [=](const QXPanelValue& v) { eachBranch([&](QXBranchNode& b) { b.setTitle(v.stringValue()); }); });
    addKey(
        "hiddenTaskBar", [=] { return forTasks([](QXTaskNode& t) { return t.hidden(); }); },
        [=](const QXPanelValue& v) { eachTask([&](QXTaskNode& t) { t.setHidden(v.boolValue()); }); });
    addKey(
        "milestone", [=] { return forTasks([](QXTaskNode& t) { return t.isMilestone(); }); },
        [=](const QXPanelValue& v) { eachTask([&](QXTaskNode& t) { t.setMilestone(v.boolValue()); }); });
    addKey(
        "effortDriven", [=] { return forTasks([](QXTaskNode& t) { return t.effortDriven(); }); },
        [=](const QXPanelValue& v) { eachTask([&](QXTaskNode& t) { t.setEffortDriven(v.boolValue()); }); });
    // Scheduling mode 2, Fixed Work in the task type pop-up, disables the effort driven box; with
    // no task it stays enabled.
    addKey("activeEffortDriven",
           [this] { return QXPanelValue(m_tasks.empty() || m_tasks.front()->schedulingMode() != 2); });
    addKey(
        "isDeadline", [this] { return QXPanelValue(firstTask() && firstTask()->deadline().has_value()); },
        [this](const QXPanelValue& v) {
            if (!v.boolValue()) {
                setDeadlines(std::nullopt);
            } else if (QXBranchNode* branch = firstBranch(); branch && !m_tasks.empty()) {
                // Ticking the box starts the deadline at the first branch's finish and gives that
                // one date to the tasks; without a finish the deadline is cleared.
                auto finish = branch->endDate();
                setDeadlines(finish ? finish->dateWithResolution(2) : std::nullopt);
            }
        });
    addKey(
        "constraintDate", [=] { return forTasks([](QXTaskNode& t) { return t.constraintDate(); }); },
        [this](const QXPanelValue& v) {
            if (m_tasks.size() == 1)
                m_tasks.front()->setConstraintDate(v.dateValue(), true);
            else
                for (const auto& task : m_tasks)
                    task->setConstraintDate(v.dateValue());
        });
    addKey(
        "isConstraintDate", [this] { return QXPanelValue(firstTask() && firstTask()->constraintDate().has_value()); },
        [this](const QXPanelValue& v) {
            if (!firstTask())
                return;
            const int32_t current = firstTask()->constraintType();
            // Types 0 and 1 carry no date, so ticking the box moves them to 4, Start No Earlier
            // Than; a type such as 6 already goes with a date and stays. Unticking falls back to
            // 0, and setConstraintType then clears the date.
            setConstraintType(v.boolValue() ? (current == 0 || current == 1 ? 4 : current) : 0);
        });
    addKey(
        "estimated", [=] { return forTasks([](QXTaskNode& t) { return t.estimated(); }); },
        [=](const QXPanelValue& v) { eachTask([&](QXTaskNode& t) { t.setEstimated(v.boolValue()); }); });
    addKey(
        "active", [=] { return forTasks([](QXTaskNode& t) { return t.active(); }); },
        [=](const QXPanelValue& v) { eachTask([&](QXTaskNode& t) { t.setActive(v.boolValue()); }); });
    addKey(
        "constraintType", [this] { return QXPanelValue(int64_t(firstTask() ? firstTask()->constraintType() : 0)); },
        [this](const QXPanelValue& v) { setConstraintType(int32_t(v.integerValue())); });
    addKey(
        "taskType", [this] { return QXPanelValue(int64_t(firstTask() ? firstTask()->schedulingMode() : 0)); },
        [=](const QXPanelValue& v) { eachTask([&](QXTaskNode& t) { t.setSchedulingMode(int32_t(v.integerValue())); }); });
}

void QXTaskInfoManager::setConstraintType(int32_t type) {
    if (m_tasks.empty())
        return;
    for (const auto& task : m_tasks)
        task->setConstraintType(type);
    std::optional<HSDateTime> date;
    // Types below 2 need no date and get none, which clears an old one. For the rest the date read
    // back from the tasks is used if the combined value is a valid one; failing that, as when
    // there is no date yet, the first branch's start is taken.
    if (type >= 2) {
        QXPanelValue mixed = valueForKey("constraintDate");
        if (mixed.dateValue() && HSDateTime::isValidTaskDate(*mixed.dateValue()))
            date = mixed.dateValue()->dateWithResolution(2);
        else if (QXBranchNode* branch = firstBranch())
            date = branch->beginDate();
    }
    for (const auto& task : m_tasks)
        task->setConstraintDate(date, true);
    updateControls();
}

void QXTaskInfoManager::setDeadlines(const std::optional<HSDateTime>& date) {
    for (const auto& task : m_tasks)
        task->setDeadline(date);
}

void QXTaskInfoManager::setConstraintDates(const std::optional<HSDateTime>& date) {
    for (const auto& task : m_tasks)
        task->setConstraintDate(date);
}

void QXTaskInfoManager::deadlineCheckAction(bool on) {
    setDeadlines(on ? today() : std::nullopt);
}

void QXTaskInfoManager::deadlineFieldAction(const std::optional<HSDateTime>& date) {
    setDeadlines(date);
}

void QXTaskInfoManager::constraintDateCheckAction(bool on) {
    setConstraintDates(on ? today() : std::nullopt);
}

void QXTaskInfoManager::constraintDateFieldAction(const std::optional<HSDateTime>& date) {
    setConstraintDates(date);
}

std::string QXTaskInfoManager::comboBoxCompletedString(const std::string& text) {
    return text.ends_with("%") ? text : text + "%";
}

// The index is the constraint type, so the order is fixed: constraintTypesForTask turns it into
// the item tag.
const std::vector<const char*>& QXTaskInfoManager::constraintTitles() {
    static const std::vector<const char*> titles = {
        "As Soon As Possible",   "As Late As Possible",   "Must Start On",          "Must Finish On",
        "Start No Earlier Than", "Start No Later Than",   "Finish No Earlier Than", "Finish No Later Than"};
    return titles;
}

// The two menus are built once, on first use, and shared by later calls, so a caller that wants to
// change one has to copy it first, as selectionDidChange does. A null task gives no menu.
std::shared_ptr<platform::Menu> QXTaskInfoManager::constraintTypesForTask(const QXTaskNode* task) {
    if (!task)
        return nullptr;
    auto build = [](bool summary) {
        auto menu = std::make_shared<platform::Menu>();
        for (int64_t tag = 0; tag < 8; ++tag) {
            // A summary task is offered just types 0, 4 and 5, the tags keeping their numbers
            // although the items move up.
            if (summary && tag != 0 && tag != 4 && tag != 5)
                continue;
            menu->addItemWithTitle(platform::localizedString(constraintTitles()[size_t(tag)]))->setTag(tag);
        }
        return menu;
    };
    static const std::shared_ptr<platform::Menu> summaryMenu = build(true);
    static const std::shared_ptr<platform::Menu> fullMenu = build(false);
    return task->isSummary() ? summaryMenu : fullMenu;
}

// ---- Opening and selection

void QXTaskInfoManager::invalidate() {
    // The tables' delete target is this controller: let go of it with the sheet.
    for (auto& table : m_tableViews)
        if (table)
            table->setDeleteTarget(nullptr);
    selectionWillChange();
    QXPanelController::invalidate();
}

// Unregisters before the lists are cleared, since they are the record of which nodes are being
// observed. A second call finds empty lists and does nothing.
void QXTaskInfoManager::selectionWillChange() {
    for (const auto& branch : m_branches)
        branch->removeObserver(this);
    for (const auto& task : m_tasks)
        task->removeObserver(this);
    m_branches.clear();
    m_tasks.clear();
}

void QXTaskInfoManager::selectionDidChange() {
    if (!m_branches.empty())
        platform::assertionFailure("[_branches count] == 0");
    if (!controller() || controller()->documentLayout() == PrintLayout)
        return;
    if (selection())
        m_branches = selection()->allBranches();
    // Shares ownership with the manager while pointing at its HSObserver base; shared_from_this
    // needs the manager to be owned by a shared_ptr, as manager() arranges.
    auto self = std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this));
    for (const auto& branch : m_branches)
        branch->addObserver(self);
    if (isProjectManagement()) {
        // Branches without a task are passed over, so m_tasks can be shorter than m_branches; on
        // other documents it stays empty and the task keys have nothing to act on.
        for (const auto& branch : m_branches)
            if (auto task = std::dynamic_pointer_cast<QXTaskNode>(branch->task())) {
                m_tasks.push_back(task);
                task->addObserver(self);
            }
        m_constraintMenu = m_tasks.empty() ? nullptr : constraintTypesForTask(m_tasks.front().get())->copy();
    }
    updateControls();
}

// The property name is not looked at: a change to an observed node refreshes the form as a whole.
void QXTaskInfoManager::notifiedOfBranchNodeDidChangeProperty(QXBranchNode*, const std::string&) {
    updateControls();
}

void QXTaskInfoManager::notifiedOfTaskNodeDidChangeProperty(QXTaskNode*, const std::string&) {
    updateControls();
}

void QXTaskInfoManager::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string&) {
    updateControls();
}

// Dates go first, because refreshKeyFields draws what computeDateFields left in m_dateFields.
void QXTaskInfoManager::updateControls() {
    computeDateFields();
    refreshKeyFields();
}

// Starts from blank fields, and outside project management leaves them so. Otherwise a field ends
// up either with the date of the first branch or task, or with a placeholder when a difference
// within the selection was found.
void QXTaskInfoManager::computeDateFields() {
    for (auto& field : m_dateFields)
        field = {};
    if (!isProjectManagement())
        return;
    QXBranchNode* first = firstBranch();
    QXTaskNode* task = firstTask();
    bool differs[4] = {false, false, false, false};
    if (first) {
        for (size_t i = 1; i < m_branches.size() && !(differs[BeginField] && differs[EndField]); ++i) {
            QXBranchNode& branch = *m_branches[i];
            QXTaskNode* other = i < m_tasks.size() ? m_tasks[i].get() : nullptr;
            differs[BeginField] |= !sameDate(branch.beginDate(), first->beginDate());
            differs[EndField] |= !sameDate(branch.endDate(), first->endDate());
            if (task && other) {
                differs[DeadlineField] |= !sameDate(other->deadline(), task->deadline());
                differs[ConstraintField] |= !sameDate(other->constraintDate(), task->constraintDate());
            }
        }
    }
    const bool selected = first != nullptr;
    // The order must follow the field kinds, as one index picks from values, differs and
    // m_dateFields alike.
    const std::optional<HSDateTime> values[4] = {
        first ? first->beginDate() : std::nullopt, first ? first->endDate() : std::nullopt,
        task ? task->deadline() : std::nullopt, task ? task->constraintDate() : std::nullopt};
    for (int kind = 0; kind < 4; ++kind) {
        DateField& field = m_dateFields[kind];
        // A mixed field gets a placeholder and no value, but stays editable so that one new date
        // can be given to the whole selection.
        if (differs[kind]) {
            field.editable = true;
            field.enabled = kind != BeginField || selected;
            field.placeholder = platform::localizedString("Multiple Values");
            continue;
        }
        field.value = values[kind];
        switch (kind) {
        case BeginField:
            field.editable = field.enabled = selected;
            break;
        case EndField:
            // Unless the finishes are mixed, a finish can be entered only once the first branch
            // has a start.
            field.enabled = selected && first->beginDate().has_value();
            field.editable = field.enabled;
            break;
        default:
            // Deadline and constraint fields open up when a date exists, which the check box above
            // them supplies: ticking it sets one, and the next refresh enables the field.
            field.enabled = values[kind].has_value();
            field.editable = selected && field.enabled;
            break;
        }
    }
}

// Asks the controller afresh instead of using m_branches, and returns the list by value, empty
// without a controller or selection.
std::vector<std::shared_ptr<QXBranchNode>> QXTaskInfoManager::currentSelectionBranches() const {
    auto current = controller() ? controller()->selection() : nullptr;
    return current ? current->allBranches() : std::vector<std::shared_ptr<QXBranchNode>>{};
}

void QXTaskInfoManager::beginDateAction(const std::optional<HSDateTime>& date) {
    for (const auto& branch : currentSelectionBranches())
        branch->setBeginDate(date);
}

void QXTaskInfoManager::endDateAction(const std::optional<HSDateTime>& date, bool endTimeOption) {
    std::optional<HSDateTime> finish = date;
    auto project = documentNode() ? documentNode()->project() : nullptr;
    // The end-of-work date replaces the given one just when a date, the option and a project are
    // all there; a cleared field passes through as an empty date and is set as such on the
    // branches.
    if (date && endTimeOption && project)
        finish = endOfWorkOfDay(*project, *date);
    for (const auto& branch : currentSelectionBranches())
        branch->setEndDate(finish);
}
