#pragma once

#include "htmlexport/QXContentAreaDef.h"
#include "htmlexport/QXHTMLRenderer.h"

#include <memory>

class QXBranchNode;

// The content area as HTML: the you-are-here trail, the branch's title, picture, notes and comment, and links
// to its sub-branches; on the site-map page the image map in a frame.
class QXHTMLContentArea : public QXContentAreaDef, public QXHTMLRenderer {
public:
    const char* className() const override { return "QXHTMLContentArea"; }
    void setExport(QXHTMLExport* exporter) { m_export = exporter; }
    void setBranchNode(QXBranchNode* branch) { m_branch = branch; }
    void setSiteMap(bool flag, int imageWidth, int imageHeight);
    // Left of the left bar's right edge nothing is drawn.
    void setLeftInset(double inset) { m_leftInset = inset; }
    std::string HTMLString(QXHTMLExport& exporter) override;

private:
    QXHTMLExport* m_export = nullptr;
    QXBranchNode* m_branch = nullptr;
    bool m_siteMap = false;
    int m_siteMapWidth = 0, m_siteMapHeight = 0;
    double m_leftInset = 0;
};
