#pragma once

#include "htmlexport/QXHTMLTemplateOptions.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXBranchNode;
class QXDocumentNode;
class QXEHTPlacementView;
class QXNode;
class QXPageDefinitionGenerator;

namespace platform {
class ScrollView;
class View;
class WebView;
} // namespace platform

// The option pane of a web-site export: a categorised choice of predefined and user templates, the chosen
// template's options (through its options object), a preview site of the start page, the placement of each
// branch's objects, the branch to export, and saving or deleting user templates. Its options are the
// document's set "export.html" (filled from the defaults when empty), read and written through this class.
class QXHTMLExportViewController : public QXHTMLTemplateOptionsDelegate {
public:
    struct Template {
        std::string templateName;
        std::string readableTemplateName;
        bool userTemplate = false;
        std::optional<platform::Image> previewImage;
        // None when the file is missing or does not parse.
        std::shared_ptr<QXPageDefinitionGenerator> pageDefinition;
        std::optional<platform::PropertyValue::Dictionary> customization;
    };
    struct Category {
        std::string name;
        std::string namePath;
        std::vector<Category> children;
        std::optional<std::vector<Template>> templates;
    };

    explicit QXHTMLExportViewController(std::shared_ptr<QXDocumentNode> document);
    ~QXHTMLExportViewController() override;
    QXHTMLExportViewController(const QXHTMLExportViewController&) = delete;
    QXHTMLExportViewController& operator=(const QXHTMLExportViewController&) = delete;

    // The pane's view: the placement editor in a scroll view that follows the view's size.
    const std::shared_ptr<platform::View>& view() const { return m_view; }
    QXEHTPlacementView& placementView() const { return *m_placementView; }

    // Options.
    platform::PropertyValue::Dictionary& exportOptions();
    std::optional<platform::PropertyValue> exportOption(const std::string& key);
    // Sets an "HTMLExportOption_" value; the placement editor and the preview follow.
    void setExportOption(const std::string& key, const platform::PropertyValue& value);
    QXHTMLTemplateOptions& htmlTemplateOptions() { return m_templateOptions; }

    // The branch to export: one of the document's root branches.
    std::vector<std::shared_ptr<QXBranchNode>> rootBranches() const;
    size_t selectedRootBranchIndex() const { return m_selectedRootBranch; }
    void setSelectedRootBranchIndex(size_t index);
    std::shared_ptr<QXBranchNode> branchToExport() const;

    // Templates: "<application support>/HTMLTemplates", its "Predefined Templates" made from the bundled
    // templates when missing.
    static std::string templatesFolder();
    const std::vector<Category>& templateCategories();
    // Shows the templates of the category at the path (indexes from the top).
    void selectCategory(const std::vector<size_t>& path);
    const std::vector<Template>& currentTemplates() const { return m_currentTemplates; }
    int selectedTemplateIndex() const { return m_selectedTemplate; }
    const std::vector<size_t>& selectedCategory() const { return m_selectedCategory; }
    // Runs after every template choice and after every preview written.
    void setTemplateChangedHandler(std::function<void()> handler) { m_templateChanged = std::move(handler); }
    void setPreviewHandler(std::function<void()> handler) { m_previewWritten = std::move(handler); }
    // Chooses a shown template (out of range: the one the options name, else the first).
    void templateWasChanged(int index);
    // Finds a template in the categories by name, shows its category and chooses it; false when none has it.
    bool selectTemplateWithName(const std::string& name);

    // Tabs: "preview", "options" and "placement".
    void selectMainTab(const std::string& identifier);
    bool previewPageCanBeLoaded() const { return m_previewPageCanBeLoaded; }
    // The folder of the preview site and its start page (empty before the first preview).
    static std::string previewFolder();
    const std::string& previewURL() const { return m_previewURL; }
    int previewCount() const { return m_previewCount; }
    // Writes the preview site of the branch (none: the branch to export) into the preview folder and loads its
    // start page into each of the two web views that is shown.
    void updateWebPreview(const std::shared_ptr<QXBranchNode>& branch);
    // The web views of the preview and of the placement; the window puts them in its tabs.
    const std::shared_ptr<platform::WebView>& webPreview() const { return m_webPreview; }
    const std::shared_ptr<platform::WebView>& placementWebView() const { return m_placementWebView; }

    // The placement outline: its rows are the document's branches.
    std::vector<std::shared_ptr<QXNode>> placementChildren(const std::shared_ptr<QXNode>& item) const;
    bool placementItemIsExpandable(const std::shared_ptr<QXNode>& item) const;
    std::string placementTitle(const std::shared_ptr<QXNode>& item) const;
    // A branch whose placement changed while nobody looked is shown in bold.
    bool placementRowIsBold(const std::shared_ptr<QXNode>& item);
    // The selected row: its branch goes to the placement editor and loses its review mark.
    void placementSelectionDidChange(const std::shared_ptr<QXNode>& item);

    // User templates: saved under a name (a name of only "/" and ":" is "unnamed"), listed, deleted. The thumbnail
    // is a picture of what the preview shows ("notfound" when it shows nothing).
    bool saveTemplate(const std::string& name);
    std::vector<std::string> userTemplateNames();
    void deleteUserTemplate(const std::string& name);
    // Asks for a picture for a path option of the template ("HTMLTemplateOption_..."); false when cancelled.
    bool browseForImagePath(const std::string& key);

    void valueDidChanged() override;

private:
    std::vector<Template> loadUserTemplates();
    void preloadTemplateFiles(std::vector<Category>& categories, const std::string& basePath);
    void reloadUserTemplates();
    Category* categoryAtPath(const std::vector<size_t>& path);
    void placementChanged();

    std::shared_ptr<QXDocumentNode> m_document;
    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<QXEHTPlacementView> m_placementView;
    std::shared_ptr<platform::WebView> m_webPreview, m_placementWebView;
    QXHTMLTemplateOptions m_templateOptions;
    std::optional<std::vector<Category>> m_templateCategories;
    std::vector<size_t> m_selectedCategory;
    std::vector<Template> m_currentTemplates;
    int m_selectedTemplate = -1;
    size_t m_selectedRootBranch = 0;
    bool m_previewPageCanBeLoaded = false;
    std::string m_previewURL;
    int m_previewCount = 0;
    std::shared_ptr<QXBranchNode> m_placementBranch;
    platform::NotificationCenter::Token m_placementObserver = 0;
    std::function<void()> m_templateChanged, m_previewWritten;
};
