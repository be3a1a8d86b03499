#pragma once

#include "inspectors/QXInspectorController.h"
#include "utilities/QXPopoverController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Cell;
class Matrix;
class TextField;
class View;
} // namespace platform

class HSColoredView;
class QXInspectorView;
class QXIconsStorage;

// The icon picker: a grid of toggle buttons per icon group of the document's icon storage, with which the user
// adds icons to and removes them from the selected branches, sets the icon of icon legend items or adds an icon to
// an icon filter. Each button shows whether its icon is on all, some or none of the selected nodes. The same
// inspector serves the sidebar, the window's icons popover and the popover mode (all groups in one white view).
class QXIconsInspector : public QXInspectorController {
public:
    static constexpr double ViewWidth = 270, MinimumGroupWidth = 100, CellSize = 22, CellSpacing = 4;
    // The columns of a group in a container of that width: one per 26 points of (width - 12), rounded down to a
    // multiple of 3 from 12 columns on.
    static int64_t columnsForWidth(double width);
    // Opens the icon storage manager on a group; the document window installs it.
    using GroupEditor = std::function<void(const std::string& group)>;
    static void setGroupEditor(GroupEditor editor);

    QXIconsInspector();
    ~QXIconsInspector() override;

    bool isApplicable() override;
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    std::shared_ptr<platform::View> popoverView() override;
    void controllerWillChange() override;
    void controllerDidChange() override;
    void selectionDidChange() override;
    void updateControls() override;
    void invalidate() override;

    std::vector<std::string> groups();
    std::vector<std::string> namesForGroup(const std::string& group);
    std::string titleForGroup(const std::string& group);

    // The action of every group matrix: the sender's selected cell asks for its icon on or off.
    void toggleIcon(platform::Matrix& sender);
    void editGroup(platform::UserInterfaceItem* sender);
    // Called after every change of a cell's state; does nothing.
    virtual void adjustCell(platform::Cell&) {}
    // Rebuilds the grid from the groups.
    void reconstruct();
    // Popover mode: the container's frame changed, the next inspectorView rebuilds.
    void viewSizeDidChange() { m_resized = true; }

    const std::vector<std::shared_ptr<platform::Matrix>>& groupControls() const { return m_groupControls; }
    QXInspectorView* view() const { return m_inspectorView.get(); }
    // The edit buttons made for group rows (custom groups and the custom-icons row), in order.
    const std::vector<std::shared_ptr<platform::Button>>& editButtons() const { return m_editButtons; }

    void notifiedOfBranchNodeDidChangeProperty(QXBranchNode* node, const std::string& property) override;
    void notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode* node, const std::string& property) override;
    void notifiedOfNodeAttach(QXNode* node) override;
    void notifiedOfNodeDetach(QXNode* node) override;

private:
    QXIconsStorage* storage() const;
    std::shared_ptr<platform::Matrix> constructGroupView(const std::string& group, platform::View* container,
                                                         platform::Point& point);
    void constructCustomView(const std::string& title, platform::View* container, platform::Point& point);
    std::shared_ptr<platform::TextField> titleField(const std::string& title, platform::Point origin, double width);
    std::shared_ptr<platform::Button> editButton(const std::string& group, platform::Point origin);
    void stopObservingDocument();

    std::shared_ptr<QXInspectorView> m_inspectorView;
    std::shared_ptr<HSColoredView> m_containerView;
    std::vector<std::shared_ptr<platform::Matrix>> m_groupControls;
    std::vector<std::shared_ptr<platform::Button>> m_editButtons;
    // Observed for all its nodes' messages.
    QXDocumentNode* m_observedDocument = nullptr;
    bool m_rebuildScheduled = false;
    bool m_popover = false;
    bool m_resized = false;
};

// The popover the document window opens for its icons action: an icons inspector of its own, bound to one
// window, in a scroll view; it closes when the window's selection moves away from the nodes it was opened for.
class QXIconsPopoverController : public QXPopoverController {
public:
    explicit QXIconsPopoverController(QXInspectedWindow* controller);
    ~QXIconsPopoverController() override;
    const std::shared_ptr<QXIconsInspector>& iconsInspector() const { return m_iconsInspector; }
    void selectionChanged();
    // Shown without a selection of its own (from the toolbar or a key), the grid acts on the window's selection;
    // closed, it keeps none.
    void popoverDidShow(platform::Popover& popover) override;
    void popoverDidClose(platform::Popover& popover) override;

private:
    std::shared_ptr<QXIconsInspector> m_iconsInspector;
    QXInspectedWindow* m_controller;
};
