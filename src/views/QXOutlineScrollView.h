#pragma once

#include "platform/ui/ScrollView.h"
#include "views/QXDocumentView.h"

#include <memory>

class HSTableHeaderView;
class QXOutlineMapView;
class QXWindowControlling;

// The outline of a window: the column headers over a scroll view of the rows. Entering a window attaches the
// outline to the window's controller; leaving it detaches, unless the outline is lent to the print views.
class QXOutlineScrollView : public platform::View, public QXDocumentView {
public:
    QXOutlineScrollView(QXWindowControlling& controller, const std::string& layoutName);
    ~QXOutlineScrollView() override;

    QXOutlineMapView& outlineView() const { return *m_outline; }
    const std::shared_ptr<QXOutlineMapView>& sharedOutlineView() const { return m_outline; }
    platform::ScrollView& scrollView() const { return *m_scroll; }
    HSTableHeaderView& headerView() const { return *m_header; }

    QXLayoutContext* layoutContext() const override;
    void detachFromController() override;
    void setFrame(const platform::Rect& frame) override;
    void viewDidMoveToWindow() override;
    void viewWillMoveToWindow(platform::Window* window) override;
    bool isFlipped() const override { return true; }

private:
    void tile();

    QXWindowControlling* m_controller;
    std::shared_ptr<QXOutlineMapView> m_outline;
    std::shared_ptr<platform::ScrollView> m_scroll;
    std::shared_ptr<HSTableHeaderView> m_header;
};
