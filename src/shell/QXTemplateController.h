#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WindowController.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QXDocument;
class QXImageBrowserView;
class QXTemplateItem;

namespace platform {
class Button;
class SegmentedControl;
class View;
} // namespace platform

// The window a new map starts from: the template categories and their thumbnails, the recently opened
// documents and the import sources; it opens what the user picks. In its other form (mode 1) it is a sheet of
// the preferences window that chooses the default template.
class QXTemplateController : public platform::WindowController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate {
public:
    enum Pane : int64_t { TemplatesPane = 0, ImportPane = 1, RecentPane = 2 };
    enum ButtonTag : int64_t { CancelTag = 0, ChooseTag = 1, OpenExistingTag = 2 };

    // The one chooser of new documents, made on first use.
    static QXTemplateController& sharedController();
    // A chooser of its own (the preferences window keeps one for its sheet).
    static std::shared_ptr<QXTemplateController> templateController();
    static std::string defaultTemplatePath();

    QXTemplateController();
    ~QXTemplateController() override;

    void showWelcomePanel();
    void showChoosePanel();
    void showDefaultTemplateSheetForWindow(platform::Window& window);
    // A new untitled document made from the template file; null (with an alert) when it cannot be opened.
    std::shared_ptr<QXDocument> openNewDocumentWithTemplate(const std::string& path);
    std::shared_ptr<QXDocument> openNewDocumentWithDefaultTemplate();
    std::string defaultTemplateName();
    // An open panel for one document, starting in "QXLastDocumentFolder"; empty when cancelled.
    std::string chooseDocumentPath();

    void buttonAction(int64_t tag);
    void setPanelType(int64_t type);
    int64_t panelType() const { return m_type; }
    int64_t mode() const { return m_mode; }
    void setMode(int64_t mode) { m_mode = mode; }
    void updateUI();
    // Selects a category row of the table (0 is "All").
    void selectCategory(size_t row);

    const std::vector<std::shared_ptr<QXTemplateItem>>& activeItems();
    const std::vector<platform::PropertyValue::Dictionary>& recentItems();
    const std::vector<platform::PropertyValue::Dictionary>& importItems();
    void refreshRecentItems() { m_recentItems.clear(); }

    platform::TableView& tableView() const { return *m_tableView; }
    QXImageBrowserView& imagesView() const { return *m_imagesView; }
    QXImageBrowserView& importImageView() const { return *m_importImageView; }
    QXImageBrowserView& recentImageView() const { return *m_recentImageView; }
    platform::SegmentedControl& segmentControl() const { return *m_segmentControl; }
    platform::Button& chooseButton() const { return *m_chooseButton; }
    platform::Button& existButton() const { return *m_existButton; }
    // The pane the placeholder shows.
    platform::View* shownPane() const;

    int64_t numberOfRowsInTableView(platform::TableView&) override;
    platform::PropertyValue objectValueForTableColumn(platform::TableView&, platform::TableColumn&,
                                                      int64_t row) override;
    void tableViewSelectionDidChange(platform::TableView&) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    void showInForm(bool chooserForm);
    void closeChooser();
    void updateThumbnailView();
    void reloadBrowser(Pane pane);
    void openSelectedItem();

    std::vector<size_t> m_indexes;
    std::vector<std::pair<size_t, size_t>> m_ranges;
    std::vector<std::shared_ptr<QXTemplateItem>> m_activeItems;
    bool m_activeItemsValid = false;
    std::vector<platform::PropertyValue::Dictionary> m_recentItems;
    std::vector<platform::PropertyValue::Dictionary> m_importItems;
    std::shared_ptr<platform::TableView> m_tableView;
    std::shared_ptr<QXImageBrowserView> m_imagesView, m_importImageView, m_recentImageView;
    std::shared_ptr<platform::View> m_placeholderView, m_templatesView, m_importView, m_recentView;
    std::shared_ptr<platform::SegmentedControl> m_segmentControl;
    std::shared_ptr<platform::Button> m_chooseButton, m_existButton;
    std::shared_ptr<platform::Responder> m_actions;
    int64_t m_type = TemplatesPane;
    int64_t m_mode = 0;
};
