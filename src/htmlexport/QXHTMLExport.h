#pragma once

#include "htmlexport/QXHTMLExportPageContainer.h"

#include "platform/foundation/FileWrapper.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QXBranchNode;
class QXDocumentNode;
class QXHTMLTemplateOptions;
class QXLayoutNode;
class QXPageDefinitionGenerator;
class QXStringTree;

// Turns one branch of a document and a site template into a web site held in memory: a page per exported
// branch ("index.htm" for the branch itself, the others named after their titles), a site map with a
// clickable picture of the map, the script and images the pages need. One object serves one run.
class QXHTMLExport {
public:
    QXHTMLExport();
    ~QXHTMLExport();

    void setPageGenerator(std::shared_ptr<QXPageDefinitionGenerator> generator);
    const std::shared_ptr<QXPageDefinitionGenerator>& pageGenerator() const { return m_pageGenerator; }
    void setOutputReosourcesFolder(const std::string& folder) { m_resourcePath = folder; }
    const std::string& outputReosourcesFolder() const { return m_resourcePath; }
    void setExportOptions(const platform::PropertyValue::Dictionary& options) { m_exportOptions = options; }
    const platform::PropertyValue::Dictionary& exportOptions() const { return m_exportOptions; }

    // Fills the folder wrapper with the site of the branch. `layout` is the layout the window shows (the
    // document's current one when none); the site-map picture is drawn in it (the mind map for the outline).
    void exportToHTMLForDocument(const std::shared_ptr<QXDocumentNode>& document, QXBranchNode* branch,
                                 platform::FileWrapper& site, bool isPreview,
                                 std::shared_ptr<QXLayoutNode> layout = nullptr);

    // Call-backs of the renderers.
    const std::map<std::string, std::string>& getFileNameDictionary() const { return m_fileNameDictionary; }
    // The site file name of a page or image key; none when it has no page.
    std::optional<std::string> fileNameForKey(const std::string& key) const;
    const std::string& getCookieName() const { return m_htmlCookieName; }
    QXHTMLExportPageContainer* getCurrentMainPage() const { return m_currentMainPage.get(); }
    int pageWidth() const { return m_pageWidth; }
    void setPageWidth(int width) { m_pageWidth = width; }
    // In a preview links cannot lead anywhere: they show an alert.
    bool isPreView() const { return m_preview; }
    void setReplacementColorForTransparentPngs(const platform::Color& color) { m_replacementColor = color; }
    // Stores the picture as PNG and answers its path in the site; empty without PNG data, none for an
    // unknown folder type.
    std::optional<std::string> addImage(const platform::Image& image, const std::optional<std::string>& name,
                                        const std::optional<std::string>& key, int folderType);
    // Copies a file into the site once and answers its path there (BMP files are turned into PNG data); none for
    // a path that is not a file, which is then left where it is (and named in missingFiles when it does not exist).
    std::optional<std::string> addResourceToResourceFolder(int folderType, const std::string& currentFilePath);
    // The href of a linked file, percent-encoded: its copy in the top folder, or the file where it is ("file:" URL
    // for an absolute path) when it cannot be copied.
    std::string linkToFile(const std::string& path);
    // The files the run was given that do not exist, in the order met.
    const std::vector<std::string>& missingFiles() const { return m_missingFiles; }
    bool isResourceAdded(const std::string& key) const { return m_resourceDictionary.count(key) != 0; }
    // 1 the top folder (""), 2 "zvfiles", 3 "img"; none for any other type.
    static std::optional<std::string> getResourceFolder(int type);
    // A file name not yet in use: at most `maxFileNameLength` UTF-16 units (at least 10) where the extension
    // allows, with a hexadecimal counter before the extension when taken. Not registered.
    std::string getNewUniqueFilename(const std::string& name, bool random, int maxFileNameLength) const;

    // The steps of a run.
    void createMap(QXBranchNode* branch, bool preview, bool first);
    std::string getHtmlPageAsStringForNode(QXBranchNode* node, bool thisPageIsTheSiteMap);
    void insertSubbranchesForBranchNode(QXBranchNode* branch, class QXPageItemGroupDef& barGroup);
    std::string getHtmlSiteMapPageAsString();
    std::optional<platform::Image> createMindMapImageForNode(QXBranchNode* node, platform::Point& outOffset);

    // The option defaults of the resources ("default.export.html"), for a document without HTML options.
    static platform::PropertyValue::Dictionary defaultExportOptions();
    // The texts of the table "HTMLExportRes".
    static std::string localizedText(const std::string& key);

private:
    void registerFileName(const std::string& key, const std::string& name);
    platform::FileWrapper* folderWrapper(const std::string& folderName);
    QXBranchNode* branchUnderRoot(const std::string& key) const;

    std::string m_htmlCookieName;
    std::unique_ptr<QXHTMLExportPageContainer> m_currentMainPage;
    std::shared_ptr<QXPageDefinitionGenerator> m_pageGenerator;
    std::unique_ptr<QXHTMLTemplateOptions> m_templateOptions;
    platform::PropertyValue::Dictionary m_exportOptions;
    std::optional<std::string> m_sitemapID;
    int m_pageWidth = 800;
    std::optional<platform::Color> m_replacementColor;
    int m_sitemapImageWidth = 0;
    int m_sitemapImageHeight = 0;
    bool m_preview = false;
    std::map<std::string, std::string> m_resourceDictionary;
    std::vector<std::string> m_missingFiles;
    std::map<std::string, std::string> m_fileNameDictionary;
    std::set<std::string> m_fileNamesInUse;
    // The ids of the branch pages in document order: pages are written (and numbered) in this order.
    std::vector<std::string> m_pageOrder;
    QXBranchNode* m_rootNode = nullptr;
    // The exported branch and every branch below it, by id.
    std::map<std::string, QXBranchNode*> m_branchesById;
    platform::FileWrapper* m_fileWrapperToExport = nullptr;
    std::shared_ptr<QXDocumentNode> m_document;
    std::shared_ptr<QXLayoutNode> m_layout;
    std::string m_resourcePath;
    bool m_includeMapOptionEnabled = true;
    // The clickable areas of the site-map picture, found while it is drawn.
    std::string m_siteMapAreas;
};
