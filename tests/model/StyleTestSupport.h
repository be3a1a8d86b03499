#pragma once

#include "model/ModelTestSupport.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "model/QXStyleSheetNode.h"
#include "model/QXStyledBranch.h"
#include "platform/foundation/RunLoop.h"
#include "utilities/HSBroadcaster.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A document that finds the test nodes registered with it and keeps package entries in memory, standing in for
// the branch tree and the package.
class StyleTestDocument : public QXDocumentNode {
public:
    std::map<std::string, QXNode*> nodes;
    std::map<std::string, platform::Data> entries;
    std::vector<QXNode*> branches;

    QXNode* nodeForStyleRefId(const std::string& identifier) const override {
        if (isEqual(identifier))
            return const_cast<StyleTestDocument*>(this);
        auto found = nodes.find(identifier);
        return found == nodes.end() ? nullptr : found->second;
    }
    std::unordered_map<std::string, QXNode*>
    nodesForStyleRefIds(const std::unordered_set<std::string>& identifiers) const override {
        std::unordered_map<std::string, QXNode*> found;
        for (const auto& identifier : identifiers)
            if (QXNode* node = nodeForStyleRefId(identifier))
                found.emplace(identifier, node);
        return found;
    }
    std::vector<QXNode*> branchNodesForStyles() const override { return branches; }
    platform::Data styleSheetEntryData(const std::string& name) const override {
        auto found = entries.find(name);
        return found == entries.end() ? platform::Data() : found->second;
    }
    bool storeStyleSheetXMLNamed(const platform::XMLDocument& xml, const std::string& name,
                                 platform::Error* /*error*/) override {
        entries[name + ".xml"] = xml.XMLData();
        return true;
    }
};

// A branch of a test tree: its level comes from its parent chain, its index from its parent's list or the
// given root list.
class TestBranch : public TestOwnerNode, public QXStyledBranch {
public:
    TestBranch* up = nullptr;
    std::vector<std::shared_ptr<TestBranch>> subs;
    std::vector<std::shared_ptr<TestBranch>>* roots = nullptr;

    bool isBranch() const override { return true; }
    int64_t level() const override { return up ? up->level() + 1 : 0; }
    QXNode* parentBranch() const override { return up; }
    int64_t siblingIndex() const override {
        const auto& list = up ? up->subs : *roots;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == this)
                return static_cast<int64_t>(i);
        return -1;
    }
    std::shared_ptr<TestBranch> addSub(StyleTestDocument* document, const std::string& identifier) {
        auto branch = std::make_shared<TestBranch>();
        branch->setStoredIdForTest(identifier);
        branch->up = this;
        subs.push_back(branch);
        addChild(branch);
        if (document) {
            document->nodes[identifier] = branch.get();
            document->branches.push_back(branch.get());
        }
        return branch;
    }
};

// A node of another kind (picture, comment, connection) for style lookups.
class TestKindNode : public TestOwnerNode {
public:
    enum Kind { Picture, Comment, Connection } kind = Picture;
    bool isPicture() const override { return kind == Picture; }
    bool isComment() const override { return kind == Comment; }
    bool isConnection() const override { return kind == Connection; }
};

// Records the style change messages: "<ref or type>:<key>".
class StyleRecorder : public HSObserver {
public:
    std::vector<std::string> lines;
    void notifiedOfStyleNodeDidChangeProperty(QXStyleNode* style, const std::string& key) override {
        lines.push_back((style->refId().empty() ? "master" + std::to_string(style->type()) : style->refId()) + ":" +
                        key);
    }
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// A document with undo, a message recorder and a root branch "R" with main branch "M" and its sub-branch "S".
struct StyleFixture {
    std::shared_ptr<StyleTestDocument> document = std::make_shared<StyleTestDocument>();
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<StyleRecorder> recorder = std::make_shared<StyleRecorder>();
    std::vector<std::shared_ptr<TestBranch>> roots;
    std::shared_ptr<TestBranch> root, main, sub;

    StyleFixture() {
        document->setUndoManager(undo);
        document->addToObservers(recorder);
        root = addRoot("R");
        main = root->addSub(document.get(), "M");
        sub = main->addSub(document.get(), "S");
    }
    ~StyleFixture() {
        for (const auto& branch : roots)
            branch->setParentNode(nullptr);
        platform::RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<TestBranch> addRoot(const std::string& identifier) {
        auto branch = std::make_shared<TestBranch>();
        branch->setStoredIdForTest(identifier);
        branch->roots = &roots;
        roots.push_back(branch);
        branch->setParentNode(document.get());
        document->nodes[identifier] = branch.get();
        document->branches.push_back(branch.get());
        return branch;
    }
    // Ends the current event: closes the undo group and runs queued work.
    void endEvent() { platform::RunLoop::main().runUntilIdle(); }
};
