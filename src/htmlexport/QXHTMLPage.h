#pragma once

#include "htmlexport/QXPageDef.h"

#include <string>

class QXHTMLExport;

// The page of a template as a whole HTML document.
class QXHTMLPage : public QXPageDef {
public:
    const char* className() const override { return "QXHTMLPage"; }
    void setSiteMap(bool flag) { m_siteMap = flag; }
    void setSiteMapImageWidth(int width, int height) {
        m_siteMapImageWidth = width;
        m_siteMapImageHeight = height;
    }
    void setPageTitle(const std::string& title) { m_pageTitle = title; }
    std::string getHTMLAsString(QXHTMLExport& exporter);
    // Also removes the link items made for a page from the item groups of both bars.
    void removeAllChildren() override;
    void removeLinkItems();

private:
    bool m_siteMap = false;
    int m_siteMapImageWidth = 0, m_siteMapImageHeight = 0;
    std::string m_pageTitle;
};
