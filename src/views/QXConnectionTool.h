#pragma once

#include "canvas/QXTool.h"

#include <memory>

class QXBranchNode;
class QXConnectionNode;
class QXLayoutContext;

// Draws a connection: the first click on a branch chooses its start, the click on a second branch (the same one
// gives a connection to itself) makes it. The tool follows the pointer into the other document views of the
// window; a branch of another document is refused. Works through onSendEvent until it commits or ends (Escape,
// the toggle action, another tool).
class QXConnectionTool : public QXTool {
public:
    QXConnectionTool();
    ~QXConnectionTool() override;

    // The window's toggle: ends a current connection tool, else starts one in the context.
    static void toggleInContext(QXLayoutContext* context);
    // A new connection from one branch to another of the same document, named after its target.
    static std::shared_ptr<QXConnectionNode> connect(QXBranchNode& from, QXBranchNode& to);

    QXBranchNode* startBranch() const { return m_branch1.get(); }
    QXLayoutContext* startContext() const { return m_context1.get(); }

    bool activateTool() override;
    bool commitTool() override;
    void discardTool() override;
    bool onSendEvent(const platform::Event& event) override;
    // Another context: before the first click it ends the tool; after it the tool follows.
    void switchToContext(QXLayoutContext* context);

private:
    void clearHighlights();

    std::shared_ptr<QXBranchNode> m_branch1;
    std::shared_ptr<QXLayoutContext> m_context1;
    std::shared_ptr<QXBranchNode> m_branch2;
};
