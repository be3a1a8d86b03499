// The task information sheet's tables: predecessor links, resource assignments and branch resources.
#include "gantt/QXTaskInfoManager.h"

#include "gantt/QXResourceList.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "project/QXPMEngine.h"
#include "project/QXProjectNode.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskRelationNode.h"
#include "project/QXTaskResourceNode.h"
#include "project/QXTimeSpanFormatter.h"
#include "utilities/QXStringPathExtension.h"

#include <algorithm>

namespace {

// The resource type whose label column holds a material label and whose units are plain amounts;
// the others take an address and percent units.
constexpr int32_t TablesMaterialResource = 0;
// Set in a format (65536) when a lag is given as a percentage instead of a time.
constexpr int32_t PercentageFormatBit = 1 << 16;

} // namespace

// The position in the list is the link type itself, which displayValue uses as index and
// menuForCell as tag.
std::vector<std::string> QXTaskInfoManager::linkTypeTitles() {
    std::vector<std::string> titles;
    for (int32_t type = 0; type < 4; ++type)
        titles.push_back(QXTaskRelationNode::stringFromLinkType(type, false));
    return titles;
}

// Null for the adding row as well as for rows out of range, which is how callers tell a real link
// from the adding row.
std::shared_ptr<QXTaskRelationNode> QXTaskInfoManager::relationAtRow(int64_t row) const {
    QXTaskNode* task = firstTask();
    if (!task || row < 0 || row >= int64_t(task->relations().size()))
        return nullptr;
    return task->relations()[size_t(row)];
}

// Goes from the row to the branch's reference, and from its target id to the document's resource.
// Callers check for null, which the adding row gives too.
std::shared_ptr<QXTaskResourceNode> QXTaskInfoManager::branchResourceAtRow(int64_t row) const {
    QXBranchNode* branch = firstBranch();
    auto* document = documentNode();
    if (!branch || !document || row < 0 || row >= int64_t(branch->taskResourceReferences().size()))
        return nullptr;
    return document->taskResourceForId(branch->taskResourceReferences()[size_t(row)]->targetReferenceId());
}

// Counts the adding row too, so three assignments give 4 rows in Resources. Predecessors has no
// rows at all in a document of fewer than two branches, as there is nothing to link to, and
// ResourcesTM has an adding row only while the document has resources to pick from.
int64_t QXTaskInfoManager::numberOfRows(Table table) const {
    auto* document = documentNode();
    switch (table) {
    case Table::Predecessors:
        if (!document || document->allBranches().size() < 2)
            return 0;
        return firstTask() ? int64_t(firstTask()->relations().size()) + 1 : 1;
    case Table::Resources:
        return firstTask() ? int64_t(firstTask()->assignments().size()) + 1 : 1;
    case Table::ResourcesTM: {
        QXBranchNode* branch = firstBranch();
        const int64_t references = branch ? int64_t(branch->taskResourceReferences().size()) : 0;
        return references + (document && !document->taskResources().empty() ? 1 : 0);
    }
    }
    platform::assertionFailure("0");
}

// Serves both resource tables after the predecessor part. Rows without a link or resource, such as
// the adding row, give an empty value; link types are left to displayValue.
QXPanelValue QXTaskInfoManager::objectValue(Table table, const std::string& column, int64_t row) const {
    auto* document = documentNode();
    if (!document)
        return {};
    if (table == Table::Predecessors) {
        auto relation = relationAtRow(row);
        auto predecessor = relation ? relation->predecessorTask() : nullptr;
        if (!predecessor)
            return {};
        auto* branch = dynamic_cast<QXBranchNode*>(predecessor->parentNode());
        if (column == PredecessorsColumnEntry)
            return QXPanelValue(branch ? document->entryForBranch(branch) : 0);
        if (column == PredecessorsColumnName)
            return branch ? QXPanelValue(branch->title()) : QXPanelValue();
        if (column == PredecessorsColumnLag) {
            auto project = document->project();
            const QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime{};
            const int32_t format = relation->durationFormat();
            // The stored lag is turned into a number in the link's own unit before it is
            // formatted. Working time is passed when a project exists; otherwise null goes in, not
            // the default-made value.
            return QXPanelValue(QXTimeSpanFormatter::stringForDuration(
                QXTimeSpanFormatter::valueForDuration(relation->duration(), format, project ? &working : nullptr), format));
        }
        return {};
    }
    auto resource = branchResourceAtRow(row);
    if (!resource)
        return {};
    if (column == TResourcesColumnName)
        return QXPanelValue(resource->name().value_or(std::string()));
    if (column == TResourcesColumnLabel)
        return QXPanelValue(resource->type() == TablesMaterialResource
                                ? resource->materialLabel().value_or(std::string())
                                : resource->address().value_or(std::string()));
    // Units and cost belong to the first task's assignment, not to the resource, so the branch
    // resources table stops here.
    if (table != Table::Resources || !firstTask())
        return {};
    auto assignment = firstTask()->resourceAssignmentForResource(resource->uniqueId());
    if (!assignment)
        return {};
    if (column == TResourcesColumnUnit)
        return QXPanelValue(resource->unitAsString(assignment->units()));
    if (column == TResourcesColumnCost) {
        auto style = document->style();
        const std::string symbols = style ? style->documentCurrencySymbols().value_or(std::string()) : std::string();
        return QXPanelValue(symbols + " " + platform::format("%.2f", assignment->cost()));
    }
    return {};
}

// In the adding row the name is the one open column, while in the rows above it the name is
// closed. Entry number and cost open in neither case.
bool QXTaskInfoManager::shouldEdit(Table table, const std::string& column, int64_t row) const {
    const bool last = row == numberOfRows(table) - 1;
    if (table == Table::Predecessors)
        return last ? column == PredecessorsColumnName
                    : column == PredecessorsColumnType || column == PredecessorsColumnLag;
    return last ? column == TResourcesColumnName : column == TResourcesColumnUnit || column == TResourcesColumnLabel;
}

void QXTaskInfoManager::showInvalidAddressAlert() {
    platform::Application::shared().beep();
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(platform::localizedString("Invalid format."));
    alert->setInformativeText(
        platform::localizedString("You have entered an invalid email address. Please enter a valid address."));
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->runModal();
}

// Takes typed cell values and, by way of chooseItem, menu picks. Without a document or a first
// branch nothing is written, not even for links.
void QXTaskInfoManager::setObjectValue(Table table, const QXPanelValue& value, const std::string& column,
                                       int64_t row) {
    auto* document = documentNode();
    QXBranchNode* branch = firstBranch();
    if (!document || !branch)
        return;
    if (table == Table::Predecessors) {
        auto relation = relationAtRow(row);
        auto predecessor = relation ? relation->predecessorTask() : nullptr;
        if (!predecessor || !dynamic_cast<QXBranchNode*>(predecessor->parentNode()))
            return;
        if (column == PredecessorsColumnType) {
            relation->setLinkType(int32_t(value.integerValue()));
        } else if (column == PredecessorsColumnLag) {
            double number = 0;
            const int32_t format = QXTimeSpanFormatter::formatForString(value.stringValue(), &number, true);
            auto project = document->project();
            const QXProjectWorkingTime working = project ? project->workingTime() : QXProjectWorkingTime{};
            // A percentage has no time unit to convert, so its number is stored as parsed; a time
            // goes through durationForValue with the project's working time.
            const double lag = (format & PercentageFormatBit)
                                   ? number
                                   : QXTimeSpanFormatter::durationForValue(number, format, project ? &working : nullptr);
            const int32_t previous = relation->durationFormat();
            relation->setDuration(lag);
            if (format != previous)
                relation->setDurationFormat(format);
        }
        return;
    }
    const bool last = row == numberOfRows(table) - 1;
    if (last) {
        if (column != TResourcesColumnName)
            return;
        const std::string name = value.stringValue();
        // An existing name is reused before hasText is asked, so this path does not make a second
        // resource of the same name; blank text such as two spaces adds nothing unless a resource
        // bears just that name.
        if (auto existing = QXResourceList::taskResourceForName(*document, name)) {
            branch->addReferenceForTaskResource(existing);
        } else if (QXResourceList::hasText(name)) {
            branch->addReferenceForTaskResource(QXResourceList::addTaskResourceForName(*document, name));
        }
        return;
    }
    auto resource = branchResourceAtRow(row);
    if (!resource)
        return;
    const std::string text = value.stringValue();
    if (column == TResourcesColumnName) {
        resource->setName(text);
    } else if (column == TResourcesColumnLabel) {
        // The branch resources table takes the label as an e-mail address whatever the resource
        // type, and checks even empty text. The other table stores material labels unchecked and
        // ignores empty text for other types, with no alert.
        if (table == Table::ResourcesTM) {
            if (isValidAsEmail(text))
                resource->setAddress(text);
            else
                showInvalidAddressAlert();
        } else if (resource->type() == TablesMaterialResource) {
            resource->setMaterialLabel(text);
        } else if (!text.empty()) {
            if (isValidAsEmail(text))
                resource->setAddress(text);
            else
                showInvalidAddressAlert();
        }
    } else if (column == TResourcesColumnUnit && firstTask()) {
        if (auto assignment = firstTask()->resourceAssignmentForResource(resource->uniqueId())) {
            const double units = value.doubleValue();
            // Units are entered as percent for non-material resources: 50 is stored as 0.5, while
            // 50 for a material stays 50.
            assignment->setUnits(resource->type() == TablesMaterialResource ? units : units / 100);
        }
    } else if (column == TResourcesColumnCost && firstTask()) {
        if (auto assignment = firstTask()->resourceAssignmentForResource(resource->uniqueId()))
            assignment->setCost(double(float(value.doubleValue())));
    }
}

// Gathers the tasks that can still become a predecessor of the first task: not the task itself,
// not one already linked to it, and, with the preference on, just those the engine accepts.
std::vector<std::shared_ptr<QXTaskNode>> QXTaskInfoManager::predecessorCandidates() const {
    auto* document = documentNode();
    QXTaskNode* task = firstTask();
    if (!document || !task)
        return {};
    // With the preference off or no engine available, engine is null and the validity check is
    // skipped, so addPredecessor may still meet an error.
    const bool onlyValid = platform::UserDefaults::standardUserDefaults().boolForKey("QXShowOnlyValidLinks");
    auto engine = onlyValid ? document->pmEngine() : nullptr;
    std::vector<std::shared_ptr<QXTaskNode>> candidates;
    for (const auto& node : document->allTasks()) {
        auto candidate = std::dynamic_pointer_cast<QXTaskNode>(node);
        if (!candidate || candidate.get() == task)
            continue;
        const auto& relations = task->relations();
        if (std::any_of(relations.begin(), relations.end(),
                        [&](const auto& r) { return r->predecessorTask() == candidate; }))
            continue;
        if (engine && !engine->isValidLink(*candidate, *task))
            continue;
        candidates.push_back(candidate);
    }
    return candidates;
}

std::shared_ptr<platform::Menu> QXTaskInfoManager::addPredecessorMenu() const {
    auto* document = documentNode();
    auto menu = std::make_shared<platform::Menu>(platform::localizedString("Add Predecessor..."));
    if (!document)
        return menu;
    for (const auto& candidate : predecessorCandidates()) {
        auto* branch = dynamic_cast<QXBranchNode*>(candidate->parentNode());
        if (!branch)
            continue;
        // The title, such as #3 Design, is for reading; the unique id in the represented object is
        // what chooseItem matches on.
        auto item = menu->addItemWithTitle(
            platform::format("#%lld %s", static_cast<long long>(document->entryForBranch(branch)),
                             branch->title().c_str()),
            "addPredecessor:");
        item->setRepresentedObject(platform::PropertyValue(candidate->uniqueId()));
    }
    return menu;
}

std::vector<std::string> QXTaskInfoManager::resourceCandidates() const {
    auto* document = documentNode();
    QXBranchNode* branch = firstBranch();
    std::vector<std::string> names;
    if (!document || !branch)
        return names;
    // Compares by unique id against the first branch; a resource without a name is still listed,
    // as an empty string.
    for (const auto& resource : document->taskResources())
        if (!branch->taskResourceForUID(resource->uniqueId()))
            names.push_back(resource->name().value_or(std::string()));
    return names;
}

void QXTaskInfoManager::addResource() {
    const Table table = isProjectManagement() ? Table::Resources : Table::ResourcesTM;
    QXBranchNode* branch = firstBranch();
    m_editedRow.reset();
    // The index after the last reference is asked for: two references take rows 0 and 1, so row 2
    // is tried. shouldEdit confirms that it is the adding row, and refuses in the branch resources
    // table while the document has no resources, as there is no adding row then.
    const int64_t row = branch ? int64_t(branch->taskResourceReferences().size()) : 0;
    if (shouldEdit(table, TResourcesColumnName, row))
        m_editedRow = row;
}

void QXTaskInfoManager::removeResource() {
    QXBranchNode* branch = firstBranch();
    if (!branch || branch->taskResourceReferences().empty())
        return;
    const Table table = isProjectManagement() ? Table::Resources : Table::ResourcesTM;
    const auto& rows = selectedRows(table);
    // The adding row has no resource behind it, so a selection that includes it is refused whole,
    // even if real rows are selected too.
    if (rows.empty() || rows.count(numberOfRows(table) - 1)) {
        platform::Application::shared().beep();
        return;
    }
    // Resolved to nodes before the first removal, because a row is an index into the references
    // and would point elsewhere once one is gone.
    std::vector<std::shared_ptr<QXTaskResourceNode>> doomed;
    for (int64_t row : rows)
        if (auto resource = branchResourceAtRow(row))
            doomed.push_back(resource);
    for (const auto& resource : doomed)
        branch->removeTaskResourceForUID(resource->uniqueId());
    // The old rows would now name other resources, so the selection is emptied before the tables
    // reload.
    setSelectedRows(table, {});
    updateControls();
}

// Leaves the refresh to its callers, unlike removeResource; the selection is cleared at the end
// because its indexes no longer fit the shortened list.
void QXTaskInfoManager::deleteRelation() {
    const auto& rows = selectedRows(Table::Predecessors);
    QXTaskNode* task = firstTask();
    if (rows.empty() || !task) {
        platform::Application::shared().beep();
        return;
    }
    // Collected first: removing one link shifts the rows of the others.
    std::vector<std::shared_ptr<QXTaskRelationNode>> doomed;
    for (int64_t row : rows)
        if (auto relation = relationAtRow(row))
            doomed.push_back(relation);
    for (const auto& relation : doomed)
        task->removeTaskRelation(relation);
    setSelectedRows(Table::Predecessors, {});
}

void QXTaskInfoManager::addPredecessor(QXTaskNode* predecessor) {
    QXTaskNode* task = firstTask();
    if (!predecessor || !task)
        return;
    platform::Error error;
    auto link = task->addPredecessorTask(std::static_pointer_cast<QXTaskNode>(predecessor->shared_from_this()), &error);
    // Either sign counts as failure: a missing link, or a link together with a non-zero error
    // code.
    if (!link || error.code != 0)
        platform::Alert::alertWithError(error)->runModal();
}
