#pragma once

#include "canvas/QXTool.h"
#include "platform/foundation/Geometry.h"
#include "utilities/HSObserver.h"

#include <memory>
#include <vector>

namespace platform {
class Menu;
class ScrollView;
class UserInterfaceItem;
class View;
} // namespace platform

class QXAttachmentsMatrix;
class QXBranchNode;
class QXMapViewHost;
class QXPopoverController;
class QXReferenceNode;

// Lists the references of one branch (text notes, connections, attachments) in a popover beside its attachment
// indicator (or its outline row). A click on a row opens the reference through the window; the row's menu
// deletes, copies, opens it or shows it in the inspector. Escape, a click outside the list, scrolling, a
// selection without the branch, the branch's removal, its last reference removed, Open and Edit close it.
class QXAttachmentsTool : public QXTool, public HSObserver {
public:
    QXAttachmentsTool();
    ~QXAttachmentsTool() override;

    // A branch, or one of its references (the list is then the branch's, the reference highlighted).
    std::shared_ptr<void> editedObject() const override;
    void setEditedObject(std::shared_ptr<void> object) override;
    QXBranchNode* branch() const { return m_node.get(); }
    std::shared_ptr<QXReferenceNode> highlightNode() const { return m_highlightNode.lock(); }

    bool activateTool() override;
    void startWithEvent(const platform::Event& event) override;
    bool onSendEvent(const platform::Event& event) override;
    void discardTool() override;
    void documentViewWasScrolled();

    void notifiedOfNodeDetach(QXNode* node) override;
    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext* context, const QXSelection& selection) override;

    // The row actions: the reference of the selected row.
    void executeAttachment(platform::UserInterfaceItem* sender = nullptr);
    void editAttachment(platform::UserInterfaceItem* sender = nullptr);
    void copyAttachment(platform::UserInterfaceItem* sender = nullptr);
    void removeAttachment(platform::UserInterfaceItem* sender = nullptr);

    // What the popover shows (null while closed), for the window and tests.
    QXAttachmentsMatrix* matrixView() const { return m_matrixView.get(); }
    platform::ScrollView* attachmentsView() const { return m_attachmentsView.get(); }
    QXPopoverController* popoverController() const { return m_popoverController.get(); }
    bool isPopoverShown() const;
    // Where the popover points, in the context view's coordinates.
    platform::Point activationPoint() const { return m_activationPoint; }
    // The references of the rows, top to bottom.
    const std::vector<std::shared_ptr<QXReferenceNode>>& rowReferences() const { return m_rowReferences; }

    static constexpr double RowWidth = 180;
    static constexpr double RowHeight = 20;

private:
    void installAttachmentsView();
    void adjustPopover();
    void reloadReferences();
    void fillRows();
    std::shared_ptr<platform::Menu> makeRowMenu();
    std::shared_ptr<QXReferenceNode> selectedReference() const;
    void selectBranch();
    void stopObserving();
    // The window that shows the context's view.
    QXMapViewHost* host() const;

    std::shared_ptr<QXBranchNode> m_node;
    std::weak_ptr<QXReferenceNode> m_highlightNode;
    std::shared_ptr<platform::ScrollView> m_attachmentsView;
    std::shared_ptr<QXAttachmentsMatrix> m_matrixView;
    platform::Point m_activationPoint;
    std::shared_ptr<QXPopoverController> m_popoverController;
    std::vector<std::shared_ptr<QXReferenceNode>> m_rowReferences;
    bool m_observing = false;
    bool m_scrollObserved = false;
    bool m_discarding = false;
};
