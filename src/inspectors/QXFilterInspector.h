#pragma once

#include "inspectors/QXInspectorController.h"
#include "inspectors/QXInspectorSections.h"
#include "inspectors/QXObjectController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class PopUpButton;
class SegmentedControl;
class View;
} // namespace platform

class QXFilterNode;
class QXFilterNodeView;
class QXFilterSetNode;
class QXIconsPopoverController;
class QXInspectorView;

// The editor of a document's named filters: choosing a filter hands it to the window's layout context, which
// matches the branches again; the condition editor below shows one row per condition of the chosen filter. It
// also sets the map's detail level.
class QXFilterInspector : public QXInspectorController {
public:
    QXFilterInspector();
    ~QXFilterInspector() override;

    bool isApplicable() override;
    std::string inspectorTitle() override;
    std::shared_ptr<platform::View> inspectorView() override;
    void selectionDidChange() override;
    void updateControls() override;
    void invalidate() override;

    const std::shared_ptr<QXFilterSetNode>& filterSet() const { return m_filterSet; }
    void setFilterSet(const std::shared_ptr<QXFilterSetNode>& set);
    const std::shared_ptr<QXFilterNode>& selectedFilter() const { return m_selectedFilter; }
    void setSelectedFilter(const std::shared_ptr<QXFilterNode>& filter);
    // A group holding one new title condition, added to the filter set.
    std::shared_ptr<QXFilterNode> addNewFilter();

    // Actions.
    void selectFilterAction(int64_t index);
    void collapseEditorAction(bool show);
    void deleteFilterAction();
    void reapplyFilter();
    void detailLevel(int64_t level);

    bool isEditorVisible() const { return m_editorVisible; }
    const std::vector<std::shared_ptr<QXFilterNodeView>>& rows() const { return m_selectedFilterViews; }
    platform::PopUpButton* filterPopUp() const { return m_filterPopUp.get(); }
    platform::Button* editorCollapseButton() const { return m_editorCollapseButton.get(); }
    QXInspectorSections& sections() { return m_sections; }
    // The window's icons popover for an icon condition, opened next to the view.
    void showIconsForCondition(const std::shared_ptr<QXFilterNode>& condition, platform::View& view);
    QXIconsPopoverController* iconsPopover() const { return m_iconsPopover.get(); }

    void notifiedOfFilterSetNodeDidChangeProperty(QXFilterSetNode*, const std::string&) override { postUpdateControls(); }
    void notifiedOfFilterNodeDidChangeProperty(QXFilterNode* node, const std::string& property) override;

private:
    void loadInterface();
    void updateFilterPopUp();
    void updateRows();
    std::shared_ptr<QXFilterNodeView> rowForCondition(const std::shared_ptr<QXFilterNode>& condition);
    void setEditorVisible(bool visible);
    std::shared_ptr<QXFilterNode> firstEmptyOrNewFilter();

    bool m_editorLastVisible = true;
    bool m_editorVisible = false;
    std::shared_ptr<QXFilterSetNode> m_filterSet;
    std::shared_ptr<QXFilterNode> m_selectedFilter;
    std::vector<std::shared_ptr<QXFilterNode>> m_popUpFilters;
    std::vector<std::shared_ptr<QXFilterNodeView>> m_selectedFilterViews;
    std::shared_ptr<QXInspectorView> m_containerView;
    QXObjectController m_uicontroller;
    QXInspectorSections m_sections;
    std::shared_ptr<platform::PopUpButton> m_filterPopUp;
    std::shared_ptr<platform::Button> m_editorCollapseButton;
    std::shared_ptr<platform::SegmentedControl> m_levels;
    std::shared_ptr<QXIconsPopoverController> m_iconsPopover;
    bool m_loaded = false;
};
