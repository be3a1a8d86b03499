#pragma once

#include "winimport/QXPersistentObject.h"

#include "platform/foundation/Geometry.h"

#include <memory>
#include <optional>
#include <string>

class QXBarDef;
class QXContentAreaDef;
class QXFileHandle;

// The page of a template: its size, meta data, which of the home, site-map and back links it offers,
// the image root folder, and its top bar, left bar and content area.
class QXPageDef : public QXPersistentObject {
public:
    QXPageDef() = default;
    const char* className() const override { return "QXPageDef"; }

    int width() const { return static_cast<int>(m_pageSize.width); }
    int height() const { return static_cast<int>(m_pageSize.height); }
    const platform::Size& pageSize() const { return m_pageSize; }
    void setPageSize(const platform::Size& size) { m_pageSize = size; }
    const std::optional<std::string>& siteDescriptionMetaData() const { return m_siteDescriptionMetaData; }
    void setSiteDescriptionMetaData(const std::optional<std::string>& text) { m_siteDescriptionMetaData = text; }
    const std::optional<std::string>& siteKeywordsMetaData() const { return m_siteKeywordsMetaData; }
    void setSiteKeywordsMetaData(const std::optional<std::string>& text) { m_siteKeywordsMetaData = text; }
    bool showHomeButton() const { return m_showHomeButton; }
    void setShowHomeButton(bool flag) { m_showHomeButton = flag; }
    bool showSiteMapButton() const { return m_showSiteMapButton; }
    void setShowSiteMapButton(bool flag) { m_showSiteMapButton = flag; }
    bool showBackButton() const { return m_showBackButton; }
    void setShowBackButton(bool flag) { m_showBackButton = flag; }

    // The path of the image-folder reference, made when missing.
    std::string imageRootFolder();
    std::string imageRootFolder() const;
    void setImageRootFolder(const std::string& path);

    const std::shared_ptr<QXBarDef>& topBar() const { return m_topBar; }
    const std::shared_ptr<QXBarDef>& leftBar() const { return m_leftBar; }
    const std::shared_ptr<QXContentAreaDef>& contentArea() const { return m_contentArea; }
    std::shared_ptr<QXBarDef> createNewTopBarDef();
    std::shared_ptr<QXBarDef> createNewLeftBarDef();
    std::shared_ptr<QXContentAreaDef> createNewContentAreaDef();

    // Places the bars and the content area on the page, after each bar has placed its items.
    virtual void autoPositionChildItems();

    void removeAllChildren() override;
    bool removeChild(QXPersistentObject* child) override;
    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    platform::Size m_pageSize{640, 480};
    std::optional<std::string> m_siteDescriptionMetaData;
    std::optional<std::string> m_siteKeywordsMetaData;
    bool m_showHomeButton = false;
    bool m_showSiteMapButton = false;
    bool m_showBackButton = true;
    std::shared_ptr<QXFileHandle> m_imageFolderPath;
    std::shared_ptr<QXBarDef> m_topBar;
    std::shared_ptr<QXBarDef> m_leftBar;
    std::shared_ptr<QXContentAreaDef> m_contentArea;
};
