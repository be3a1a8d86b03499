#pragma once

#include "platform/foundation/UndoManager.h"
#include "project/QXTaskNode.h"
#include "project/engine/CQxBaseDocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QXBranchNode;
class QXDocumentNode;

// The one object through which a project document reaches its scheduling engine: an immediate planning
// run, a deferred run that any number of change signals within one pass of the run loop coalesce into, and
// the validation of a proposed link. Owned by the document node; the engine document it owns refers back to
// the document node without owning it, so closing the document frees both.
class QXPMEngine : public QXEUpdater, public std::enable_shared_from_this<QXPMEngine> {
public:
    explicit QXPMEngine(QXDocumentNode& document);
    ~QXPMEngine() override;
    QXPMEngine(const QXPMEngine&) = delete;
    QXPMEngine& operator=(const QXPMEngine&) = delete;

    // Puts the engine behind the document node and the task nodes' link check.
    static void install();

    // One planning run at once, then the dirty marks are cleared.
    void updateTaskDependencies();
    // Asks for one deferred run on the main run loop; nothing while a run is in progress.
    void dispatchAsyncUpdateTaskDependencies();
    // The deferred run: with undo registration off, plans the document when it is in project mode; the values
    // it writes into summaries in place of their own go back with the undo step that made the run.
    void dispatchAsyncUpdateTaskDependenciesWait();
    void objectStateIsChanged(QXNode* node) override;
    // Forwarded task-node changes: dates, duration and its format ask for a run.
    void notifiedOfTaskNodeDidChangeProperty(QXTaskNode* node, const std::string& property);

    bool isValidLink(const QXTaskNode& predecessor, const QXTaskNode& successor);
    // 0, or 20002 to 20006.
    uint64_t validateTaskRelation(const QXTaskNode& predecessor, const QXTaskNode& successor);

    CQxBaseDocument* baseDocument() const { return m_baseDocument.get(); }
    // What the planning runs repaired so far, oldest first, each naming the tasks concerned.
    const std::vector<std::string>& warnings() const { return m_warnings; }
    // Planning runs that placed the tasks.
    uint64_t planningRunCount() const { return m_runs; }

private:
    // The deferred run that change signals asked for: it may replan only what the changes reach.
    void replanWait();
    // A summary's values as a run found them.
    struct SummaryValues {
        std::weak_ptr<QXTaskNode> task;
        std::weak_ptr<QXBranchNode> branch;
        QXTaskNode::Schedule schedule;
        int64_t complete = 0;
    };
    static std::vector<SummaryValues> summaryValuesOf(QXDocumentNode& document);
    // Records the return of the values the run changed, with the step (0: in the open group).
    static void registerRestoration(platform::UndoManager& undo, uint64_t step, const SummaryValues& before);

    std::unique_ptr<CQxBaseDocument> m_baseDocument;
    std::vector<std::string> m_warnings;
    uint64_t m_runs = 0;
    bool m_requestToDispatch = false;
    bool m_posted = false;
};
