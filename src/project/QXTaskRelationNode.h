#pragma once

#include "model/QXNode.h"
#include "project/HSTimeSpanTask.h"
#include "utilities/HSDateTime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QXReferenceNode;
class QXTaskNode;

// A link from a predecessor task to its successor, owned by the successor: the link type, the lag with its
// format, and a reference "task:<id>" to the predecessor. Read and written as "taskrelation".
//
// Link types: 0 finish-to-finish, 1 finish-to-start, 2 start-to-finish, 3 start-to-start.
class QXTaskRelationNode : public QXNode {
public:
    static constexpr int32_t FinishToFinish = 0;
    static constexpr int32_t FinishToStart = 1;
    static constexpr int32_t StartToFinish = 2;
    static constexpr int32_t StartToStart = 3;

    QXTaskRelationNode() = default;
    // Copies the lag, its format, the link type and the predecessor reference.
    QXTaskRelationNode(const QXTaskRelationNode& other);
    std::shared_ptr<QXNode> copy() const override;

    static std::shared_ptr<QXTaskRelationNode> withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                                    platform::Error* error = nullptr);
    // False without error for an element that names no predecessor: it is no link.
    bool readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) override;
    platform::XMLElement XMLElement() const override { return writtenElement(); }
    void writeXMLElement(platform::XMLWriter& writer, const std::string& name = {}) const override;

    const std::optional<HSTimeSpanTask>& span() const { return m_span; }
    void setSpan(const std::optional<HSTimeSpanTask>& span) { m_span = span; }
    int32_t durationFormat() const { return m_durationFormat; }
    void setDurationFormat(int32_t format) { m_durationFormat = format; }
    int32_t linkType() const { return m_linkType; }
    void setLinkType(int32_t type);
    // The lag in seconds (or percent).
    double duration() const { return m_span ? m_span->duration() : 0; }
    void setDuration(double seconds);
    bool isElapsed() const;
    bool isEstimated() const { return (m_durationFormat & 0x20) != 0; }
    // The lag in seconds; a percent lag counts in the predecessor's duration.
    HSTimeSpanTask lag() const;

    const std::shared_ptr<QXReferenceNode>& predecessorTaskRef() const { return m_predecessor; }
    void setPredecessorTaskRef(const std::shared_ptr<QXReferenceNode>& reference);
    // The predecessor in the document; null outside a document or when it does not resolve.
    std::shared_ptr<QXTaskNode> predecessorTask() const;
    void setPredecessorTask(const std::shared_ptr<QXTaskNode>& task);
    QXTaskNode* successorTask() const;
    // Links the two tasks with this link on both sides.
    bool linkTask(const std::shared_ptr<QXTaskNode>& successor, const std::shared_ptr<QXTaskNode>& predecessor);

    // The date moved by the lag, later when the project plans from its start, earlier otherwise.
    std::optional<HSDateTime> addLagTime(const std::optional<HSDateTime>& date) const;
    // The earliest valid date of the other task of the link from one task's dates: the successor's start
    // from the predecessor (true), or the predecessor's start from the successor (false).
    std::optional<HSDateTime> validStartTimeUsePredecessor(bool usePredecessor) const;
    std::optional<HSDateTime> validStartTime() const { return validStartTimeUsePredecessor(true); }

    // Link-type names ("FF", "Finish To Start", ...); empty for other codes. Unknown text reads as 1.
    static std::string stringFromLinkType(int32_t type, bool shortName = false);
    static const std::map<std::string, int32_t>& linkTypesMap();
    static bool isValidLinkTypeForString(const std::string& text);
    static int32_t linkTypeFromString(const std::string& text);

    void attachToDocumentNode(QXDocumentNode* document) override;
    void detachFromDocumentNode() override;
    void detachChildNode(QXNode* child) override;
    void notifyPropertyChange(const std::string& key);

private:
    std::shared_ptr<QXReferenceNode> m_predecessor;
    std::optional<HSTimeSpanTask> m_span;
    int32_t m_durationFormat = 0;
    int32_t m_linkType = 0;
};
