#pragma once

#include "canvas/QXTool.h"
#include "utilities/HSObserver.h"

#include <memory>

class QXBranchNode;
class QXOutlineMapView;
class QXOutlineScrollView;

// Shows the sub-branches of one branch as an outline in a small scrolling pop-up laid on the canvas beside the
// branch (the outline indicator of a timeline branch opens it). Everything the outline offers works in it;
// Escape, a click outside it or in a floating panel, or the branch leaving the document closes it. The
// pop-up shows the branch as its top row without touching the document's focused branch.
class QXInplaceOutlineTool : public QXTool, public HSObserver {
public:
    QXInplaceOutlineTool();
    ~QXInplaceOutlineTool() override;

    std::shared_ptr<void> editedObject() const override;
    void setEditedObject(std::shared_ptr<void> object) override;
    QXBranchNode* branch() const { return m_node.get(); }
    QXOutlineMapView* outlineView() const;
    QXOutlineScrollView* scrollView() const { return m_scrollView.get(); }
    // The corner of the branch cell at which the pop-up opens, in the map view.
    platform::Point activationPoint() const { return m_activationPoint; }

    void startWithEvent(const platform::Event& event) override;
    bool onSendEvent(const platform::Event& event) override;
    void discardTool() override;
    // Closes on the next pass of the run loop, once the outline has finished the edit that caused it.
    void postDiscardTool();

    void notifiedOfNodeDetach(QXNode* node) override;

    static constexpr double PopUpWidth = 500;
    static constexpr double PopUpMaxHeight = 200;

private:
    void open();

    std::shared_ptr<QXBranchNode> m_node;
    std::shared_ptr<QXOutlineScrollView> m_scrollView;
    platform::Point m_activationPoint;
    bool m_observing = false;
};
