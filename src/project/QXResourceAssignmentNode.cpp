#include "project/QXResourceAssignmentNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/xml/XMLWriter.h"
#include "project/QXTaskNode.h"
#include "project/QXTaskResourceNode.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

namespace {

std::optional<double> assignmentSecondsOf(const std::optional<HSTimeSpanTask>& span) {
    return span ? std::optional(span->duration()) : std::nullopt;
}

std::optional<HSTimeSpanTask> readAssignmentSpan(const platform::XMLElement& element, const std::string& name) {
    auto text = element.attributeValue(name);
    if (!text || text->empty())
        return HSTimeSpanTask(0);
    return HSTimeSpanTask::timeSpanTaskWithXMLString(*text);
}

std::optional<HSDateTime> readAssignmentDate(const platform::XMLElement& element, const std::string& name) {
    auto text = element.attributeValue(name);
    if (!text || text->empty())
        return std::nullopt;
    try {
        return HSDateTime::dateWithString(*text);
    } catch (const platform::Exception&) {
        return std::nullopt;
    }
}

bool sameAssignmentDate(const std::optional<HSDateTime>& a, const std::optional<HSDateTime>& b) {
    return a.has_value() == b.has_value() && (!a || a->isEqual(*b));
}

} // namespace

QXResourceAssignmentNode::QXResourceAssignmentNode(const QXResourceAssignmentNode& other)
    : QXNode(other), m_cost(other.m_cost), m_remainingCost(other.m_remainingCost), m_actualCost(other.m_actualCost),
      m_work(other.m_work), m_remainingWork(other.m_remainingWork), m_actualWork(other.m_actualWork),
      m_units(other.m_units), m_beginDate(other.m_beginDate), m_endDate(other.m_endDate) {
    if (other.m_resource) {
        m_resource = std::make_shared<QXReferenceNode>();
        m_resource->setType(other.m_resource->type());
        m_resource->setTargetRef(other.m_resource->targetRef());
    }
}

std::shared_ptr<QXNode> QXResourceAssignmentNode::copy() const {
    auto assignment = std::make_shared<QXResourceAssignmentNode>(*this);
    if (assignment->m_resource)
        assignment->m_resource->setParentNode(assignment.get());
    return assignment;
}

std::shared_ptr<QXResourceAssignmentNode> QXResourceAssignmentNode::withTaskResourceID(const std::string& identifier) {
    auto assignment = std::make_shared<QXResourceAssignmentNode>();
    assignment->uniqueId();
    assignment->setReferenceForTaskResourceID(identifier);
    return assignment;
}

bool QXResourceAssignmentNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                  platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    m_cost = doubleValueForAttributeValue(element, "cost", 0);
    m_remainingCost = doubleValueForAttributeValue(element, "remainingcost", 0);
    m_actualCost = doubleValueForAttributeValue(element, "actualcost", 0);
    m_units = doubleValueForAttributeValue(element, "units", 1.0);
    m_beginDate = readAssignmentDate(element, "start");
    m_endDate = readAssignmentDate(element, "end");
    if (m_beginDate && m_endDate && m_endDate->compare(m_beginDate) < 0)
        m_endDate = m_beginDate;
    m_work = readAssignmentSpan(element, "work");
    m_remainingWork = readAssignmentSpan(element, "remainingwork");
    m_actualWork = readAssignmentSpan(element, "actualwork");
    if (auto resource = element.attributeValue("resource.ref")) {
        m_resource = std::make_shared<QXReferenceNode>();
        m_resource->setType(4);
        m_resource->setTargetRef("resource:" + *resource);
        m_resource->setParentNode(this);
    }
    return true;
}

void QXResourceAssignmentNode::writeXMLElement(platform::XMLWriter& writer, const std::string& name) const {
    writer.startElement(name.empty() ? "assignment" : name);
    writeIdentifier(writer);
    writer.addAttribute("cost", platform::shortestNumberText(static_cast<float>(m_cost)));
    writer.addAttribute("remainingcost", platform::shortestNumberText(static_cast<float>(m_remainingCost)));
    writer.addAttribute("actualcost", platform::shortestNumberText(static_cast<float>(m_actualCost)));
    if (m_units != 1.0)
        writer.addAttribute("units", platform::shortestNumberText(static_cast<float>(m_units)));
    if (m_work)
        writer.addAttribute("work", m_work->XMLString());
    if (m_remainingWork)
        writer.addAttribute("remainingwork", m_remainingWork->XMLString());
    if (m_actualWork)
        writer.addAttribute("actualwork", m_actualWork->XMLString());
    if (m_resource) {
        if (documentNode()) {
            auto resource = taskResource();
            writer.addAttribute("resource.ref", resource ? resource->uniqueId() : std::string());
        } else {
            writer.addAttribute("resource.ref", m_resource->targetReferenceId());
        }
    }
    // The dates are read, so they are written too: they would be lost on every save otherwise.
    if (m_beginDate)
        writer.addAttribute("start", m_beginDate->stringRepresentation());
    if (m_endDate)
        writer.addAttribute("end", m_endDate->stringRepresentation());
    writer.endElement();
}

#define QX_ASSIGNMENT_COST_SETTER(Name, field, undoName, key)                                                          \
    void QXResourceAssignmentNode::Name(double value) {                                                                \
        if (value == field)                                                                                            \
            return;                                                                                                    \
        registerUndo(undoName, this, [old = field](QXResourceAssignmentNode& node) { node.Name(old); });               \
        field = value;                                                                                                 \
        notifyPropertyChange(key);                                                                                     \
    }

QX_ASSIGNMENT_COST_SETTER(setCost, m_cost, "_Task Cost", "cost")
QX_ASSIGNMENT_COST_SETTER(setRemainingCost, m_remainingCost, "_Task Remaining Cost", "remainingCost")
QX_ASSIGNMENT_COST_SETTER(setActualCost, m_actualCost, "_Task Actual Cost", "actualCost")
#undef QX_ASSIGNMENT_COST_SETTER

#define QX_ASSIGNMENT_WORK_SETTER(Name, field, undoName, key)                                                          \
    void QXResourceAssignmentNode::Name(const std::optional<HSTimeSpanTask>& value) {                                  \
        if (assignmentSecondsOf(value) == assignmentSecondsOf(field))                                                  \
            return;                                                                                                    \
        registerUndo(undoName, this, [old = assignmentSecondsOf(field)](QXResourceAssignmentNode& node) {              \
            node.Name(old ? std::optional(HSTimeSpanTask(*old)) : std::nullopt);                                       \
        });                                                                                                            \
        field = value;                                                                                                 \
        notifyPropertyChange(key);                                                                                     \
    }

QX_ASSIGNMENT_WORK_SETTER(setWork, m_work, "_Task Work", "work")
QX_ASSIGNMENT_WORK_SETTER(setRemainingWork, m_remainingWork, "_Task Remaining Work", "remainingWork")
QX_ASSIGNMENT_WORK_SETTER(setActualWork, m_actualWork, "_Task Actual Work", "actualWork")
#undef QX_ASSIGNMENT_WORK_SETTER

void QXResourceAssignmentNode::setBeginDate(const std::optional<HSDateTime>& date) {
    if (sameAssignmentDate(date, m_beginDate))
        return;
    if (!date)
        setEndDate(std::nullopt);
    registerUndo("_Assignment Date", this,
                 [old = m_beginDate](QXResourceAssignmentNode& node) { node.setBeginDate(old); });
    m_beginDate = date;
    notifyPropertyChange("beginDate");
    if (m_beginDate && m_endDate && m_endDate->compare(m_beginDate) < 0)
        setEndDate(m_beginDate);
}

void QXResourceAssignmentNode::setEndDate(const std::optional<HSDateTime>& date) {
    if (sameAssignmentDate(date, m_endDate))
        return;
    registerUndo("_Assignment Date", this, [old = m_endDate](QXResourceAssignmentNode& node) { node.setEndDate(old); });
    m_endDate = date;
    notifyPropertyChange("endDate");
    if (m_endDate && (!m_beginDate || m_beginDate->compare(m_endDate) > 0))
        setBeginDate(m_endDate);
}

void QXResourceAssignmentNode::setUnits(double units, bool evaluate) {
    if (units == m_units)
        return;
    const double old = m_units;
    registerUndo("_setUnits", this, [old](QXResourceAssignmentNode& node) { node.setUnitsWithoutEvaluate(old); });
    m_units = units;
    // From 0 units there is no proportion: the work stays.
    if (evaluate && task() && old != 0)
        setWorkDuration(workDuration() / old * units);
    notifyPropertyChange("units");
}

std::string QXResourceAssignmentNode::unitsAsStringForResourceType(int32_t type) const {
    auto resource = taskResource();
    if (!resource)
        return {};
    if (type == -1)
        return resource->unitAsString(m_units);
    return QXTaskResourceNode::unitAsString(m_units, type, resource->materialLabel().value_or(""));
}

std::shared_ptr<QXTaskResourceNode> QXResourceAssignmentNode::taskResource() const {
    QXDocumentNode* document = documentNode();
    if (!m_resource || !document)
        return nullptr;
    auto target = m_resource->targetValueWithDocumentNode(document);
    auto* node = std::get_if<std::shared_ptr<QXNode>>(&target);
    return node ? std::dynamic_pointer_cast<QXTaskResourceNode>(*node) : nullptr;
}

std::string QXResourceAssignmentNode::taskResourceId() const {
    return m_resource ? m_resource->targetReferenceId() : std::string();
}

void QXResourceAssignmentNode::setTaskResourceReference(const std::shared_ptr<QXReferenceNode>& reference) {
    const std::string oldTarget = m_resource ? m_resource->targetRef() : std::string();
    const std::string newTarget = reference ? reference->targetRef() : std::string();
    if (oldTarget == newTarget && (m_resource != nullptr) == (reference != nullptr))
        return;
    registerUndo("_setTaskResourceReference", this,
                 [old = m_resource](QXResourceAssignmentNode& node) { node.setTaskResourceReference(old); });
    if (auto old = std::exchange(m_resource, reference))
        old->setParentNode(nullptr);
    if (m_resource)
        m_resource->setParentNode(this);
    notifyPropertyChange("resource");
}

std::shared_ptr<QXReferenceNode>
QXResourceAssignmentNode::setReferenceForTaskResourceID(const std::string& identifier) {
    if (!m_resource || m_resource->targetReferenceId() != identifier) {
        auto reference = std::make_shared<QXReferenceNode>();
        reference->setType(4);
        reference->setTargetRef("resource:" + identifier);
        setTaskResourceReference(reference);
    }
    return m_resource;
}

QXTaskNode* QXResourceAssignmentNode::task() const {
    QXNode* parent = parentNode();
    return parent && parent->isTask() ? static_cast<QXTaskNode*>(parent) : nullptr;
}

void QXResourceAssignmentNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    if (m_resource && document)
        m_resource->attachToDocumentNode(document);
}

void QXResourceAssignmentNode::detachFromDocumentNode() {
    if (m_resource)
        m_resource->detachFromDocumentNode();
    QXNode::detachFromDocumentNode();
}

void QXResourceAssignmentNode::detachChildNode(QXNode* child) {
    if (m_resource.get() == child)
        m_resource.reset();
}

void QXResourceAssignmentNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfResourceAssignmentNodeDidChangeProperty, this, key);
}
