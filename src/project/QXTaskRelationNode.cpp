/*
 * Holds one dependency between two tasks, reads and writes it as XML, changes it with undo and
 * works out dates from it. The predecessor is kept only as a reference by identifier and looked up
 * in the document at each use; the successor is the parent node. For a date,
 * validStartTimeUsePredecessor() picks a start or finish by link type and hands it to
 * addLagTime(), which moves it by the result of lag(). The setters defined here register undo
 * before the change and notify observers after it.
 */
#include "project/QXTaskRelationNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/xml/XMLWriter.h"
#include "project/QXNodeLists.h"
#include "project/QXProjectNode.h"
#include "project/QXTaskNode.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <charconv>
#include <cmath>

namespace {

// 21 is 0x15 and so contains the 0x10 bit that marks a percent lag; lag() has to rule this value
// out before it tests the bit.
constexpr int32_t NoUnit = 21;
constexpr int32_t TaskReferenceType = 6;

std::shared_ptr<QXReferenceNode> taskReference(const std::string& identifier) {
    auto reference = std::make_shared<QXReferenceNode>();
    reference->setType(TaskReferenceType);
    reference->setTargetRef("task:" + identifier);
    return reference;
}

} // namespace

// The reference is copied as an object of its own, so the two links do not share one. Its parent
// is set in copy(), not here; code that calls this constructor directly must do that itself.
QXTaskRelationNode::QXTaskRelationNode(const QXTaskRelationNode& other)
    : QXNode(other), m_span(other.m_span), m_durationFormat(other.m_durationFormat), m_linkType(other.m_linkType) {
    if (other.m_predecessor)
        m_predecessor = std::static_pointer_cast<QXReferenceNode>(other.m_predecessor->copy());
}

std::shared_ptr<QXNode> QXTaskRelationNode::copy() const {
    auto relation = std::make_shared<QXTaskRelationNode>(*this);
    if (relation->m_predecessor)
        relation->m_predecessor->setParentNode(relation.get());
    return relation;
}

std::shared_ptr<QXTaskRelationNode>
QXTaskRelationNode::withParentXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    return readNode<QXTaskRelationNode>(parent, element, error);
}

bool QXTaskRelationNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element,
                                            platform::Error* error) {
    // Checked before the base class reads anything, so an element without a predecessor leaves
    // this node and the error untouched.
    auto predecessor = element.attributeValue("predecessor.ref");
    if (!predecessor || predecessor->empty())
        return false;
    if (!QXNode::readFromXMLElement(nullptr, element, error))
        return false;
    if (auto lag = element.attributeValue("link.lag"); lag && !lag->empty()) {
        double value = 0;
        // Reads the number at the start of the text and ignores the rest, so "3600s" gives 3600.
        // Text that starts with a blank or a plus sign does not parse and leaves the lag as it
        // was.
        if (std::from_chars(lag->data(), lag->data() + lag->size(), value).ec == std::errc())
            m_span = HSTimeSpanTask(value);
    }
    // Every link the program makes is finish-to-start: a link without a type is one too.
    m_linkType = intValueForAttributeValue(element, "link.type", FinishToStart);
    m_durationFormat = intValueForAttributeValue(element, "lag.format", NoUnit);
    m_predecessor = taskReference(*predecessor);
    m_predecessor->setParentNode(this);
    setParentNode(parent);
    return true;
}

void QXTaskRelationNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    uniqueId();
    writer.startElement(name.empty() ? "taskrelation" : name);
    writeIdentifier(writer);
    if (m_span)
        setStringValueForAttribute(writer, platform::shortestNumberText(m_span->duration()), "link.lag");
    setIntValueForAttribute(writer, m_linkType, "link.type");
    setIntValueForAttribute(writer, m_durationFormat, "lag.format");
    if (m_predecessor) {
        // In a document the identifier comes from the task found, so a predecessor that does not
        // resolve writes no attribute, and readFromXMLElement() later takes that element for no
        // link. Outside a document the reference's own identifier is written.
        if (documentNode()) {
            if (auto task = predecessorTask())
                writer.addAttribute("predecessor.ref", task->uniqueId());
        } else {
            writer.addAttribute("predecessor.ref", m_predecessor->targetReferenceId());
        }
    }
    writer.endElement();
}

void QXTaskRelationNode::setLinkType(int32_t type) {
    if (type == m_linkType)
        return;
    // The undo step runs this same setter, so undoing registers the way back and notifies
    // observers again.
    registerUndo(platform::localizedString("Link Type"), this,
                 [old = m_linkType](QXTaskRelationNode& node) { node.setLinkType(old); });
    m_linkType = type;
    notifyPropertyChange("linkType");
}

void QXTaskRelationNode::setDuration(double seconds) {
    // An unset lag differs from zero: setting 0 on it stores a span, which is then written as
    // link.lag.
    if (m_span && m_span->duration() == seconds)
        return;
    registerUndo(platform::localizedString("Link duration"), this,
                 [old = m_span](QXTaskRelationNode& node) { node.setDuration(old ? old->duration() : 0); });
    m_span = HSTimeSpanTask(seconds);
    notifyPropertyChange("linkDuration");
}

bool QXTaskRelationNode::isElapsed() const {
    return isElapsedDurationFormat(m_durationFormat);
}

HSTimeSpanTask QXTaskRelationNode::lag() const {
    const HSTimeSpanTask stored = m_span.value_or(HSTimeSpanTask(0));
    if (m_durationFormat == NoUnit || (m_durationFormat & 0x10) == 0)
        return stored;
    auto predecessor = predecessorTask();
    if (!predecessor) {
        platform::log("Warning!");
        return stored;
    }
    // The predecessor's duration is brought up to date before use. A stored 50 with a predecessor
    // of 28800 seconds gives 50 * 28800 / 100 = 14400 seconds.
    predecessor->updateDuration(false);
    return HSTimeSpanTask(stored.duration() * predecessor->durationSeconds() / 100);
}

void QXTaskRelationNode::setPredecessorTaskRef(const std::shared_ptr<QXReferenceNode>& reference) {
    if (reference == m_predecessor)
        return;
    registerUndo(platform::localizedString("Predecessor Task"), this,
                 [old = m_predecessor](QXTaskRelationNode& node) { node.setPredecessorTaskRef(old); });
    // The field already holds the new reference when the old one loses its parent, so a
    // detachChildNode() call for the old one would match nothing and leave the new one in place.
    if (auto old = std::exchange(m_predecessor, reference))
        old->setParentNode(nullptr);
    if (m_predecessor)
        m_predecessor->setParentNode(this);
    notifyPropertyChange("predecessorTask");
}

std::shared_ptr<QXTaskNode> QXTaskRelationNode::predecessorTask() const {
    if (!m_predecessor || !documentNode())
        return nullptr;
    return std::dynamic_pointer_cast<QXTaskNode>(documentNode()->taskForId(m_predecessor->targetReferenceId()));
}

void QXTaskRelationNode::setPredecessorTask(const std::shared_ptr<QXTaskNode>& task) {
    if (!task || task == predecessorTask())
        return;
    setPredecessorTaskRef(taskReference(task->uniqueId()));
}

QXTaskNode* QXTaskRelationNode::successorTask() const {
    QXNode* parent = parentNode();
    if (parent && !parent->isTask())
        platform::log("wrong parent");
    return parent && parent->isTask() ? static_cast<QXTaskNode*>(parent) : nullptr;
}

// Both tasks must be non-null and the link must be owned by a shared_ptr, or shared_from_this()
// throws. The reference is set first, so the link names its predecessor before either task
// receives it.
bool QXTaskRelationNode::linkTask(const std::shared_ptr<QXTaskNode>& successor,
                                  const std::shared_ptr<QXTaskNode>& predecessor) {
    setPredecessorTaskRef(taskReference(predecessor->uniqueId()));
    auto self = std::static_pointer_cast<QXTaskRelationNode>(shared_from_this());
    successor->addTaskRelation(self);
    predecessor->addSuccessor(self);
    return true;
}

std::optional<HSDateTime> QXTaskRelationNode::addLagTime(const std::optional<HSDateTime>& date) const {
    const HSTimeSpanTask effective = lag();
    if (!date || std::fabs(effective.duration()) < 1e-6 || !documentNode())
        return date;
    auto project = std::static_pointer_cast<QXProjectNode>(documentNode()->project());
    if (!project)
        return date;
    const bool forward = project->scheduleFromStart();
    if (isElapsed())
        return forward ? date->timeByIncreasingWithTimeinterval(effective.duration())
                       : date->timeByDecreasingWithTimeinterval(effective.duration());
    // startDate() steps back by the length it is given, so the sign is turned to go later: a lag
    // of 3600 in a project planned from its start is passed as -3600.
    return project->startDate(*date, HSTimeSpanTask(forward ? -effective.duration() : effective.duration()), false);
}

std::optional<HSDateTime> QXTaskRelationNode::validStartTimeUsePredecessor(bool usePredecessor) const {
    auto predecessor = predecessorTask();
    QXTaskNode* successor = successorTask();
    if (!predecessor || !successor) {
        platform::log("Not implemented!");
        return std::nullopt;
    }
    const QXTaskNode& given = usePredecessor ? *predecessor : *successor;
    const QXTaskNode& other = usePredecessor ? *successor : *predecessor;
    if (!given.active() || !other.active() || !documentNode())
        return std::nullopt;
    auto project = std::static_pointer_cast<QXProjectNode>(documentNode()->project());
    if (!project)
        return std::nullopt;
    // Turns a finish of the other task into its start by stepping back over its duration; an unset
    // duration counts as zero.
    auto back = [&](const std::optional<HSDateTime>& date) -> std::optional<HSDateTime> {
        if (!date)
            return std::nullopt;
        return project->startDate(*date, other.duration().value_or(HSTimeSpanTask(0)), other.elapsed());
    };
    const auto& start = given.beginDate();
    const auto& finish = given.endDate();
    // back() is needed where the other task is tied by its finish: for finish-to-finish, a finish
    // at 12:00 and another task of two working hours give a start of 10:00. Where it is tied by
    // its start, the given date serves directly. The lag is applied last.
    switch (m_linkType) {
    case FinishToFinish:
        return addLagTime(back(finish));
    case FinishToStart:
        return addLagTime(usePredecessor ? finish : back(start));
    case StartToFinish:
        return addLagTime(usePredecessor ? back(start) : finish);
    case StartToStart:
        return addLagTime(start);
    default:
        return std::nullopt;
    }
}

std::string QXTaskRelationNode::stringFromLinkType(int32_t type, bool shortName) {
    // Both arrays are indexed by the link type, so their order must stay that of the constants.
    static const char* shortNames[] = {"FF", "FS", "SF", "SS"};
    static const char* longNames[] = {"Finish To Finish", "Finish To Start", "Start To Finish", "Start To Start"};
    if (type < 0 || type > 3)
        return {};
    return platform::localizedString(shortName ? shortNames[type] : longNames[type], "PMBase");
}

const std::map<std::string, int32_t>& QXTaskRelationNode::linkTypesMap() {
    // Built once, on the first call, with the names of the locale in use at that moment. The keys
    // are uppercase, so lookups must uppercase their text too. Should two names coincide, the
    // later type replaces the earlier.
    static const std::map<std::string, int32_t> map = [] {
        std::map<std::string, int32_t> types;
        const auto locale = platform::Locale::current();
        for (int32_t type = 0; type < 4; ++type) {
            types[locale.uppercase(stringFromLinkType(type, true))] = type;
            types[locale.uppercase(stringFromLinkType(type, false))] = type;
        }
        return types;
    }();
    return map;
}

bool QXTaskRelationNode::isValidLinkTypeForString(const std::string& text) {
    return !text.empty() && linkTypesMap().contains(platform::Locale::current().uppercase(text));
}

// Unknown text gives the same result as "FS"; isValidLinkTypeForString() tells the two apart.
int32_t QXTaskRelationNode::linkTypeFromString(const std::string& text) {
    if (text.empty())
        return FinishToStart;
    auto it = linkTypesMap().find(platform::Locale::current().uppercase(text));
    return it == linkTypesMap().end() ? FinishToStart : it->second;
}

void QXTaskRelationNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    if (m_predecessor && document)
        m_predecessor->attachToDocumentNode(document);
}

void QXTaskRelationNode::detachFromDocumentNode() {
    if (m_predecessor)
        m_predecessor->detachFromDocumentNode();
    QXNode::detachFromDocumentNode();
}

// Drops the reference without an undo step or a notice, unlike setPredecessorTaskRef().
void QXTaskRelationNode::detachChildNode(QXNode* child) {
    if (m_predecessor.get() == child)
        m_predecessor.reset();
}

void QXTaskRelationNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfTaskRelationNodeDidChangeProperty, this, key);
}
