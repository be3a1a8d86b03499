#pragma once

#include "htmlexport/QXPageItemDef.h"

#include "platform/graphics/Color.h"

#include <memory>
#include <vector>

class QXFileHandle;

// The top bar or the left bar of a page: a background, the items it holds (by convention a title text
// first and a navigation item second) and which links its navigation item may carry.
class QXBarDef : public QXPageItemDef {
public:
    QXBarDef() = default;
    const char* className() const override { return "QXBarDef"; }

    // Sets the background image path; the image is used exactly when the path is not empty.
    void setBackgroundImage(const std::optional<std::string>& path);
    std::string backgroundImage() const;
    void useBackgroundImage(bool flag) { m_useBackgroundImage = flag; }
    bool hasBackgroundImage() const { return m_useBackgroundImage; }
    const std::shared_ptr<QXFileHandle>& backgroundImageFileHandle() const { return m_backgroundImageFile; }
    const platform::Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const platform::Color& color) { m_backgroundColor = color; }
    bool barCanHaveRegularLinks() const { return m_barCanHaveRegularLinks; }
    void setBarCanHaveRegularLinks(bool flag) { m_barCanHaveRegularLinks = flag; }
    bool barCanHaveHomeLink() const { return m_barCanHaveHomeLink; }
    void setBarCanHaveHomeLink(bool flag) { m_barCanHaveHomeLink = flag; }
    bool barCanHaveSiteMapLink() const { return m_barCanHaveSiteMapLink; }
    void setBarCanHaveSiteMapLink(bool flag) { m_barCanHaveSiteMapLink = flag; }

    void addChildItem(std::shared_ptr<QXPageItemDef> item);
    std::shared_ptr<QXPageItemDef> childItemAtIndex(size_t index) const;
    size_t childCount() const { return m_childItems.size(); }
    const std::vector<std::shared_ptr<QXPageItemDef>>& childItems() const { return m_childItems; }

    void autoPositionChildItems() override;

    void removeAllChildren() override;
    bool removeChild(QXPersistentObject* child) override;
    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    bool m_useBackgroundImage = false;
    std::shared_ptr<QXFileHandle> m_backgroundImageFile;
    platform::Color m_backgroundColor = platform::Color::rgb(0, 0, 0);
    std::vector<std::shared_ptr<QXPageItemDef>> m_childItems;
    bool m_barCanHaveRegularLinks = true;
    bool m_barCanHaveHomeLink = false;
    bool m_barCanHaveSiteMapLink = false;
};
