/*
 * Gives inspector tests a document window without a real window on screen. A test sets the public
 * fields that the inspectors read through QXInspectedWindow, such as layout, type and
 * styleTemplate, and afterwards looks at what they changed. Document, undo manager and layout
 * contexts are real, so an edit made by an inspector passes through the model. A selection has to
 * go through select(), since writing currentSelection directly notifies nobody.
 */
#pragma once

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXInspectedWindow.h"
#include "inspectors/QXWindowSlots.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UndoManager.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <map>
#include <memory>
#include <string>

// The document window as inspectors see it, over a real document node and a real layout context per layout:
// tests choose the layout, the inspector type and the selection, and post the selection notification as the
// window does.
class TestWindow : public platform::WindowController, public QXInspectedWindow {
public:
    class Legend : public QXWindowPanel {
    public:
        bool isVisible() const override { return visible; }
        void show() override { visible = true; }
        void hide() override { visible = false; }
        bool visible = false;
    };

    std::shared_ptr<QXDocumentNode> document = std::make_shared<QXDocumentNode>();
    std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
    // Keyed by layout number, filled on first use by layoutContext() and kept until the
    // destructor, so switching back to a layout finds the same context.
    std::map<int, std::shared_ptr<QXLayoutContext>> contexts;
    int layout = 0;
    int64_t type = 0;
    bool styleTemplate = false;
    QXSelection::Ptr currentSelection;
    Legend legend;
    std::map<std::string, bool> branchData;
    platform::PrintInfo printInfo;
    // Stays -1 until switchToView() is called; setDocumentLayout() leaves it alone, which tells
    // the two apart.
    int switchedTo = -1;
    // The document window, when a test needs one (sheets).
    std::shared_ptr<platform::Window> window;

    TestWindow() { document->setUndoManager(undo); }
    ~TestWindow() override {
        // Contexts are invalidated while the document and the undo manager still exist. The name
        // layout here is the map key and hides the member.
        for (auto& [layout, context] : contexts)
            context->invalidate();
    }
    std::shared_ptr<QXBranchNode> root(const std::string& title) {
        auto branch = std::make_shared<QXBranchNode>();
        document->addRootBranch(branch);
        branch->setTitle(title);
        return branch;
    }
    // Selects and tells the inspectors as the window does, once per pass.
    void select(QXSelection::Ptr selection) {
        // Stored before the post, so that an observer asking for selection() gets the new one.
        currentSelection = std::move(selection);
        platform::NotificationCenter::defaultCenter().post("QXSelectionChanged", notificationObject());
    }
    void selectDocument() { select(QXSelection::selectionWithNode(document)); }

    // Observers must compare with this pointer: with two base classes, the address of the
    // QXInspectedWindow part may differ from it.
    const void* notificationObject() const override { return this; }
    platform::Window* inspectedWindow() override { return window.get(); }
    QXDocumentNode* documentNode() const override { return document.get(); }
    int documentLayout() const override { return layout; }
    void setDocumentLayout(int value) override { layout = value; }
    void switchToView(int64_t value) override {
        switchedTo = int(value);
        layout = int(value);
    }
    void layoutDocumentViews() override {}
    QXLayoutContext* layoutContext() override {
        // Layout 8 has no context, so layoutNode() returns null for it too.
        if (layout == 8)
            return nullptr;
        auto& context = contexts[layout];
        if (!context) {
            // Layout 9 borrows the layout node of layout 0 but keeps a context of its own under
            // key 9.
            const std::string& name = QXDocumentNode::layoutNameForLayout(layout == 9 ? 0 : layout);
            context = QXLayoutContext::create(document, document->layoutForName(name));
        }
        return context.get();
    }
    std::shared_ptr<QXLayoutNode> layoutNode() override {
        auto* context = layoutContext();
        return context ? std::static_pointer_cast<QXLayoutNode>(context->layoutNode()->shared_from_this()) : nullptr;
    }
    QXSelection::Ptr selection() override { return currentSelection; }
    bool isStyleTemplate() const override { return styleTemplate; }
    QXWindowPanel* legendInspector() override { return &legend; }
    std::shared_ptr<platform::View> ganttMapView() override { return nullptr; }
    int64_t activeInspectorType() override { return type; }
    // A key not set before reads as false, and the lookup adds it to the map.
    bool branchDataProperty(const std::string& key) override { return branchData[key]; }
    void setBranchDataProperty(bool show, const std::string& key) override { branchData[key] = show; }
    platform::PrintInfo* documentPrintInfo() override { return &printInfo; }
};
