#pragma once

#include "project/engine/CPOM.h"
#include "project/engine/CPmEngine.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBaseNode;
class CProjectBase;
class CTaskRelation;
class CTimeType;
class QXDocumentNode;
class QXCalendarNode;
class QXNode;
class QXTaskResourceNode;

// The object that engine objects signal when their state changes: the bridge.
class QXEUpdater {
public:
    virtual ~QXEUpdater() = default;
    virtual void objectStateIsChanged(QXNode* node) = 0;
};

// The engine document: root of the shadow tree, registry and scheduler of one project document. It mirrors
// the document when built and follows it through one observer of the document's broadcaster, which hands
// each change to the shadow object of the node that sent it.
//
// It refers to its document node without owning it: the document node owns the bridge, which owns this
// object, so nothing here keeps the document alive.
class CQxBaseDocument : public CPOM, public CPmEngine {
public:
    // What a finish-driven link into a summary becomes.
    enum class SummaryLinkAnswer { Remove, ConvertToFinishStart, ConvertToStartStart };
    // Asks the user (title, message); answers Remove until the window subsystem installs its alert.
    using SummaryLinkQuestion = std::function<SummaryLinkAnswer(const std::string&, const std::string&)>;
    static SummaryLinkQuestion& summaryLinkQuestion();

    CQxBaseDocument(QXDocumentNode& document, QXEUpdater* updater);
    ~CQxBaseDocument() override;

    CProjectBase* GetProject() const { return m_project.get(); }
    // The time type of the document's time-scale type, made on first request: task management (5) or project
    // management (6); none for other types.
    CTimeType* GetTimeType();
    QXEUpdater* getUpdater() const { return m_updater; }
    const std::vector<CBaseNode*>& rootNodes() const { return m_rootNodes; }
    // Clears the dirty kinds of every task and link.
    void ClearDirtyFlag();
    void onRootBranchListChanged();
    // A resource's calendar was replaced, or the default or exception days of a resource calendar changed:
    // the branches that use that resource or calendar are replanned.
    void onResourceCalendarChanged(const QXCalendarNode* calendar, const QXTaskResourceNode* resource);
    void SetDirty();
    // Answers whether the link still exists afterwards.
    bool ResolveInvalidPredecessorLinkToSummary(CTaskRelation* link);

private:
    class NotifyWrapper;

    std::unique_ptr<CProjectBase> m_project;
    std::unique_ptr<CTimeType> m_timeType;
    std::vector<CBaseNode*> m_rootNodes;
    QXEUpdater* m_updater;
    std::shared_ptr<NotifyWrapper> m_notifyWrapper;
};
