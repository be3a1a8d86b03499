#pragma once

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "views/QXMapViewHost.h"
#include "views/QXMindMapView.h"
#include "views/QXScalingScrollView.h"
#include "views/QXViewsTools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// What the window does for a map view, as a test records it: the selection goes to the view's context and the
// branch commands are counted.
struct RecordingHost : QXMapViewHost {
    std::shared_ptr<QXDocumentNode> document;
    QXMindMapView* view = nullptr;
    std::vector<std::string> commands;
    std::vector<int> discardedKeys;

    QXDocumentNode* documentNode() const override { return document.get(); }
    QXBranchNode* selectedBranch() override {
        auto* context = view ? view->layoutContext() : nullptr;
        auto top = context && context->selection() ? context->selection()->topmostBranchNode() : nullptr;
        return top.get();
    }
    void setSelection(QXSelection::Ptr selection) override { view->layoutContext()->setSelection(selection); }
    void addBranch(int64_t) override { commands.push_back("addBranch"); }
    void addSubbranch() override { commands.push_back("addSubbranch"); }
    void addPrebranch() override { commands.push_back("addPrebranch"); }
    void addRootBranch(std::optional<platform::Point>) override { commands.push_back("addRootBranch"); }
    void removeSelectedNodes() override { commands.push_back("removeSelectedNodes"); }
    void currentToolDiscardedWithKeyCode(int keyCode) override { discardedKeys.push_back(keyCode); }
    void executeReference(const std::shared_ptr<QXReferenceNode>& reference) override {
        commands.push_back("execute " + reference->title());
    }
    void showReferenceInInspector(const std::shared_ptr<QXReferenceNode>& reference) override {
        commands.push_back("inspect " + reference->title());
    }
    void copyReference(const std::shared_ptr<QXReferenceNode>& reference) override {
        commands.push_back("copy " + reference->title());
    }
};

// A map of a root with three children in a map view inside a scaling scroll view in a headless window.
struct MapViewTest : ::testing::Test {
    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    std::shared_ptr<QXBranchNode> root, alpha, beta, gamma;
    RecordingHost host;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<QXScalingScrollView> scroll;
    std::shared_ptr<QXMindMapView> view;

    static std::shared_ptr<QXBranchNode> add(const std::shared_ptr<QXBranchNode>& parent, const std::string& title) {
        auto branch = std::make_shared<QXBranchNode>();
        parent->insertBranchAtIndex(branch, -1);
        branch->setTitle(title);
        return branch;
    }

    void SetUp() override {
        QXRegisterViewTools();
        platform::Application::shared().discardEventsMatchingMask(platform::AnyEventMask);
        document->setUndoManager(undo);
        undo->disableUndoRegistration();
        root = std::make_shared<QXBranchNode>();
        document->addRootBranch(root);
        root->setTitle("Root");
        alpha = add(root, "Alpha");
        beta = add(root, "Beta");
        gamma = add(root, "Gamma");
        undo->enableUndoRegistration();
        host.document = document;
        open("topdown", {0, 0, 900, 700});
    }

    void open(const std::string& layout, platform::Rect frame) {
        window = std::make_shared<platform::Window>(frame, platform::Window::Titled);
        scroll = std::make_shared<QXScalingScrollView>(platform::Rect{{0, 0}, frame.size});
        view = std::make_shared<QXMindMapView>(&host);
        host.view = view.get();
        view->setLayoutName(layout);
        scroll->setDocumentView(view);
        window->setContentView(scroll);
        window->makeKeyAndOrderFront();
        settle();
    }

    void TearDown() override {
        QXToolManager::sharedManager().discardCurrentTool();
        if (window)
            window->close();
        view->detachFromController();
        platform::RunLoop::main().runUntilIdle();
    }

    QXLayoutContext& context() { return *view->layoutContext(); }
    static void settle() {
        for (int pass = 0; pass < 4; ++pass)
            platform::RunLoop::main().runUntilIdle();
    }
    // The middle of a branch's title in the window's base coordinates.
    platform::Point windowPointOf(const std::shared_ptr<QXBranchNode>& branch) {
        context().performLayoutIfNeeded();
        QXBranchCell* cell = context().branchCellForNode(branch.get());
        platform::Rect r = context().convertRectFromCell(cell->bounds(), cell);
        return view->convertPointToView({r.midX(), r.midY()}, nullptr);
    }
    platform::Event mouse(platform::EventType type, platform::Point at, uint64_t flags = 0, int64_t clicks = 1) {
        return platform::Event::mouseEvent(type, at, flags, 0, window.get(), clicks);
    }
    platform::Event key(const std::string& characters, uint16_t code, uint64_t flags = 0) {
        return platform::Event::keyEvent(platform::EventType::KeyDown, {}, flags, 0, window.get(), characters,
                                         characters, false, code);
    }
    // A click: the release is queued before the press is sent.
    void click(platform::Point at, uint64_t flags = 0) {
        platform::Application::shared().postEvent(mouse(platform::EventType::LeftMouseUp, at, flags));
        platform::Application::shared().sendEvent(mouse(platform::EventType::LeftMouseDown, at, flags));
        settle();
        // A cell that only looked ahead for the release leaves it; a real window has none left.
        platform::Application::shared().discardEventsMatchingMask(platform::AnyEventMask);
    }
    void press(const platform::Event& event) {
        platform::Application::shared().sendEvent(event);
        settle();
    }
    std::string selection() {
        std::string text;
        for (const auto& node : context().selection()->nodes()) {
            std::string name = node.get() == document.get() ? "document"
                               : node->isBranch()            ? static_cast<QXBranchNode*>(node.get())->title()
                                                             : "other";
            text += (text.empty() ? "" : ",") + name;
        }
        return text.empty() ? "none" : text;
    }
    std::string currentTool() {
        QXTool* tool = QXToolManager::sharedManager().currentTool();
        return tool ? tool->name() : "none";
    }
};
