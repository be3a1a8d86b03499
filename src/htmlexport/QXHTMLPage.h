#pragma once

#include "htmlexport/QXHTMLRendering.h"
#include "htmlexport/QXPageDef.h"

#include <string>

// One whole HTML document of the site: the head with title, meta data, the collected style rules and the
// script, and a body laid out with tables (the top bar across, then the left bar beside the content cell).
class QXHTMLPage : public QXPageDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLPage"; }

    void setSiteMap(bool flag) { m_isSiteMap = flag; }
    bool isSiteMap() const { return m_isSiteMap; }
    void setSiteMapImageWidth(int width, int height) {
        m_siteMapImageWidth = width;
        m_siteMapImageHeight = height;
    }
    int siteMapImageWidth() const { return m_siteMapImageWidth; }
    int siteMapImageHeight() const { return m_siteMapImageHeight; }
    void setPageTitle(const std::string& title) { m_pageTitle = title; }
    const std::string& pageTitle() const { return m_pageTitle; }
    void setPageKeywordsMetaData(const std::string& keywords) { m_pageSpecificKeywords = keywords; }
    const std::string& pageKeywordsMetaData() const { return m_pageSpecificKeywords; }

    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    // The page's rules are inside its own markup.
    std::string getStyleBlocksAsString() override { return {}; }
    // Removes what the generator added to the bars for one page; the template's own items stay.
    void removeAllChildren() override;

private:
    bool m_isSiteMap = false;
    int m_siteMapImageWidth = 0;
    int m_siteMapImageHeight = 0;
    std::string m_pageTitle;
    std::string m_pageSpecificKeywords;
};
