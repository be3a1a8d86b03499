/*
 * Holds a task's state and carries it through loading, saving, copying, editing with undo, and
 * joining or leaving a document. Reading fills the fields directly; later edits go through setters
 * that register undo, store the value and then notify. Notifications pass through one method,
 * which first records date and duration changes with the project and then tells the observers.
 * Seldom used values sit in a separate block that is allocated on first write. Attaching connects
 * the task to its assignments and its branch as an observer, and detaching saves the links to
 * other tasks before it takes them down.
 */
#include "project/QXTaskNode.h"

#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "model/QXWarning.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/xml/XMLWriter.h"
#include "project/QXNodeLists.h"
#include "project/QXProjectNode.h"
#include "project/QXResourceAssignmentNode.h"
#include "project/QXTaskRelationNode.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <charconv>

namespace {

// This key and the next name the two entries that dependedResources puts into the saved data.
const std::string RelationsKey = "QXRelations";
const std::string SuccessorsKey = "QXSuccessors";

// Comparing optional seconds keeps an absent span apart from one of 0 seconds, and spanOf turns
// them back without losing that difference.
std::optional<double> secondsOf(const std::optional<HSTimeSpanTask>& span) {
    return span ? std::optional(span->duration()) : std::nullopt;
}

std::optional<HSTimeSpanTask> spanOf(const std::optional<double>& seconds) {
    return seconds ? std::optional(HSTimeSpanTask(*seconds)) : std::nullopt;
}

// The form picks the parser: 0 for the date's own text form, 1 for an XML date, anything else for
// an XML date and time. Text that is missing, empty or cannot be parsed gives no date, so a bad
// date does not stop the whole task from being read.
std::optional<HSDateTime> readDate(const platform::XMLElement& element, const std::string& name, int form) {
    auto text = element.attributeValue(name);
    if (!text || text->empty())
        return std::nullopt;
    try {
        switch (form) {
        case 0:
            return HSDateTime::dateWithString(*text);
        case 1:
            return HSDateTime::dateWithXMLDateString(*text);
        default:
            return HSDateTime::dateWithXMLDateTimeString(*text);
        }
    } catch (const platform::Exception&) {
        return std::nullopt;
    }
}

std::optional<HSTimeSpanTask> readSpan(const platform::XMLElement& element, const std::string& name) {
    auto text = element.attributeValue(name);
    // An empty attribute counts as a missing one, as it does for dates.
    if (!text || text->empty())
        return std::nullopt;
    return HSTimeSpanTask::timeSpanTaskWithXMLString(*text);
}

// Costs keep every digit of a double.
double readDouble(const platform::XMLElement& element, const std::string& name, double fallback) {
    auto text = element.attributeValue(name);
    double value = fallback;
    // from_chars does not depend on the locale and stops at the first character that does not
    // belong to the number, so "12.5x" reads as 12.5. Text without a number, or one out of range,
    // gives the fallback.
    if (text && !text->empty() && std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc())
        return fallback;
    return value;
}

} // namespace

// Builds an independent task with its own assignments and its own block of rare values. Relations
// and successors are not copied as live nodes, and the new assignments have no parent set here;
// copy() does that.
QXTaskNode::QXTaskNode(const QXTaskNode& other)
    : QXNode(other), m_active(other.m_active), m_beginDate(other.m_beginDate), m_endDate(other.m_endDate),
      m_span(other.m_span), m_constraintType(other.m_constraintType), m_hidden(other.m_hidden), m_schedulingMode(other.m_schedulingMode),
      m_cost(other.m_cost), m_remainingCost(other.m_remainingCost), m_actualCost(other.m_actualCost),
      m_manual(other.m_manual), m_effortDriven(other.m_effortDriven), m_durationFormat(other.m_durationFormat),
      m_work(other.m_work), m_remainingWork(other.m_remainingWork), m_actualWork(other.m_actualWork),
      m_rare(other.m_rare ? std::make_unique<Rare>(*other.m_rare) : nullptr) {
    // Each kept element is replaced by its own copy, so that the two tasks do not share XML nodes.
    if (m_rare)
        for (auto& element : m_rare->otherElements)
            element = element.copy().asElement();
    for (const auto& assignment : other.m_assignments)
        m_assignments.push_back(std::static_pointer_cast<QXResourceAssignmentNode>(assignment->copy()));
    // Links to other tasks travel as saved data, copied deeply, because live relations still
    // belong to the original.
    if (auto resources = other.dependedResources(); !resources.empty())
        savedData() = deepCopySavedData(resources);
}

// For writing: the block comes into being at the first call. To read, use rareOrNone, which
// allocates nothing.
QXTaskNode::Rare& QXTaskNode::rare() {
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

// Tasks without the block share one constant empty instance, so readers need no null check.
const QXTaskNode::Rare& QXTaskNode::rareOrNone() const {
    static const Rare none;
    return m_rare ? *m_rare : none;
}

std::shared_ptr<QXNode> QXTaskNode::copy() const {
    auto task = std::make_shared<QXTaskNode>(*this);
    // The parent is a plain pointer to the finished copy, which is why it is set here and not in
    // the constructor.
    for (const auto& assignment : task->m_assignments)
        assignment->setParentNode(task.get());
    return task;
}

// Dates, spans, work and the duration format are not reset. The reader relies on this for the
// duration format, whose present value is its fallback.
void QXTaskNode::setDefaults() {
    m_active = true;
    m_beginResolution = m_endResolution = 2;
    m_constraintType = 0;
    m_hidden = m_manual = m_effortDriven = false;
    m_schedulingMode = 0;
    m_cost = m_remainingCost = m_actualCost = 0;
}

// Values go straight into the fields, without undo steps or notifications. A failure in the base
// class ends the read; trouble in a relation or an assignment is reported through error while the
// result stays true.
bool QXTaskNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    setDefaults();
    m_beginDate = readDate(element, "start", 0);
    m_beginResolution = intValueForAttributeValue(element, "startresolution", 2);
    m_endDate = readDate(element, "end", 0);
    m_endResolution = intValueForAttributeValue(element, "endresolution", 2);
    setRare(&Rare::createDate, readDate(element, "createdate", 1));
    setRare(&Rare::totalSlack, readSpan(element, "totalslack"));
    setRare(&Rare::constraintDate, readDate(element, "constraint.date", 2));
    setRare(&Rare::deadline, readDate(element, "deadline", 2));
    if (auto contact = element.attributeValue("contact"))
        rare().contact = *contact;
    m_span = readSpan(element, "duration");
    m_active = boolValueForAttributeValue(element, "active", true);
    m_hidden = boolValueForAttributeValue(element, "hidden", false);
    // The flag is not stored: m_manual keeps the false from setDefaults, and a set flag leads to a
    // warning that names this task.
    const bool manual = boolValueForAttributeValue(element, "manual", false);
    m_effortDriven = boolValueForAttributeValue(element, "effortdriven", false);
    m_constraintType = intValueForAttributeValue(element, "constraint.type", 0);
    m_schedulingMode = intValueForAttributeValue(element, "schedulingmode", 0);
    m_durationFormat = intValueForAttributeValue(element, "duration.format", m_durationFormat);
    m_cost = readDouble(element, "cost", 0);
    m_remainingCost = readDouble(element, "remainingcost", 0);
    m_actualCost = readDouble(element, "actualcost", 0);
    m_work = readSpan(element, "work");
    m_remainingWork = readSpan(element, "remainingwork");
    m_actualWork = readSpan(element, "actualwork");
    if (manual)
        warningInfo(QXWarningMessage("TaskManualModeNotSupported"), {{"Loading", weak_from_this()}});

    // A filled error domain marks a failed child. Reading of relations stops there, the ones read
    // so far are kept, and the rest of the task is still read. Assignments below follow the same
    // rule.
    for (const auto& child : element.elementsForName("taskrelation")) {
        platform::Error childError;
        auto relation = QXTaskRelationNode::withParentXMLElement(this, child, &childError);
        if (!childError.domain.empty()) {
            platform::setError(error, childError);
            break;
        }
        if (relation)
            m_relations.push_back(relation);
    }
    // Only the first such element is used. Its text is split at semicolons and empty pieces are
    // skipped, so "a;;b" gives two successors.
    if (auto lists = element.elementsForName("successors"); !lists.empty()) {
        const std::string text = lists.front().stringValue();
        size_t begin = 0;
        // At the last piece end equals the text size, so begin moves one past it and the loop
        // ends. Empty text passes through once and adds nothing.
        while (begin <= text.size()) {
            size_t end = text.find(';', begin);
            if (end == std::string::npos)
                end = text.size();
            if (end > begin) {
                auto reference = std::make_shared<QXReferenceNode>();
                reference->setType(7);
                // The list holds bare identifiers, and the prefix makes a full target reference of
                // each: "a" becomes "relation:a".
                reference->setTargetRef("relation:" + text.substr(begin, end - begin));
                reference->setParentNode(this);
                m_successors.push_back(reference);
            }
            begin = end + 1;
        }
    }
    for (const auto& child : element.elementsForName("assignment")) {
        platform::Error childError;
        auto assignment = QXResourceAssignmentNode::withParentXMLElement(this, child, &childError);
        if (!childError.domain.empty()) {
            platform::setError(error, childError);
            break;
        }
        if (assignment)
            m_assignments.push_back(assignment);
    }
    // Observation starts once the list is complete, so the assignments' own loading does not reach
    // the task's change handler.
    observeAssignments(true);
    // Children of other kinds are kept as read and written back.
    for (const auto& node : element.children()) {
        // Nodes that are not elements, such as text between the tags, fail the test below and are
        // not kept.
        platform::XMLElement child = node.asElement();
        if (child && child.name() != "taskrelation" && child.name() != "successors" && child.name() != "assignment")
            rare().otherElements.push_back(child.copy().asElement());
    }
    // A finish before the start comes only from a damaged file: the finish is kept at the start.
    if (m_beginDate && m_endDate && m_endDate->compare(m_beginDate) < 0)
        m_endDate = m_beginDate;
    // An unknown mode falls back to 0, since setWork refuses modes outside 0 to 2 and
    // updateAssignmentsForDuration has no case for them.
    if (m_schedulingMode < 0 || m_schedulingMode > 2)
        m_schedulingMode = 0;
    return true;
}

// Absent values are written as missing attributes, so reading the element again leaves them absent
// rather than 0. Child elements follow the attributes, with the kept foreign ones at the end.
void QXTaskNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    // Called for its effect, not its result, and so it has to come before writeIdentifier.
    uniqueId();
    writer.startElement(name.empty() ? "task" : name);
    writeIdentifier(writer);
    // The resolution is written together with its date. Without a date it is left out, and the
    // reader then takes 2.
    if (m_beginDate) {
        writer.addAttribute("start", m_beginDate->stringRepresentation());
        setIntValueForAttribute(writer, m_beginResolution, "startresolution");
    }
    if (m_endDate) {
        writer.addAttribute("end", m_endDate->stringRepresentation());
        setIntValueForAttribute(writer, m_endResolution, "endresolution");
    }
    const Rare& rare = rareOrNone();
    if (rare.createDate)
        writer.addAttribute("createdate", rare.createDate->XMLDateString());
    if (rare.totalSlack)
        writer.addAttribute("totalslack", rare.totalSlack->XMLString());
    if (rare.constraintDate)
        writer.addAttribute("constraint.date", rare.constraintDate->XMLDateTimeString());
    if (rare.deadline)
        writer.addAttribute("deadline", rare.deadline->XMLDateTimeString());
    if (rare.contact)
        writer.addAttribute("contact", *rare.contact);
    if (m_span)
        writer.addAttribute("duration", m_span->XMLString());
    setIntValueForAttribute(writer, m_active ? 1 : 0, "active");
    setIntValueForAttribute(writer, m_hidden ? 1 : 0, "hidden");
    setIntValueForAttribute(writer, m_manual ? 1 : 0, "manual");
    setIntValueForAttribute(writer, m_effortDriven ? 1 : 0, "effortdriven");
    setIntValueForAttribute(writer, m_constraintType, "constraint.type");
    setIntValueForAttribute(writer, m_schedulingMode, "schedulingmode");
    setIntValueForAttribute(writer, m_durationFormat, "duration.format");
    writer.addAttribute("cost", platform::shortestNumberText(m_cost));
    writer.addAttribute("remainingcost", platform::shortestNumberText(m_remainingCost));
    writer.addAttribute("actualcost", platform::shortestNumberText(m_actualCost));
    if (m_work)
        writer.addAttribute("work", m_work->XMLString());
    if (m_remainingWork)
        writer.addAttribute("remainingwork", m_remainingWork->XMLString());
    if (m_actualWork)
        writer.addAttribute("actualwork", m_actualWork->XMLString());
    for (const auto& relation : m_relations)
        relation->writeXMLElement(writer);
    // Joins the identifiers with the same semicolon the reader splits at. References without an
    // identifier are skipped, which can leave the element empty; the reader then finds no
    // successors in it.
    if (!m_successors.empty()) {
        std::string text;
        for (const auto& successor : m_successors) {
            const std::string identifier = successor->targetReferenceId();
            if (identifier.empty())
                continue;
            text += (text.empty() ? "" : ";") + identifier;
        }
        writer.startElement("successors");
        writer.addText(text);
        writer.endElement();
    }
    for (const auto& assignment : m_assignments)
        assignment->writeXMLElement(writer);
    for (const auto& other : rare.otherElements)
        writer.addElement(other);
    writer.endElement();
}

bool QXTaskNode::isStrictlyElapsed() const {
    return isElapsedDurationFormat(m_durationFormat);
}

// Gives plain clock time between the two dates, not working time and not the stored duration:
// Friday 17:00 to Monday 9:00 is 64 hours, or 230400 seconds. A missing date, or an end before the
// start, gives no value.
std::optional<double> QXTaskNode::span() const {
    if (!m_beginDate || !m_endDate)
        return std::nullopt;
    const double seconds = static_cast<double>(m_endDate->baseSeconds() - m_beginDate->baseSeconds());
    if (seconds < 0) {
        platform::log("End date must be later than begin date");
        return std::nullopt;
    }
    return seconds;
}

// The answer is asked from the branch at each call, so there is no flag here to keep in step when
// subtasks come and go.
bool QXTaskNode::summary() const {
    QXNode* parent = parentNode();
    return parent && parent->isBranch() && static_cast<QXBranchNode*>(parent)->containSubTask();
}

std::shared_ptr<QXProjectNode> QXTaskNode::project() const {
    // A task outside a document has no project, so callers must expect null. The cast relies on
    // the document's project being a QXProjectNode.
    return documentNode() ? std::static_pointer_cast<QXProjectNode>(documentNode()->project()) : nullptr;
}

// The old value is captured before the field is overwritten. Undo calls the public setter again,
// which registers its own inverse step, and that is what makes redo work.
template <class Value, class Setter>
void QXTaskNode::change(Value& field, const Value& value, const char* undoName, const char* key, Setter setter) {
    registerUndo(undoName, this, [old = field, setter](QXTaskNode& node) { (node.*setter)(old); });
    field = value;
    notifyPropertyChange(key);
}

// A value equal to the present one causes neither an undo step nor a notification. Setting active
// to false on an active task registers a call of setActive(true), stores false and then sends
// "active".
#define QX_TASK_SETTER(Name, Type, field, undoName, key)                                                               \
    void QXTaskNode::Name(Type value) {                                                                                \
        if (value != field)                                                                                            \
            change(field, value, undoName, key, &QXTaskNode::Name);                                                    \
    }

// Start and end share the key "resolution", so an observer has to look at both to see which one
// changed.
QX_TASK_SETTER(setStartFormatResolution, int32_t, m_beginResolution, "_Date Resolution", "resolution")
QX_TASK_SETTER(setEndFormatResolution, int32_t, m_endResolution, "_Date Resolution", "resolution")
QX_TASK_SETTER(setConstraintType, int32_t, m_constraintType, "_Task ConstraintType", "constraintType")
QX_TASK_SETTER(setDurationFormat, int32_t, m_durationFormat, "_Task Duration Format", "durationFormat")
QX_TASK_SETTER(setActive, bool, m_active, "_Task Active", "active")
QX_TASK_SETTER(setHidden, bool, m_hidden, "_Task Hidden", "hidden")
QX_TASK_SETTER(setManual, bool, m_manual, "_Task Manual", "manual")
QX_TASK_SETTER(setEffortDriven, bool, m_effortDriven, "_Task Effort Driven", "effortDriven")
QX_TASK_SETTER(setCost, double, m_cost, "_Task Cost", "cost")
QX_TASK_SETTER(setRemainingCost, double, m_remainingCost, "_Task Remaining Cost", "remainingCost")
QX_TASK_SETTER(setActualCost, double, m_actualCost, "_Task Actual Cost", "actualCost")
#undef QX_TASK_SETTER

#define QX_TASK_RARE_SETTER(Name, Type, field, undoName, key)                                                          \
    void QXTaskNode::Name(Type value) {                                                                                \
        if (value != rareOrNone().field)                                                                               \
            change(rare().field, value, undoName, key, &QXTaskNode::Name);                                             \
    }

QX_TASK_RARE_SETTER(setCreateDate, const std::optional<HSDateTime>&, createDate, "_Task Create Date", "createDate")
QX_TASK_RARE_SETTER(setDeadline, const std::optional<HSDateTime>&, deadline, "_Task Deadline", "deadline")
QX_TASK_RARE_SETTER(setContact, const std::optional<std::string>&, contact, "_Task Contact", "contact")
#undef QX_TASK_RARE_SETTER

// Spans compare and undo by their seconds.
#define QX_TASK_SPAN_SETTER(Name, field, store, undoName, key)                                                         \
    void QXTaskNode::Name(const std::optional<HSTimeSpanTask>& value) {                                                \
        if (secondsOf(value) == secondsOf(field))                                                                      \
            return;                                                                                                    \
        registerUndo(undoName, this, [old = secondsOf(field)](QXTaskNode& node) { node.Name(spanOf(old)); });          \
        store = value;                                                                                                 \
        notifyPropertyChange(key);                                                                                     \
    }

QX_TASK_SPAN_SETTER(setTotalSlack, totalSlack(), rare().totalSlack, "_Task Total Slack", "totalSlack")
QX_TASK_SPAN_SETTER(setRemainingWork, m_remainingWork, m_remainingWork, "_Task Remaining Work", "remainingWork")
QX_TASK_SPAN_SETTER(setActualWork, m_actualWork, m_actualWork, "_Task Actual Work", "actualWork")

#undef QX_TASK_SPAN_SETTER

void QXTaskNode::setSchedulingMode(int32_t mode) {
    // An unknown mode is ignored without a message, which keeps m_schedulingMode within 0 to 2.
    if (mode < 0 || mode > 2 || mode == m_schedulingMode)
        return;
    registerUndo("_Task Scheduling Mode", this,
                 [old = m_schedulingMode](QXTaskNode& node) { node.setSchedulingMode(old); });
    m_schedulingMode = mode;
    // Mode 2 implies effort driven. The flag goes through its own setter and so gets its own undo
    // step and notification; going back to another mode does not clear it.
    if (mode == 2 && !m_effortDriven)
        setEffortDriven(true);
    notifyPropertyChange("schedulingMode");
}

// Takes a snapshot of everything that scheduling may change. The values must stand in the order of
// the members of Schedule. A new member also needs a line in setSchedule, or it would be compared
// there but not stored.
QXTaskNode::Schedule QXTaskNode::schedule() const {
    return {m_beginDate,      m_endDate,    m_span,          m_durationFormat, m_constraintType,
            constraintDate(), totalSlack(), m_manual,        m_cost,           m_remainingCost,
            m_actualCost,     m_work,       m_remainingWork, m_actualWork};
}

// Replaces the whole schedule with a single undo step. Notifications wait until all fields are
// stored, so an observer does not see a new start beside an old end.
void QXTaskNode::setSchedule(const Schedule& schedule) {
    const Schedule old = this->schedule();
    if (schedule == old)
        return;
    registerUndo("_Task Schedule", this, [old](QXTaskNode& node) { node.setSchedule(old); });
    std::vector<const char*> changed;
    // Stores one field and remembers its key if the value differs, so unchanged fields send
    // nothing.
    auto store = [&](auto& field, const auto& value, const char* key) {
        if (field == value)
            return;
        field = value;
        changed.push_back(key);
    };
    store(m_beginDate, schedule.beginDate, "beginDate");
    store(m_endDate, schedule.endDate, "endDate");
    store(m_span, schedule.span, "duration");
    store(m_durationFormat, schedule.durationFormat, "durationFormat");
    store(m_constraintType, schedule.constraintType, "constraintType");
    // The constraint date and the total slack live in the rare block and are therefore written
    // through setRare instead of the helper above.
    if (schedule.constraintDate != old.constraintDate) {
        setRare(&Rare::constraintDate, schedule.constraintDate);
        changed.push_back("constraintDate");
    }
    if (schedule.totalSlack != old.totalSlack) {
        setRare(&Rare::totalSlack, schedule.totalSlack);
        changed.push_back("totalSlack");
    }
    store(m_manual, schedule.manual, "manual");
    store(m_cost, schedule.cost, "cost");
    store(m_remainingCost, schedule.remainingCost, "remainingCost");
    store(m_actualCost, schedule.actualCost, "actualCost");
    store(m_work, schedule.work, "work");
    store(m_remainingWork, schedule.remainingWork, "remainingWork");
    store(m_actualWork, schedule.actualWork, "actualWork");
    // For the date and duration keys this also records the change with the project, which at this
    // point reads the finished schedule.
    for (const char* key : changed)
        notifyPropertyChange(key);
}

void QXTaskNode::setEstimated(bool estimated) {
    // Being estimated is the bit 0x20 of the duration format, and the other bits are kept: 7
    // becomes 39 when set and 7 again when cleared. The field is written directly, with no undo
    // step and no notification.
    m_durationFormat = estimated ? (m_durationFormat | 0x20) : (m_durationFormat & ~0x20);
}

void QXTaskNode::attachToDocumentNode(QXDocumentNode* document) {
    // The base class goes first so that the task has its document before its children are
    // attached.
    QXNode::attachToDocumentNode(document);
    if (!document)
        return;
    for (const auto& relation : m_relations)
        relation->attachToDocumentNode(document);
    for (const auto& successor : m_successors)
        successor->attachToDocumentNode(document);
    // Assignments of resources the document does not know are dropped, without undo.
    observeAssignments(false);
    // The loop needs a copy because dropping an assignment takes it out of m_assignments.
    // Observation was ended beforehand, since a dropped assignment can no longer be reached
    // through the list.
    for (const auto& assignment : std::vector(m_assignments))
        if (!document->taskResourceForId(assignment->taskResourceId()))
            assignment->setParentNode(nullptr);
    for (const auto& assignment : m_assignments)
        assignment->attachToDocumentNode(document);
    observeAssignments(true);
    // The task watches its branch to hear of changes to the resource list and the completion,
    // which its assignments follow.
    if (QXNode* parent = parentNode(); parent && parent->isBranch())
        parent->addObserver(std::static_pointer_cast<QXTaskNode>(shared_from_this()));
    // A task that comes back through undo or redo comes back as it was.
    if (auto* undo = document->undoManager(); undo && (undo->isUndoing() || undo->isRedoing()))
        return;
    // Comes last, when relations, successors and assignments are attached and observed.
    updateTask();
}

void QXTaskNode::detachFromDocumentNode() {
    QXDocumentNode* document = documentNode();
    if (!document)
        return;
    // A task leaving its document takes its links on both sides with it; a document being freed keeps no links to
    // hand back.
    if (!document->weak_from_this().expired()) {
        // The links must be saved before the removals below empty the lists, and while the task
        // still has its document, without which dependedResources answers for the base class
        // alone.
        savedData() = dependedResources();
        removeAllTaskRelation();
        // A successor is a reference to a relation that another task owns, so the relation is
        // looked up and its owner removes it. The loop runs over a copy because such a removal can
        // change m_successors.
        for (const auto& successor : std::vector(m_successors)) {
            auto relation = std::dynamic_pointer_cast<QXTaskRelationNode>(
                document->taskRelationForId(successor->targetReferenceId()));
            if (QXTaskNode* owner = relation ? relation->successorTask() : nullptr)
                owner->removeTaskRelation(relation);
        }
    }
    for (const auto& relation : m_relations)
        relation->detachFromDocumentNode();
    for (const auto& successor : m_successors)
        successor->detachFromDocumentNode();
    observeAssignments(false);
    for (const auto& assignment : m_assignments)
        assignment->detachFromDocumentNode();
    if (QXNode* parent = parentNode())
        parent->removeObserver(this);
    // The base class goes last, the reverse of attaching, so the steps above still work with a
    // task that has its document.
    QXNode::detachFromDocumentNode();
}

// The child can be of any of the three kinds, so each list is searched by pointer. Nothing is
// registered for undo and nobody is notified. Erasing may release the last reference, so a caller
// that still needs the child must hold one itself.
void QXTaskNode::detachChildNode(QXNode* child) {
    std::erase_if(m_relations, [child](const auto& relation) { return relation.get() == child; });
    std::erase_if(m_successors, [child](const auto& successor) { return successor.get() == child; });
    std::erase_if(m_assignments, [child](const auto& assignment) { return assignment.get() == child; });
}

QXSavedData QXTaskNode::dependedResources() const {
    if (!documentNode())
        return QXNode::dependedResources();
    QXSavedData data;
    if (!m_relations.empty()) {
        QXSavedNodes relations;
        // The index is padded with zeros to eight digits so that text order matches list order:
        // "00000002" sorts before "00000010", while "2" would sort after "10".
        for (size_t i = 0; i < m_relations.size(); ++i)
            relations[platform::format("%08zu", i)] = m_relations[i];
        data[RelationsKey] = relations;
    }
    if (!m_successors.empty()) {
        // Here a semicolon follows every identifier, the last one too, so two successors give
        // "a;b;".
        std::string identifiers;
        for (const auto& successor : m_successors)
            identifiers += successor->targetReferenceId() + ";";
        data[SuccessorsKey] = platform::Data(identifiers);
    }
    return data;
}

void QXTaskNode::notifyPropertyChange(const std::string& key) {
    // A document being read is planned whole once it is loaded: its tasks' changes are not recorded one by one.
    const QXDocumentNode* document = documentNode();
    // The project hears of a change before the observers do, and only of these four keys, which
    // bear on planning. Other keys go to the observers alone, and a task without a project records
    // nothing.
    if ((key == "beginDate" || key == "endDate" || key == "duration" || key == "durationFormat") &&
        !(document && document->loading()))
        if (auto node = project())
            node->recordChange(*this, key);
    // Without observers there is no broadcaster, and the notification ends here.
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfTaskNodeDidChangeProperty, this, key);
}
