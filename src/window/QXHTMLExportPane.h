#pragma once

#include "window/QXExportViewController.h"

#include "media/QXGridImageView.h"
#include "platform/ui/OutlineView.h"

#include <map>
#include <memory>
#include <vector>

namespace platform {
class Control;
class PopUpButton;
class SegmentedControl;
class TableView;
class TextField;
} // namespace platform

class QXAdditionalFoldersController;
class QXHTMLExportViewController;
class QXNode;

// The export sheet's pane of a web-site export over the HTML export's site pane, in three tabs: "Preview" (the
// template categories, the thumbnails of their templates with a Delete menu on user templates, saving the
// template as a user template, the preview page in a web view), "Options" (the template's options by group, the
// switches of what the pages include, the additional folders) and "Placement" (every branch of the document in
// an outline beside the placement editor of the selected one over its page in a web view).
class QXHTMLExportPane : public QXExportViewController,
                         public QXGridImageViewDataSource,
                         public platform::OutlineViewDataSource,
                         public platform::OutlineViewDelegate {
public:
    // The tabs, in the order of the tab control's segments.
    enum Tab { PreviewTab, OptionsTab, PlacementTab };

    QXHTMLExportPane(const ExportOptions& options, QXWindowController& windowController);
    ~QXHTMLExportPane() override;

    QXHTMLExportViewController& sitePane() const { return *m_sitePane; }
    platform::SegmentedControl* tabControl() const { return m_tabs.get(); }
    Tab selectedTab() const { return m_selectedTab; }
    void selectTab(Tab tab);
    // The preview tab: the category pop-up, the thumbnails of the shown templates and "Save Template...".
    platform::PopUpButton* categoryPopUp() const { return m_categoryPopUp.get(); }
    QXGridImageView* templateGrid() const { return m_templateGrid.get(); }
    platform::Button* saveTemplateButton() const { return m_saveButton.get(); }
    // The options tab: the option-group pop-up (the groups of the template's type) and the control of an option
    // ("HTMLTemplateOption_..." or "HTMLExportOption_..."), null when it has none.
    platform::PopUpButton* optionGroupPopUp() const { return m_groupPopUp.get(); }
    platform::Control* controlForOption(const std::string& key) const;
    // The shown group's tag; its page.
    int64_t optionGroup() const;
    // The placement tab's outline of the document's branches.
    platform::OutlineView* placementOutline() const { return m_outline.get(); }
    // The user template of a thumbnail is deleted by its menu.
    void deleteUserTemplateAtIndex(size_t index);
    // Asks for the name in the save panel; false when cancelled.
    bool saveTemplate();
    // While the save panel is open: its list of user templates and its name field; null otherwise.
    platform::TableView* userTemplatesTable() const { return m_templateTable.get(); }
    platform::TextField* templateNameField() const { return m_templateNameField.get(); }
    // The options object's template with the user's changes: what the site is written with.
    std::shared_ptr<QXPageDefinitionGenerator> pageDefGenerator() override;

    // Makes this pane the sheet's pane of web-site exports.
    static void registerPane();

    // Thumbnails.
    size_t numberOfItemsGridImageView(QXGridImageView&) override;
    std::any gridImageViewObjectValueForIndex(QXGridImageView&, size_t index) override;
    std::optional<std::string> gridImageViewTitleForIndex(QXGridImageView&, size_t index) override;
    std::shared_ptr<platform::Menu> gridImageViewMenuForIndex(QXGridImageView&, size_t index) override;
    // The placement outline.
    int64_t numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) override;
    platform::OutlineItem child(platform::OutlineView&, int64_t index, platform::OutlineItem item) override;
    bool isItemExpandable(platform::OutlineView&, platform::OutlineItem item) override;
    platform::PropertyValue objectValueForTableColumnByItem(platform::OutlineView&, platform::TableColumn&,
                                                            platform::OutlineItem item) override;
    void willDisplayCell(platform::OutlineView&, platform::Cell& cell, platform::TableColumn&,
                         platform::OutlineItem item) override;
    bool shouldEditTableColumn(platform::OutlineView&, platform::TableColumn&, platform::OutlineItem) override {
        return false;
    }
    void outlineViewSelectionDidChange(platform::OutlineView&) override;

protected:
    void viewDidLoad() override;
    platform::Size viewSize() const override { return {520, 330}; }

private:
    struct OptionControl;
    void buildPreviewTab(platform::View& page);
    void buildOptionsTab(platform::View& page);
    void buildPlacementTab(platform::View& page);
    void showCategories();
    void chooseCategory();
    void chooseTemplate();
    // The template changed: its thumbnails' selection, the option groups of its type, every control's value.
    void templateDidChange();
    void showOptionGroup();
    void readOptionControls();
    void writeOptionControl(const OptionControl& control);
    std::vector<std::shared_ptr<QXNode>> placementChildren(platform::OutlineItem item) const;

    std::unique_ptr<QXHTMLExportViewController> m_sitePane;
    std::shared_ptr<platform::SegmentedControl> m_tabs;
    std::vector<std::shared_ptr<platform::View>> m_pages;
    Tab m_selectedTab = PreviewTab;
    std::shared_ptr<platform::PopUpButton> m_categoryPopUp;
    std::vector<std::vector<size_t>> m_categoryPaths;
    std::shared_ptr<QXGridImageView> m_templateGrid;
    std::shared_ptr<platform::Button> m_saveButton;
    std::shared_ptr<platform::TableView> m_templateTable;
    std::shared_ptr<platform::TextField> m_templateNameField;
    std::shared_ptr<platform::PopUpButton> m_groupPopUp;
    std::map<int64_t, std::shared_ptr<platform::View>> m_groupPages;
    std::vector<OptionControl> m_optionControls;
    std::shared_ptr<QXAdditionalFoldersController> m_additionalFolders;
    std::shared_ptr<platform::OutlineView> m_outline;
    bool m_reading = false;
};
