#pragma once

#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXHTMLRendering.h"

// A top or left bar of a page: boxes with the bar's background, its title item and its navigation list (an
// item group, a tree list or a level list) placed by the template's offsets.
class QXHTMLBar : public QXBarDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLBar"; }

    void setLeftBar(bool flag) { m_leftBar = flag; }
    bool isLeftBar() const { return m_leftBar; }
    int width() const { return static_cast<int>(frame().size.width); }
    int height() const { return static_cast<int>(frame().size.height); }
    int minHeight() const { return m_minHeight; }
    void setMinHeight(int height) { m_minHeight = height; }

    // Places the items, then grows the bar to hold them and to its minimum height.
    void autoPositionChildItems() override;
    // The height that holds every visible item.
    double smallestHeight() const;

    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    // The rules of the lists of the last rendering.
    std::string getStyleBlocksAsString() override { return m_styleBlocks; }
    // Removes what a page added to the bar's item groups; the bar's own items stay.
    void removeAllChildren() override;

private:
    std::string m_styleBlocks;
    bool m_leftBar = false;
    int m_minHeight = 0;
};
