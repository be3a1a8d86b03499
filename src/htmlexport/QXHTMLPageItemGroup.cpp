#include "htmlexport/QXHTMLPageItemGroup.h"

#include "htmlexport/HTMLRendering.h"

std::string QXHTMLPageItemGroup::HTMLString(QXHTMLExport& exporter) {
    std::string html = "<div style=\"" + cssBox(frame()) + "\">\n";
    for (const auto& item : childItems())
        html += renderedHTML(item.get(), exporter);
    return html + "</div>\n";
}
