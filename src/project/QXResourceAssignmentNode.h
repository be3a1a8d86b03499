#pragma once

#include "model/QXNode.h"
#include "project/HSTimeSpanTask.h"
#include "utilities/HSDateTime.h"

#include <memory>
#include <optional>
#include <string>

class QXReferenceNode;
class QXTaskNode;
class QXTaskResourceNode;

// One resource on one task, owned by the task: the units of the resource (a work resource's fraction of full
// time, a material's quantity), its work, its costs and optional dates. Read and written as "assignment".
class QXResourceAssignmentNode : public QXNode {
public:
    QXResourceAssignmentNode() = default;
    // Copies costs, units, dates, work and the resource reference.
    QXResourceAssignmentNode(const QXResourceAssignmentNode& other);
    std::shared_ptr<QXNode> copy() const override;
    static std::shared_ptr<QXResourceAssignmentNode> withTaskResourceID(const std::string& identifier);

    static std::shared_ptr<QXResourceAssignmentNode>
    withParentXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error = nullptr) {
        return readNode<QXResourceAssignmentNode>(parent, element, error);
    }
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override;

    double cost() const { return m_cost; }
    double remainingCost() const { return m_remainingCost; }
    double actualCost() const { return m_actualCost; }
    const std::optional<HSTimeSpanTask>& work() const { return m_work; }
    const std::optional<HSTimeSpanTask>& remainingWork() const { return m_remainingWork; }
    const std::optional<HSTimeSpanTask>& actualWork() const { return m_actualWork; }
    double workDuration() const { return m_work ? m_work->duration() : 0; }
    double remainingWorkDuration() const { return m_remainingWork ? m_remainingWork->duration() : 0; }
    double actualWorkDuration() const { return m_actualWork ? m_actualWork->duration() : 0; }
    double units() const { return m_units; }
    const std::optional<HSDateTime>& beginDate() const { return m_beginDate; }
    const std::optional<HSDateTime>& endDate() const { return m_endDate; }

    void setCost(double cost);
    void setRemainingCost(double cost);
    void setActualCost(double cost);
    void setWork(const std::optional<HSTimeSpanTask>& work);
    void setRemainingWork(const std::optional<HSTimeSpanTask>& work);
    void setActualWork(const std::optional<HSTimeSpanTask>& work);
    void setWorkDuration(double seconds) { setWork(HSTimeSpanTask(seconds)); }
    void setRemainingWorkDuration(double seconds) { setRemainingWork(HSTimeSpanTask(seconds)); }
    void setActualWorkDuration(double seconds) { setActualWork(HSTimeSpanTask(seconds)); }
    // The finish is kept not before the start; clearing the start clears the finish.
    void setBeginDate(const std::optional<HSDateTime>& date);
    void setEndDate(const std::optional<HSDateTime>& date);
    // With evaluate the work follows the units in proportion; from 0 units the work stays.
    void setUnits(double units, bool evaluate = true);
    void setUnitsWithoutEvaluate(double units) { setUnits(units, false); }
    // The units as text for the resource (type -1 for the resource's own); empty without resource.
    std::string unitsAsStringForResourceType(int32_t type = -1) const;

    // The resource, resolved in the document; null outside a document or when it does not resolve.
    std::shared_ptr<QXTaskResourceNode> taskResource() const;
    const std::shared_ptr<QXReferenceNode>& taskResourceReference() const { return m_resource; }
    void setTaskResourceReference(const std::shared_ptr<QXReferenceNode>& reference);
    std::shared_ptr<QXReferenceNode> setReferenceForTaskResourceID(const std::string& identifier);
    // The resource's identifier as the reference names it; empty without reference.
    std::string taskResourceId() const;
    QXTaskNode* task() const;

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    void notifyPropertyChange(const std::string& key);

private:
    double m_cost = 0;
    double m_remainingCost = 0;
    double m_actualCost = 0;
    std::optional<HSTimeSpanTask> m_work;
    std::optional<HSTimeSpanTask> m_remainingWork;
    std::optional<HSTimeSpanTask> m_actualWork;
    double m_units = 1.0;
    std::shared_ptr<QXReferenceNode> m_resource;
    std::optional<HSDateTime> m_beginDate;
    std::optional<HSDateTime> m_endDate;
};
