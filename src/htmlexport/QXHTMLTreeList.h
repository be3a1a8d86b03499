#pragma once

#include "htmlexport/QXHTMLRendering.h"
#include "htmlexport/QXTreeListDef.h"

#include <string>
#include <vector>

class QXStringTree;

// A collapsible outline of the site's pages: a line per entry with connector pictures, an icon, an expand
// button for entries with children and a link. A script opens blocks on demand and keeps the open blocks in
// a cookie shared by the site's pages; each page reopens the blocks leading to itself and those left open.
class QXHTMLTreeList : public QXTreeListDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLTreeList"; }

    void usePredefinedStyle(const std::string& styleId) { m_styleIDToUse = styleId; }
    const std::string& styleId() const { return m_styleIDToUse; }
    // A generator without a cookie name is an internal inconsistency.
    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    std::string getStyleBlocksAsString() override;
    std::string generateStyleBlocks(const std::string& styleId) const;
    // Adds the pictures of the rows to the site and keeps their paths.
    void createImages(QXHTMLExport& exporter);

    // Ids of the entries with children, as written; those on the way to the current page; the current one.
    const std::vector<std::string>& blockIdentifiers() const { return m_blockIdentifiers; }
    const std::vector<std::string>& blockIdentifiersOnPathToCurrentPage() const {
        return m_blockIdentifiersOnPathToCurrentPage;
    }
    const std::string& blockIdentifierOfCurrentPage() const { return m_blockIdentifierOfCurrentPage; }

private:
    std::string rowsHTML(const QXStringTree& entries, QXHTMLExport& exporter);

    std::string m_styleIDToUse;
    std::string m_styleBlocks;
    std::string m_projectCookieName;
    std::string m_objectIdOfThisPage;
    std::string m_vlineImage, m_vlineStartImage, m_vlineEndImage, m_hlineImage, m_iconImage;
    std::string m_expandButtonImage, m_collapseButtonImage;
    std::vector<std::string> m_blockIdentifiers;
    std::vector<std::string> m_blockIdentifiersOnPathToCurrentPage;
    std::string m_blockIdentifierOfCurrentPage;
    bool m_currentPageReached = false;
};
