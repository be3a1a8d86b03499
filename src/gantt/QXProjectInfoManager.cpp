/*
 * Feeds a settings panel from the current document and writes edits back to its project, style and
 * task resources. Values travel through named keys registered in the constructor, whose getters
 * and setters look the document up on each call, so a change of document needs no new
 * registration. The resource tables work by row index instead, with one extra row after the last
 * resource that creates a new one. Button presses arrive as a tag and are dispatched to the
 * matching action. The observer link follows the controller: controllerWillChange drops it from
 * the old document and controllerDidChange attaches it to the new one.
 */
#include "gantt/QXProjectInfoManager.h"

#include "gantt/QXResourceList.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "project/QXProjectNode.h"
#include "project/QXRateFormatter.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "utilities/QXStringPathExtension.h"
#include "views/QXWindowControlling.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t ProjectInfoManagementScale = 6;
constexpr int32_t ProjectInfoMaterialResource = 0;
// Has two uses in writeRate: the format stored for material resources, and the result that makes a
// typed unit unacceptable for other resources.
constexpr int64_t MaterialRateFormat = 8;
constexpr int64_t PerHourRateFormat = 2;

// Turns the hours shown in the panel into the whole minutes the project stores: 7.5 becomes 450,
// and 0.01 (0.6 minutes) becomes 1.
int64_t minutesOfHours(double hours) {
    return std::llround(hours * 60); // halves away from zero
}

int32_t unitIndexOfFormat(int32_t format) {
    return QXTimeSpanFormatter::scaleForFormat(format);
}

// The unit index alone cannot express whether a duration is estimated or elapsed, so both flags
// are read from the old format and carried into the new one. Changing the unit therefore keeps
// them.
int32_t formatOfUnitIndex(int32_t index, int32_t oldFormat) {
    bool elapsed = false;
    QXTimeSpanFormatter::scaleForFormat(oldFormat, &elapsed);
    return QXTimeSpanFormatter::formatForScale(index, QXTimeSpanFormatter::isEstimated(oldFormat), elapsed);
}

std::string numberText(double value, int64_t decimals) {
    return platform::format("%.*f", int(std::clamp<int64_t>(decimals, 0, 10)), value);
}

// The number that begins at the first decimal digit of the text; none without a digit.
std::optional<double> leadingNumber(const std::string& text) {
    // Starting at the first digit skips a currency symbol or spaces in front, and strtod stops at
    // the first character that cannot continue the number, so "$ 12.50/h" yields 12.5.
    const size_t digit = text.find_first_of("0123456789");
    if (digit == std::string::npos)
        return std::nullopt;
    return std::strtod(text.c_str() + digit, nullptr);
}

} // namespace

// The shared_ptr is required and not just convenient: controllerDidChange calls shared_from_this,
// which throws on an object that no shared_ptr owns.
std::shared_ptr<QXProjectInfoManager> QXProjectInfoManager::manager() {
    return std::make_shared<QXProjectInfoManager>();
}

// The picker gets this object as a plain pointer, both as delegate and inside the action, so
// neither keeps the manager alive.
QXProjectInfoManager::QXProjectInfoManager() {
    m_picker = std::make_shared<QXCalendarPicker>();
    m_picker->setDelegate(this);
    m_picker->setAction([this](QXCalendarPicker& picker) { setSelectionDates(picker.selection()); });
    registerKeys();
}

// Undoes the two links made with plain pointers. The picker is itself shared and could outlast
// this object, so its delegate is cleared, and the document must not go on notifying a destroyed
// observer.
QXProjectInfoManager::~QXProjectInfoManager() {
    if (m_picker)
        m_picker->setDelegate(nullptr);
    if (m_observedDocument)
        m_observedDocument->removeFromObservers(this);
}

// Also false when there is no document, so callers need no separate check for that.
bool QXProjectInfoManager::isProjectManagement() const {
    auto* document = documentNode();
    return document && document->timeScaleType() == ProjectInfoManagementScale;
}

std::shared_ptr<QXStyleNode> QXProjectInfoManager::documentStyle() const {
    auto* document = documentNode();
    return document ? document->style() : nullptr;
}

// Binds each key to a getter and, where the value can be edited, a setter. Getters that need a
// project or style return an empty QXPanelValue when it is missing, and the matching setters then
// leave the model alone. Keys added with a getter only, such as currencyPlacements, are read-only.
void QXProjectInfoManager::registerKeys() {
    // Later lambdas copy this helper, not its result, so the project is looked up afresh on each
    // read or write.
    auto project = [this] { return documentNode() ? documentNode()->project() : nullptr; };
    addKey(
        "scheduleFromStart", [=] { return project() ? QXPanelValue(int64_t(project()->scheduleFromStart())) : QXPanelValue(); },
        [this](const QXPanelValue& v) { setScheduleFromStart(v.boolValue()); });
    // The model holds minutes and the field shows hours: 450 is displayed as 7.5, and entering 7.5
    // stores 450 again.
    addKey(
        "hoursPerDay", [=] { return project() ? QXPanelValue(float(project()->workingTimePerDay()) / 60.0f) : QXPanelValue(); },
        [=](const QXPanelValue& v) {
            if (auto p = project())
                p->setWorkingTimePerDay(minutesOfHours(v.doubleValue()));
        });
    addKey(
        "hoursPerWeek", [=] { return project() ? QXPanelValue(float(project()->workingTimePerWeek()) / 60.0f) : QXPanelValue(); },
        [=](const QXPanelValue& v) {
            if (auto p = project())
                p->setWorkingTimePerWeek(minutesOfHours(v.doubleValue()));
        });
    addKey(
        "daysPerMonth", [=] { return project() ? QXPanelValue(project()->workingDaysPerMonth()) : QXPanelValue(); },
        [=](const QXPanelValue& v) {
            if (auto p = project())
                p->setWorkingDaysPerMonth(v.integerValue());
        });
    addKey(
        "defaultDurationFormat",
        [=] { return project() ? QXPanelValue(int64_t(unitIndexOfFormat(project()->defaultDurationFormat()))) : QXPanelValue(); },
        [=](const QXPanelValue& v) {
            // The present format is passed along because formatOfUnitIndex takes the estimated and
            // elapsed flags from it.
            if (auto p = project())
                p->setDefaultDurationFormat(formatOfUnitIndex(int32_t(v.integerValue()), p->defaultDurationFormat()));
        });
    addKey(
        "documentDefaultTaskEffortDriven",
        [this] { return documentStyle() ? QXPanelValue(documentStyle()->documentDefaultTaskEffortDriven()) : QXPanelValue(); },
        [this](const QXPanelValue& v) {
            if (auto s = documentStyle())
                s->setDocumentDefaultTaskEffortDriven(v.boolValue());
        });
    addKey(
        "documentDefaultTaskSchedulingMode",
        [this] {
            return documentStyle() ? QXPanelValue(int64_t(documentStyle()->documentDefaultTaskSchedulingMode())) : QXPanelValue();
        },
        [this](const QXPanelValue& v) {
            if (auto s = documentStyle())
                s->setDocumentDefaultTaskSchedulingMode(int32_t(v.integerValue()));
        });
    addKey(
        "currencyDigits",
        [this] { return documentStyle() ? QXPanelValue(documentStyle()->documentCurrencyDecimals()) : QXPanelValue(); },
        [this](const QXPanelValue& v) {
            if (auto s = documentStyle())
                s->setDocumentCurrencyDecimals(v.integerValue());
            // The placement samples are built from the digits and the symbol, so a change to
            // either must refresh the other fields as well.
            updateControls();
        });
    addKey(
        "currencySymbol",
        [this] {
            return documentStyle() ? QXPanelValue(documentStyle()->documentCurrencySymbols().value_or(std::string()))
                                   : QXPanelValue();
        },
        [this](const QXPanelValue& v) {
            if (auto s = documentStyle())
                s->setDocumentCurrencySymbols(v.stringValue());
            updateControls();
        });
    addKey("currencyPlacements", [this] {
        platform::PropertyValue::Array samples;
        for (const auto& sample : currencyPlacements())
            samples.emplace_back(sample);
        return QXPanelValue(platform::PropertyValue(samples));
    });
    addKey(
        "currencyPlacementIndex",
        [this] { return documentStyle() ? QXPanelValue(int64_t(documentStyle()->documentCurrencyMode())) : QXPanelValue(); },
        [this](const QXPanelValue& v) {
            if (auto s = documentStyle())
                s->setDocumentCurrencyMode(int32_t(v.integerValue()));
        });
    // Looks at the selection of the Resources table only; rows selected in ResourcesTM do not
    // affect this key.
    addKey("shouldDeleteResource", [this] { return QXPanelValue(!selectedRows(Table::Resources).empty()); });
    addKey("canExportResources",
           [this] { return QXPanelValue(documentNode() && !documentNode()->taskResources().empty()); });
    addKey(
        "currentCalendar", [this] { return QXPanelValue(m_currentCal); },
        [this](const QXPanelValue& v) { setCurrentCalendar(v.integerValue()); });
}

// ---- Opening and refreshing

void QXProjectInfoManager::invalidate() {
    m_picker->setDelegate(nullptr);
    m_selectedCalendar.reset();
    m_defaultCalendar.reset();
    QXPanelController::invalidate();
}

// Uses the remembered pointer and not documentNode(), so that the removal reaches the document
// that was actually subscribed to. Setting it to null keeps the destructor from removing the
// observer a second time.
void QXProjectInfoManager::controllerWillChange() {
    if (m_observedDocument)
        m_observedDocument->removeFromObservers(this);
    m_observedDocument = nullptr;
}

// The observer pointer shares ownership with this object but points at its HSObserver base, so no
// second reference count is created for the same object.
void QXProjectInfoManager::controllerDidChange() {
    m_observedDocument = documentNode();
    if (m_observedDocument)
        m_observedDocument->addToObservers(
            std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this)));
}

void QXProjectInfoManager::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) {
    if (property != "taskResources")
        return;
    // Discarded before updateControls, so the refresh that follows does not start from the earlier
    // list.
    m_cals.reset();
    updateControls();
}

// Calendars are refreshed first, so that the key fields, currentCalendar among them, are read
// afterwards. Without a controller or on another time scale only the key fields are refreshed.
void QXProjectInfoManager::updateControls() {
    if (controller() && isProjectManagement())
        refreshCalendars();
    refreshKeyFields();
}

// Starts from the project's own start date and lets a root branch replace it only when it begins
// earlier. With a project start on the 10th and roots beginning on the 12th and the 8th, the
// result is the 8th. Roots without a date are skipped, and only root branches are looked at, not
// their descendants.
std::optional<HSDateTime> QXProjectInfoManager::minDate() const {
    auto* document = documentNode();
    auto project = document ? document->project() : nullptr;
    if (!project)
        return std::nullopt;
    std::optional<HSDateTime> earliest = project->projectStartDate();
    for (const auto& root : document->rootBranches())
        if (auto date = root->beginDate(); date && date->compare(earliest) < 0)
            earliest = date;
    return earliest;
}

// Mirror of minDate: the latest of the project's finish date and the end dates of the root
// branches.
std::optional<HSDateTime> QXProjectInfoManager::maxDate() const {
    auto* document = documentNode();
    auto project = document ? document->project() : nullptr;
    if (!project)
        return std::nullopt;
    std::optional<HSDateTime> latest = project->projectFinishDate();
    for (const auto& root : document->rootBranches())
        if (auto date = root->endDate(); date && date->compare(latest) > 0)
            latest = date;
    return latest;
}

// When scheduling from the start, the start date is an input and is shown as stored; otherwise it
// is derived from the branches through minDate. finishFieldDate applies the same rule the other
// way round.
std::optional<HSDateTime> QXProjectInfoManager::startFieldDate() const {
    auto project = documentNode() ? documentNode()->project() : nullptr;
    if (!project)
        return std::nullopt;
    return project->scheduleFromStart() ? std::optional(project->projectStartDate()) : minDate();
}

std::optional<HSDateTime> QXProjectInfoManager::finishFieldDate() const {
    auto project = documentNode() ? documentNode()->project() : nullptr;
    if (!project)
        return std::nullopt;
    return project->scheduleFromStart() ? maxDate() : std::optional(project->projectFinishDate());
}

// A change of direction turns a derived date into a stored one. The date the field has been
// showing, from minDate or maxDate, is written to the project before the flag flips, so the
// displayed value carries over as the new fixed date. The controls are refreshed even when the
// direction stays the same.
void QXProjectInfoManager::setScheduleFromStart(bool fromStart) {
    auto project = documentNode() ? documentNode()->project() : nullptr;
    if (!project)
        return;
    if (fromStart != project->scheduleFromStart()) {
        if (fromStart) {
            if (auto date = minDate())
                project->setProjectStartDate(*date);
        } else if (auto date = maxDate()) {
            project->setProjectFinishDate(*date);
        }
        project->setScheduleFromStart(fromStart);
    }
    updateControls();
}

void QXProjectInfoManager::beginDateAction(const std::optional<HSDateTime>& date) {
    auto project = documentNode() ? documentNode()->project() : nullptr;
    if (project && date)
        project->setProjectStartDate(*date);
}

void QXProjectInfoManager::endDateAction(const std::optional<HSDateTime>& date, bool endTimeOption) {
    auto project = documentNode() ? documentNode()->project() : nullptr;
    if (!project || !date)
        return;
    // endOfWorkOfDay can come back empty, in which case the finish date stays as it was.
    const auto finish = endTimeOption ? endOfWorkOfDay(*project, *date) : date;
    if (finish)
        project->setProjectFinishDate(*finish);
}

// Returns one sample for each placement: for "$" and 2 decimals these are "$1.00", "1.00$", "$
// 1.00" and "1.00 $". currencyPlacementIndex stores its index directly as the document's currency
// mode, so the order here must stay in step with the mode values.
std::vector<std::string> QXProjectInfoManager::currencyPlacements() const {
    auto style = documentStyle();
    const std::string symbol = style ? style->documentCurrencySymbols().value_or(std::string()) : std::string();
    const std::string amount = numberText(1.0, style ? style->documentCurrencyDecimals() : 2);
    return {symbol + amount, amount + symbol, symbol + " " + amount, amount + " " + symbol};
}

// ---- Resources tables

std::shared_ptr<QXTaskResourceNode> QXProjectInfoManager::resourceAtRow(int64_t row) const {
    auto* document = documentNode();
    if (!document || row < 0 || row >= int64_t(document->taskResources().size()))
        return nullptr;
    return document->taskResources()[size_t(row)];
}

// The extra one is the adding row, so an empty document still has one row, while a missing
// document has none.
int64_t QXProjectInfoManager::numberOfRows(Table) const {
    auto* document = documentNode();
    return document ? int64_t(document->taskResources().size()) + 1 : 0;
}

QXPanelValue QXProjectInfoManager::objectValue(Table table, const std::string& column, int64_t row) const {
    auto resource = resourceAtRow(row);
    if (!resource)
        return {};
    if (column == PResourcesColumnName)
        return QXPanelValue(resource->name().value_or(std::string()));
    if (column == PResourcesColumnLabel) {
        // The label column shows one of two properties: the material label for a material resource
        // in the Resources table, and the address in the other cases. setObjectValue makes the
        // same choice when writing, and the two must agree or an edit would land in a property
        // that is not displayed.
        if (table == Table::ResourcesTM || resource->type() != ProjectInfoMaterialResource)
            return QXPanelValue(resource->address().value_or(std::string()));
        return QXPanelValue(resource->materialLabel().value_or(std::string()));
    }
    if (column == PResourcesColumnRate) {
        auto style = documentStyle();
        // Without a style the rate is formatted with no currency symbol, mode 0 and two decimals.
        return QXPanelValue(QXRateFormatter::stringForRate(
            resource->standardRateUsingFormat(), resource->standardRateFormat(), resource->type(),
            style ? style->documentCurrencySymbols().value_or(std::string()) : std::string(),
            style ? style->documentCurrencyMode() : 0, int32_t(style ? style->documentCurrencyDecimals() : 2)));
    }
    if (column == PResourcesColumnType)
        return QXPanelValue(int64_t(resource->type()));
    return {};
}

// The adding row accepts a name only, since there is no resource yet to hold the other values. The
// type column is refused here, although setObjectValue does accept a type.
bool QXProjectInfoManager::shouldEdit(Table table, const std::string& column, int64_t row) const {
    if (row == numberOfRows(table) - 1)
        return column == PResourcesColumnName;
    return column == PResourcesColumnName || column == PResourcesColumnLabel || column == PResourcesColumnRate;
}

void QXProjectInfoManager::showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->runModal();
}

void QXProjectInfoManager::setObjectValue(Table table, const QXPanelValue& value, const std::string& column,
                                          int64_t row) {
    auto* document = documentNode();
    if (!document)
        return;
    // Must be checked before resourceAtRow, which finds nothing for this row. A name without text
    // adds no resource, but the controls are refreshed either way.
    if (row == numberOfRows(table) - 1) {
        if (column == PResourcesColumnName && QXResourceList::hasText(value.stringValue()))
            QXResourceList::addTaskResourceForName(*document, value.stringValue());
        updateControls();
        return;
    }
    auto resource = resourceAtRow(row);
    if (!resource)
        return;
    if (column == PResourcesColumnName) {
        resource->setName(value.stringValue());
    } else if (column == PResourcesColumnLabel) {
        const std::string text = value.stringValue();
        if (table == Table::Resources && resource->type() == ProjectInfoMaterialResource) {
            // An empty text skips the e-mail check and clears the address; a rejected address
            // leaves the stored one unchanged.
            resource->setMaterialLabel(text);
        } else if (!text.empty() && !isValidAsEmail(text)) {
            platform::Application::shared().beep();
            showAlert(platform::localizedString("Invalid format."),
                      platform::localizedString(
                          "You have entered an invalid email address. Please enter a valid address."));
        } else {
            resource->setAddress(text);
        }
    } else if (column == PResourcesColumnRate) {
        writeRate(*resource, value.stringValue());
    } else if (column == PResourcesColumnType) {
        resource->setType(int32_t(value.integerValue()));
    }
}

// Splits text such as "50/unit" into a number and a rate format. Without a digit nothing is
// written. A material resource gets MaterialRateFormat whatever follows a slash, while another
// resource uses the unit after the last slash, or the per-hour format when there is no slash: "50"
// is stored as 50 with PerHourRateFormat.
void QXProjectInfoManager::writeRate(QXTaskResourceNode& resource, const std::string& text) {
    auto number = leadingNumber(text);
    if (!number)
        return;
    int64_t format = MaterialRateFormat;
    if (resource.type() != ProjectInfoMaterialResource) {
        format = PerHourRateFormat;
        if (const size_t slash = text.rfind('/'); slash != std::string::npos) {
            auto unit = QXTaskResourceNode::rateFormatForString(text.substr(slash + 1));
            // A unit word that names no time unit would turn the work resource into a material one.
            if (!unit || *unit == MaterialRateFormat) {
                platform::Application::shared().beep();
                return;
            }
            format = *unit;
        }
    }
    resource.setStandardRateWithFormat(format, *number);
}

void QXProjectInfoManager::setSelectedRows(Table table, std::set<int64_t> rows) {
    m_selectedRows[table == Table::Resources ? 0 : 1] = std::move(rows);
}

const std::set<int64_t>& QXProjectInfoManager::selectedRows(Table table) const {
    return m_selectedRows[table == Table::Resources ? 0 : 1];
}

void QXProjectInfoManager::buttonsAction(int64_t tag) {
    // The time scale decides which table is shown, so it also decides whose selection the resource
    // buttons act on.
    const Table table = isProjectManagement() ? Table::Resources : Table::ResourcesTM;
    switch (tag) {
    case ExportCalendar:
        exportWorkCalendar(selectedCalendar());
        break;
    case ImportCalendar:
        importWorkCalendar();
        break;
    case SaveAsDefault:
        if (platform::Error error; !saveAsDefault(&error))
            showAlert(platform::localizedString("Failed to save the default calendar"), error.localizedDescription());
        break;
    case RestoreToDefaults:
        restoreToDefaults();
        break;
    case ResetSelectionToDefaults:
        resetToDefaultsSelectedWorkingDays();
        break;
    case ClearSelection:
        clearSelectedWorkingDays();
        break;
    case DeleteResources: {
        auto* document = documentNode();
        if (!document || document->taskResources().empty())
            break;
        // This is a reference to the stored selection, so it must not be used after
        // setSelectedRows replaces that set below.
        const auto& rows = selectedRows(table);
        const int64_t last = numberOfRows(table) - 1;
        // A selection that includes the adding row is refused as a whole. With three resources the
        // adding row is 3, so selecting 1 and 3 beeps and deletes nothing.
        if (rows.empty() || rows.count(last)) {
            platform::Application::shared().beep();
            break;
        }
        // The nodes are gathered before anything is removed, because each removal would shift the
        // row numbers of the resources after it.
        std::vector<std::shared_ptr<QXTaskResourceNode>> doomed;
        for (int64_t row : rows)
            if (auto resource = resourceAtRow(row))
                doomed.push_back(resource);
        QXResourceList::removeTaskResources(*document, doomed);
        // The old row numbers would now point at other resources, so the selection is emptied
        // before updateControls reads it for shouldDeleteResource.
        setSelectedRows(table, {});
        updateControls();
        break;
    }
    case ResetDefaultCalendar: {
        auto alert = std::make_shared<platform::Alert>();
        alert->setMessageText(platform::localizedString("The default calendar will be reset"));
        alert->setInformativeText(platform::localizedString("All user changes for default calendar will be lost. Are "
                                                            "you sure you want to restore the calendar in initial "
                                                            "state?"));
        // "Yes" has to be added first, because the reset below runs only on
        // AlertFirstButtonReturn.
        alert->addButtonWithTitle(platform::localizedString("Yes"));
        alert->addButtonWithTitle(platform::localizedString("Cancel"));
        if (alert->runModal() == platform::AlertFirstButtonReturn)
            resetDefaultCalendarFile();
        break;
    }
    case AddResource:
        // Clears the row left by an earlier press, so editedRow reports only the outcome of this
        // one.
        m_editedRow.reset();
        if (shouldEdit(table, PResourcesColumnName, numberOfRows(table) - 1))
            m_editedRow = numberOfRows(table) - 1;
        break;
    case ExportResources:
        exportTaskResources();
        break;
    case ImportResources:
        importTaskResources();
        break;
    default:
        break;
    }
}
