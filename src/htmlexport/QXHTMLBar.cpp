#include "htmlexport/QXHTMLBar.h"

#include "htmlexport/HTMLRendering.h"
#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLExport.h"

#include <algorithm>

void QXHTMLBar::autoPositionChildItems() {
    QXBarDef::autoPositionChildItems();
    auto frame = this->frame();
    frame.size.height = std::max(frame.size.height, smallestHeight());
    setFrame(frame);
}

double QXHTMLBar::smallestHeight() const {
    double height = 0;
    for (const auto& item : childItems())
        if (item->isVisible())
            height = std::max(height, item->frame().maxY());
    return height;
}

std::string QXHTMLBar::HTMLString(QXHTMLExport& exporter) {
    std::string style = cssBox(frame()) + " background-color:" + cssColor(backgroundColor()) + ";";
    if (hasBackgroundImage())
        if (auto image = templateImageInSite(exporter, *this, backgroundImage()))
            style += " background-image:url(" + percentEncodedPath(*image) + ");";
    std::string html = "<div style=\"" + escapedHTMLString(style) + "\">\n";
    for (const auto& item : childItems())
        html += renderedHTML(item.get(), exporter);
    return html + "</div>\n";
}
