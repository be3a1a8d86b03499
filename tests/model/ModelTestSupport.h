#pragma once

#include "model/QXDocumentNode.h"
#include "model/QXNode.h"
#include "model/QXWarning.h"

#include <memory>
#include <string>
#include <vector>

// An owner of plain child nodes, standing in for the model's container nodes.
class TestOwnerNode : public QXNode {
public:
    std::vector<std::shared_ptr<QXNode>> children;
    std::vector<QXNode*> detachedChildren;

    void setStoredIdForTest(const std::string& identifier) { setStoredId(identifier); }

    void addChild(const std::shared_ptr<QXNode>& child) {
        children.push_back(child);
        child->setParentNode(this);
    }
    void detachChildNode(QXNode* child) override {
        detachedChildren.push_back(child);
        std::erase_if(children, [child](const auto& item) { return item.get() == child; });
    }
    void attachToDocumentNode(QXDocumentNode* document) override {
        QXNode::attachToDocumentNode(document);
        for (const auto& child : children)
            child->attachToDocumentNode(document);
    }
    void detachFromDocumentNode() override {
        for (const auto& child : children)
            child->detachFromDocumentNode();
        QXNode::detachFromDocumentNode();
    }
};

// Records every message it receives as one line of text.
class MessageRecorder : public HSObserver {
public:
    std::vector<std::string> lines;

    static std::string name(const QXNode* node) { return node ? node->storedId() : "nil"; }

    void notifiedOfNodeAttach(QXNode* node) override { lines.push_back("attach " + name(node)); }
    void notifiedOfNodeDetach(QXNode* node) override { lines.push_back("detach " + name(node)); }
    void notifiedOfNodeWarning(QXNode* node, QXWarning* warning) override {
        lines.push_back("warning " + name(node) + " " + (warning ? warning->message() : "nil"));
    }
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* /*node*/, const std::string& property) override {
        lines.push_back("document " + property);
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};
