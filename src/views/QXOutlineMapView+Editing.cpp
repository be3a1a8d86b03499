/*
 * Runs cell edits from start to finish: it decides which columns may be edited, opens the field,
 * offers title completion and a date picker, and writes the result to the branch or its task. A
 * finished edit arrives at setObjectValueForTableColumnByItem, which clears the editing state
 * before setValueForColumn converts the value according to the column and the document's time
 * scale. The shared date picker has to let go before the field goes away, so the paths that start
 * or end an edit detach it. Resources and predecessors are compared with their current state
 * first, so that unchanged text leaves the model alone.
 */
#include "views/QXOutlineMapView.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Event.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "project/HSTimeSpanTask.h"
#include "project/QXPMEngine.h"
#include "project/QXProjectNode.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "utilities/HSDateTimeFormatter.h"
#include "utilities/HSPercentTransformer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "utilities/HSOutlineTextCell.h"
#include "views/QXBranchTitleTool.h"
#include "views/QXWindowControlling.h"

#include <algorithm>
#include <cmath>

using platform::PropertyValue;

namespace {

// Empty parts are kept: "a;;b" gives "a", "" and "b", and an empty text gives one empty part.
// Callers that do not want them have to filter them out.
std::vector<std::string> splitParts(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(';', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

std::string trimmed(const std::string& text) {
    return platform::trimmedWhitespaceAndNewlines(text);
}

} // namespace

// The editing flag alone is not enough, since the edited row can be -1; both must hold before the
// row is turned into a branch and compared.
bool QXOutlineMapView::isEditingRowOf(const QXBranchNode* branch) const {
    return m_editing && editedRow() >= 0 && branchAtRow(editedRow()) == branch;
}

// ---- Editability

bool QXOutlineMapView::shouldEditColumn(const std::string& id, QXBranchNode* branch) {
    // Style templates are read-only here, whatever the column. The tests below only rule columns
    // out, apart from the work column, which gives its own answer; a column that none of them
    // catches can be edited.
    if (!branch || !m_documentNode || m_documentNode->isStyleTemplate())
        return false;
    if (id == QXOutlineColumnEntry || id == QXOutlineColumnPicture || id == QXOutlineColumnComment ||
        id == QXOutlineColumnAttachment || id == QXOutlineColumnIcons || id == QXOutlineColumnIndicators ||
        id == QXOutlineColumnCost)
        return false;
    // An end date is checked against the start when it is written, so without a start there is
    // nothing to edit.
    if (id == QXOutlineColumnEnd && !branch->beginDate())
        return false;
    // On this time scale, a branch whose duration cannot be changed has its duration, dates and
    // completion locked together.
    if (m_documentNode->timeScaleType() == 6 && !branch->canChangeDuration() &&
        (id == QXOutlineColumnDuration || id == QXOutlineColumnStart || id == QXOutlineColumnEnd ||
         id == QXOutlineColumnComplete))
        return false;
    // Work can be edited only on a task that has resource assignments and is not a summary. A
    // branch without a task fails the first test.
    if (id == QXOutlineColumnWork) {
        auto task = taskOf(branch);
        return task && !task->assignments().empty() && !task->isSummary();
    }
    return true;
}

bool QXOutlineMapView::shouldEditTableColumn(platform::OutlineView&, platform::TableColumn& column,
                                             platform::OutlineItem item) {
    return shouldEditColumn(column.identifier(), static_cast<QXBranchNode*>(item));
}

// ---- Edits in place

void QXOutlineMapView::editColumnRow(int64_t column, int64_t row, const platform::Event* event, bool select) {
    // The picker may still be attached to the field of an earlier edit, so it is released before
    // the base class opens a new one.
    detachDatePicker();
    // Set before the base call so that code which runs while the field opens already sees an edit
    // in progress. It is taken back below if no field appeared.
    m_editing = true;
    platform::OutlineView::editColumnRow(column, row, event, select);
    if (!editingField()) {
        m_editing = false;
        return;
    }
    if (const std::string& id = tableColumns()[size_t(column)]->identifier();
        id == QXOutlineColumnStart || id == QXOutlineColumnEnd)
        attachDatePicker(id, branchAtRow(row));
    // A typed character (not the space bar) becomes the first of the new title.
    if (event && event->type() == platform::EventType::KeyDown && !event->characters().empty() &&
        event->keyCode() != platform::keycode::Space && column >= 0 &&
        tableColumns()[size_t(column)]->identifier() == QXOutlineColumnTitle)
        if (auto* editor = editingField()->currentEditor()) {
            // Selecting everything first makes the insertion replace the old title and not add to
            // it.
            editor->selectAll();
            editor->insertText(event->characters());
        }
}

// ---- Word completion of titles

bool QXOutlineMapView::isAutomaticSuggestionsActive() {
    return platform::UserDefaults::standardUserDefaults().boolForKey("QXActiveSuggestions");
}

void QXOutlineMapView::observeEditedText(bool observe) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // The old observer is removed in both cases, so calling this twice with true does not deliver
    // each change twice.
    center.removeObserver(this, platform::ControlTextDidChangeNotification, nullptr);
    if (observe)
        center.addObserver(this, platform::ControlTextDidChangeNotification, nullptr,
                           [this](const platform::Notification& note) {
                               // The observer is registered for text changes in any control, so
                               // the sender has to be matched with this view's field. The null
                               // test keeps a notification without a sender from matching when no
                               // field is open.
                               if (note.object && note.object == editingField())
                                   editedTextDidChange();
                           });
}

void QXOutlineMapView::editedTextDidChange() {
    // The completion itself changes the text, and m_completing keeps that change from starting
    // another completion. Only the title column goes further.
    if (m_completing || !isAutomaticSuggestionsActive() || editedColumn() < 0 ||
        tableColumns()[size_t(editedColumn())]->identifier() != QXOutlineColumnTitle)
        return;
    auto* title = dynamic_cast<HSOutlineTextCell*>(m_titleCell.get());
    if (title && title->phraseAutocomplete())
        startCompletionTimer();
}

void QXOutlineMapView::startCompletionTimer() {
    // A pending timer is not restarted by more typing, so the completion runs half a second after
    // the first change and not after the last one.
    if (m_completionTimer || !isAutomaticSuggestionsActive())
        return;
    m_completionTimer = true;
    // The address of the flag serves as the key of the request, which lets stopCompletionTimer
    // cancel it without touching the delayed calls registered under the view itself.
    platform::RunLoop::main().performAfterDelay(
        &m_completionTimer, [this] { doCompletion(); }, 0.5);
}

void QXOutlineMapView::stopCompletionTimer() {
    if (!m_completionTimer)
        return;
    m_completionTimer = false;
    platform::RunLoop::main().cancelPreviousPerformRequests(&m_completionTimer);
}

bool QXOutlineMapView::doCompletion() {
    // The flag must be cleared even when the timer has just fired, or startCompletionTimer would
    // refuse to set up the next one.
    stopCompletionTimer();
    auto* field = editingField();
    auto* editor = field ? field->currentEditor() : nullptr;
    if (!editor || !isAutomaticSuggestionsActive())
        return false;
    // The flag covers just the call that may alter the text; see the test in editedTextDidChange.
    // The field is redrawn only when a completion was found.
    m_completing = true;
    const bool shown = QXBranchTitleTool::completePhraseInTextView(*editor).has_value();
    m_completing = false;
    if (shown)
        field->setNeedsDisplay(true);
    return shown;
}

// ---- Date picker

void QXOutlineMapView::attachDatePicker(const std::string& identifier, QXBranchNode* branch) {
    auto* field = editingField();
    if (!field || !branch || !m_documentNode)
        return;
    // There is one picker for the whole application, so whatever edit still holds it is ended
    // before it is given to this field.
    auto& picker = HSDateTimePicker::sharedPicker();
    if (picker.isAttached())
        picker.endEditing();
    // The cell's format follows the document's time scale, the same rule that setValueForColumn
    // uses to read the text back. The two must agree, or a date picked here could not be parsed.
    m_dateCell.dateFormatter()->setFormatType(HSDateTimeFormatter::formatTypeForScale(m_documentNode->timeScaleType()));
    const auto date = identifier == QXOutlineColumnStart ? branch->beginDate() : branch->endDate();
    // A missing date becomes an empty value, which dateTimePickerWillBeginEditingForCell
    // recognises when an end date is edited.
    m_dateCell.setObjectValue(date ? HSFormatterValue(*date) : HSFormatterValue());
    // The branch and the start-or-end flag are stored before editCell, because the picker's
    // callback into this view reads both. The branch is kept weakly so that the picker does not
    // prolong its life.
    m_pickerBranch = std::static_pointer_cast<QXBranchNode>(branch->shared_from_this());
    m_pickerEditsEnd = identifier == QXOutlineColumnEnd;
    picker.editCell(m_dateCell, field->bounds(), *field, field->currentEditor(), this);
}

void QXOutlineMapView::detachDatePicker() {
    // The picker lets go of the cell before the field it watches goes away.
    auto& picker = HSDateTimePicker::sharedPicker();
    // The picker is shared, so it is ended only while it holds this view's own cell; an edit in
    // another view is left alone.
    if (picker.isAttached() && picker.currentCell() == &m_dateCell)
        picker.endEditing();
}

void QXOutlineMapView::willRemoveSubview(platform::View* subview) {
    // However an edit ends (a reload aborts it too), the picker never outlives the edited field.
    if (dynamic_cast<platform::TextField*>(subview))
        detachDatePicker();
    platform::OutlineView::willRemoveSubview(subview);
}

void QXOutlineMapView::dateTimePickerWillBeginEditingForCell(HSDateTimePicker& picker, HSDateTimeCell& cell) {
    picker.setShowsEndTimeOption(m_pickerEditsEnd);
    // An end date that is already set stays as it is. An empty one starts from the branch's start
    // date, so the user does not begin from nothing.
    if (!m_pickerEditsEnd || !std::holds_alternative<std::monostate>(cell.objectValue()))
        return;
    if (auto branch = m_pickerBranch.lock(); branch && branch->beginDate())
        cell.setObjectValue(*branch->beginDate());
}

// Ends the edit and keeps its value. The result tells whether the field is really gone: true also
// when there was none to begin with, false when the field stayed open.
bool QXOutlineMapView::commitEditing() {
    stopCompletionTimer();
    bool editing = editingField() != nullptr;
    if (editing)
        endEditing();
    detachDatePicker();
    m_editing = false;
    (void)editing;
    return editingField() == nullptr;
}

// Ends the edit without passing the text on. The timer and the picker are stopped first because
// both work on the field that abortEditing takes away.
void QXOutlineMapView::discardEditing() {
    stopCompletionTimer();
    detachDatePicker();
    bool editing = editingField() != nullptr;
    abortEditing();
    m_editing = false;
    (void)editing;
}

// ---- Writing values

void QXOutlineMapView::setObjectValueForTableColumnByItem(platform::OutlineView&, const PropertyValue& value,
                                                          platform::TableColumn& column, platform::OutlineItem item) {
    // The editing state is cleared before the value is written, since writing can run a modal
    // alert or move the focus, and neither should find a timer or picker still active.
    m_editing = false;
    stopCompletionTimer();
    detachDatePicker();
    setValueForColumn(value, column.identifier(), static_cast<QXBranchNode*>(item));
}

void QXOutlineMapView::showInvalidDateAlert() {
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Critical);
    alert->setMessageText(platform::localizedString("The value can not be applied"));
    alert->setInformativeText(platform::localizedString("The date is invalid or out of range."));
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->runModal();
}

// Writes one column's value, whether it comes from a text field or from a pop-up menu, which
// passes the index of the chosen item as a number. Returning early leaves the model and the focus
// as they were; reaching the end gives the focus back to the outline unless nothing changed.
void QXOutlineMapView::setValueForColumn(const PropertyValue& value, const std::string& id, QXBranchNode* branch) {
    if (!branch || !m_documentNode)
        return;
    const int32_t type = m_documentNode->timeScaleType();
    const std::string text = value.isString() ? value.stringValue()
                             : value.isNull() ? std::string()
                                              : std::to_string(value.realValue());
    bool unchanged = false;
    // Reads the text in the format of the document's time scale. Blank text, a failed parse and a
    // result that is not a date all give no value, and both date columns then leave the branch's
    // date unchanged.
    auto parseDate = [&]() -> std::optional<HSDateTime> {
        HSDateTimeFormatter formatter;
        formatter.setFormatType(HSDateTimeFormatter::formatTypeForScale(type));
        HSFormatterValue parsed;
        if (trimmed(text).empty() || !formatter.getObjectValueForString(&parsed, text))
            return std::nullopt;
        if (auto* date = std::get_if<HSDateTime>(&parsed))
            return *date;
        return std::nullopt;
    };
    if (id == QXOutlineColumnTitle) {
        branch->setTitle(text);
    } else if (id == QXOutlineColumnStart) {
        if (auto date = parseDate())
            branch->setBeginDate(date);
    } else if (id == QXOutlineColumnEnd) {
        auto date = parseDate();
        if (!date)
            return;
        auto begin = branch->beginDate();
        if (type == 6) {
            auto project = m_documentNode->project();
            // Reduces a date to its day, so that an end on the same day as the start is accepted
            // even when the start has a later time of day.
            auto day = [](const std::optional<HSDateTime>& d) { return d ? d->dateWithResolution(2) : std::nullopt; };
            auto B = day(begin);
            auto P = project ? day(project->projectStartDate()) : std::nullopt;
            // An end before the task's start day, or before the project's, is refused.
            if ((B && B->baseSeconds() > date->baseSeconds()) || (P && P->baseSeconds() > date->baseSeconds())) {
                showInvalidDateAlert();
                return;
            }
            // The integer division drops the time of day, and the end of that day's working time
            // is put in its place. For example, 100000 becomes 86400, and a working day that ends
            // at 61200 seconds (17:00) gives 147600.
            int64_t seconds = (date->baseSeconds() / 86400) * 86400;
            int64_t endOfWork = 0;
            // Without a project, a matching day or an end of work, the offset stays 0 and the end
            // falls on the start of the day.
            if (project)
                if (auto weekDay = project->day(*date, false))
                    if (auto end = weekDay->endWorkingTime())
                        endOfWork = end->baseSeconds();
            if (auto end = HSDateTime::dateTimeWithBaseSeconds(seconds + endOfWork))
                branch->setEndDate(end);
        } else {
            // On the other scales the dates are compared in full, with no rounding to days, and an
            // end equal to the start is allowed.
            if (begin && begin->baseSeconds() > date->baseSeconds()) {
                showInvalidDateAlert();
                return;
            }
            branch->setEndDate(date);
        }
    } else if (id == QXOutlineColumnDuration) {
        if (trimmed(text).empty())
            return;
        double number = 0;
        // The unit is recognised from the typed text, and the number is converted to seconds with
        // it. The project's working time takes part in the conversion only if there is a project.
        int32_t format = QXTimeSpanFormatter::formatForString(text, &number);
        auto project = m_documentNode->project();
        QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime();
        double seconds = QXTimeSpanFormatter::durationForValue(number, format, project ? &working : nullptr);
        // The format is stored before the duration, so the branch already has the typed unit when
        // the new length arrives.
        if (format != branch->durationFormat())
            branch->setDurationFormat(format);
        branch->setDuration(seconds);
    } else if (id == QXOutlineColumnResources) {
        unchanged = !setResources(text, branch);
    } else if (id == QXOutlineColumnWork) {
        auto task = taskOf(branch);
        if (!task)
            return;
        double hours = QXTimeSpanFormatter::scanNumber(text).value_or(0);
        // Splits decimal hours into whole hours and minutes: 7.25 gives 7 and 0.25 * 60 = 15.
        // Fractions of a minute are cut off, and text without a number counts as 0.
        int64_t whole = int64_t(std::floor(hours));
        int64_t minutes = int64_t((hours - double(whole)) * 60);
        task->setWork(HSTimeSpanTask(0, whole, minutes, 0));
    } else if (id == QXOutlineColumnComplete) {
        int64_t complete;
        // On this scale completion is entered in steps from 0 to 10 and stored as a percentage: 7
        // becomes 70, and 14 is limited to 10 and becomes 100. On other scales the text is read as
        // a percentage and limited to 0 to 100.
        if (type == 5 && value.isNumber())
            complete = std::clamp<int64_t>(value.integerValue(), 0, 10) * 10;
        else if (type == 5)
            complete = std::clamp<int64_t>(int64_t(QXTimeSpanFormatter::scanNumber(text).value_or(0)), 0, 10) * 10;
        else
            complete = std::clamp<int64_t>(
                int64_t(HSPercentTransformer().reverseTransformedValue(PropertyValue(text)).realValue()), 0, 100);
        branch->setComplete(complete);
    } else if (id == QXOutlineColumnPriority) {
        int64_t priority = value.isNumber() ? value.integerValue()
                                            : int64_t(QXTimeSpanFormatter::scanNumber(text).value_or(0));
        // On this scale the priority has three levels, given by index or by localized name, and
        // stored as 0, 500 or 1000. A name that matches replaces whatever number was read from the
        // text. Other scales store the number as it is.
        if (type == 5) {
            static const char* names[] = {"Low", "Normal", "High"};
            for (int64_t i = 0; i < 3; ++i)
                if (text == platform::localizedString(names[i]))
                    priority = i;
            priority = std::clamp<int64_t>(priority, 0, 2) * 500;
        }
        branch->setPriority(priority);
    } else if (id == QXOutlineColumnPredecessors) {
        auto task = taskOf(branch);
        if (!task || value.isNull())
            return;
        QXPredecessorsFormatter formatter;
        formatter.setBranch(branch);
        // The text is compared with what the formatter shows for the task now. If they match, the
        // links are not touched and no dependency update is started.
        if (trimmed(text) == formatter.stringForObjectValue(task.get())) {
            unchanged = true;
        } else {
            applyNewRelations(formatter.itemsForString(text), *task);
        }
    }
    if (!unchanged && window())
        window()->makeFirstResponder(this);
}

// The resource text: names joined by ";", each optionally with its units in brackets ("Anna[50%]").
bool QXOutlineMapView::setResources(const std::string& text, QXBranchNode* branch) {
    // Returns whether the branch was changed. Text identical to what the cell shows is turned away
    // before any parsing.
    auto current = formattedResourcesStringForBranch(branch);
    if (text == current)
        return false;
    std::vector<std::string> names;
    std::map<std::string, std::string> units;
    for (const auto& raw : splitParts(text)) {
        std::string part = trimmed(raw);
        std::string name = part;
        // Units count only when the closing bracket ends the part, and the last opening bracket is
        // used, so a name may contain brackets itself. In "Anna[50%]" the bracket is at 4 and the
        // size is 9, so the units are the 3 characters from index 5, "50%".
        if (!part.empty() && part.back() == ']')
            if (size_t open = part.rfind('['); open != std::string::npos) {
                name = trimmed(part.substr(0, open));
                units[name] = part.substr(open + 1, part.size() - open - 2);
            }
        if (!name.empty())
            names.push_back(name);
    }
    auto& resources = m_documentNode->taskResources();
    auto findResource = [&](const std::string& name) -> std::shared_ptr<QXTaskResourceNode> {
        // Looks through the document's list anew on each call, so it can also find resources added
        // further down in this method. Names must match exactly, including case.
        for (const auto& resource : m_documentNode->taskResources())
            if (resource->name() && *resource->name() == name)
                return resource;
        return nullptr;
    };
    std::vector<std::string> currentNames;
    for (const auto& part : splitParts(current))
        currentNames.push_back(part.substr(0, part.rfind('[') == std::string::npos ? part.size() : part.rfind('[')));
    // The same names in the same order, with no units typed, count as no change.
    if (names == currentNames && units.empty())
        return false;
    (void)resources;
    // The task first, so that its assignments follow the new references.
    auto task = taskOf(branch);
    std::vector<std::shared_ptr<QXNode>> list;
    for (const auto& name : names) {
        auto resource = findResource(name);
        // An unknown name creates a new resource in the document, so typing a name is enough to
        // add one.
        if (!resource) {
            resource = std::make_shared<QXTaskResourceNode>();
            resource->setName(name);
            m_documentNode->addTaskResource(resource);
        }
        // A resource named twice is referenced only once, at its first position.
        if (std::find(list.begin(), list.end(), resource) == list.end())
            list.push_back(resource);
    }
    branch->setTaskReferencesForResources(list);
    // Assignments are looked up only after the references have been set, so that those of newly
    // added resources can be found. Units are typed as percentages and stored as fractions: 50
    // becomes 0.5. Units without a readable number leave the assignment as it was.
    if (task)
        for (const auto& [name, unitsText] : units)
            if (auto resource = findResource(name))
                if (auto assignment = task->resourceAssignmentForResource(resource->uniqueId()))
                    if (auto number = QXTimeSpanFormatter::scanNumber(unitsText))
                        assignment->setUnits(*number * 0.01);
    return true;
}

// The links of a task made to match a parsed predecessor list: links to entries no longer listed go, new
// entries are linked, and changed ones are updated in place.
void QXOutlineMapView::applyNewRelations(const std::vector<QXPredecessorsFormatter::Item>& parsed, QXTaskNode& task) {
    using Item = QXPredecessorsFormatter::Item;
    // Each predecessor entry may appear once, and the first mention wins: of two items for entry
    // 3, the second is ignored with its type and lag.
    std::vector<Item> items;
    for (const auto& item : parsed)
        if (std::none_of(items.begin(), items.end(), [&](const Item& i) { return i.entry == item.entry; }))
            items.push_back(item);
    struct Current {
        Item item;
        std::shared_ptr<QXTaskRelationNode> relation;
    };
    // A snapshot of the links as they were at the start. The steps below compare against it and
    // walk through it, so they do not loop over the task's own list while links are removed from
    // it.
    std::vector<Current> current;
    for (const auto& relation : task.relations()) {
        auto predecessor = relation->predecessorTask();
        auto* branch = predecessor ? dynamic_cast<QXBranchNode*>(predecessor->parentNode()) : nullptr;
        Item item;
        // Entry numbers of branches start at 1, so 0 marks a link whose predecessor has no branch.
        item.entry = branch ? m_documentNode->entryForBranch(branch) : 0;
        item.type = relation->linkType();
        item.format = relation->durationFormat();
        item.value = relation->duration();
        if (relation->durationFormat() != 21 && relation->span())
            item.value = relation->duration();
        current.push_back({item, relation});
    }
    auto listed = [&](int64_t entry) {
        return std::any_of(items.begin(), items.end(), [&](const Item& i) { return i.entry == entry; });
    };
    // Update.
    for (auto& link : current) {
        auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.entry == link.item.entry; });
        // A link that is no longer listed is left to the removal step, and one that already
        // matches in full is not written to.
        if (it == items.end() || *it == link.item)
            continue;
        if (link.relation->linkType() != it->type)
            link.relation->setLinkType(it->type);
        // The lag is cut to a whole number toward zero: 2.7 becomes 2 and -2.7 becomes -2.
        double lag = std::trunc(it->value);
        // The lag is written again when only the format differs, and the format follows after it.
        if (link.relation->duration() != lag || link.relation->durationFormat() != it->format)
            link.relation->setDuration(lag);
        if (it->format != 21 && it->format != link.relation->durationFormat())
            link.relation->setDurationFormat(it->format);
    }
    // Remove.
    for (auto& link : current)
        if (!listed(link.item.entry))
            task.removeTaskRelation(link.relation);
    // Add.
    auto self = std::static_pointer_cast<QXTaskNode>(task.shared_from_this());
    const int64_t count = int64_t(m_documentNode->allBranches().size());
    for (const auto& item : items) {
        // The snapshot still holds the links removed above, but those had no matching item, so
        // they cannot hide an entry that has to be added.
        if (std::any_of(current.begin(), current.end(), [&](const Current& c) { return c.item.entry == item.entry; }))
            continue;
        platform::Error error;
        std::shared_ptr<QXTaskRelationNode> relation;
        // An entry that names no branch makes no link.
        if (item.entry < 1 || item.entry > count) {
            const std::string reason = platform::localizedString("The entry number names no task.");
            error = platform::Error("QXError", 1, reason, reason);
        } else if (auto predecessorBranch = m_documentNode->branchAtEntry(item.entry)) {
            auto predecessor = std::dynamic_pointer_cast<QXTaskNode>(predecessorBranch->task());
            if (predecessor)
                relation = task.addPredecessorTask(predecessor, item.type, &error);
        }
        // One entry that fails does not stop the others. The user sees an alert only if the error
        // has some text; a branch without a usable task is passed over without one.
        if (!relation) {
            if (!error.failureReason.empty() || !error.localizedDescription().empty())
                platform::Alert::alertWithError(error)->runModal();
            continue;
        }
        // The type was already passed when the link was made, so it is set again only if the link
        // came back with a different one.
        if (relation->linkType() != item.type)
            relation->setLinkType(item.type);
        // A new link is given a lag only when one was entered, cut to a whole number as for
        // existing links.
        if (item.value != 0)
            relation->setDuration(std::trunc(item.value));
        if (item.format != 21)
            relation->setDurationFormat(item.format);
    }
    // Asked for once, after all links have been updated, removed and added, so the engine works
    // from the finished set and not from a state in between.
    if (auto engine = m_documentNode->pmEngine())
        engine->dispatchAsyncUpdateTaskDependencies();
}
