#pragma once

#include "platform/ui/View.h"
#include "views/QXDocumentView.h"

#include <memory>

class QXBranchNode;
class QXFilterNode;
class QXLayoutContext;
class QXPrintingView;
class QXWindowControlling;

// The print layout's document view: the h × v sheets of the poster side by side, each with its printable
// area and the part of the printing view that falls on it, scaled to fit the view. Dragging or the arrow keys
// move the picture on the poster (the layout's print offsets).
class QXPrintLayoutView : public platform::View, public QXDocumentView {
public:
    explicit QXPrintLayoutView(QXWindowControlling* controller = nullptr, platform::Rect frame = {0, 0, 100, 100});
    ~QXPrintLayoutView() override;

    void attachToController(QXWindowControlling& controller);
    void detachFromController() override;
    QXLayoutContext* layoutContext() const override { return m_context.get(); }
    QXPrintingView* printingView() const { return m_printingView.get(); }

    void setFocusedBranch(std::shared_ptr<QXBranchNode> branch) { m_focusedBranch = std::move(branch); }
    QXBranchNode* focusedBranch() const { return m_focusedBranch.get(); }
    void setFilter(std::shared_ptr<QXFilterNode> filter) { m_filter = std::move(filter); }
    QXFilterNode* filter() const { return m_filter.get(); }
    bool printingAreaEnabled() const { return m_focusedBranch || m_filter; }
    int printingArea() const;
    void setPrintingArea(int area);
    int64_t inspectorType() const { return m_inspectorType; }
    void setInspectorType(int64_t type) { m_inspectorType = type; }

    // Sizes the bounds so that the whole poster, with a margin of 40, fits the view centred.
    void adjustFrame();
    void resizeWithOldSuperviewSize(platform::Size oldSize) override;
    void viewWillMoveToWindow(platform::Window* window) override;
    void viewDidMoveToWindow() override;
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;

private:
    QXWindowControlling* m_controller;
    std::shared_ptr<QXLayoutContext> m_context;
    std::shared_ptr<QXPrintingView> m_printingView;
    std::shared_ptr<QXBranchNode> m_focusedBranch;
    std::shared_ptr<QXFilterNode> m_filter;
    int64_t m_inspectorType = -1;
};
