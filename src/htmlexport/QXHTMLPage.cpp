#include "htmlexport/QXHTMLPage.h"

#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXHTMLContentArea.h"
#include "htmlexport/QXHTMLExport.h"
#include "htmlexport/QXHTMLRenderer.h"
#include "htmlexport/QXPageItemGroupDef.h"

#include "platform/foundation/Format.h"

void QXHTMLPage::removeLinkItems() {
    for (const auto& bar : {topBar(), leftBar()})
        if (bar)
            for (const auto& item : bar->childItems())
                if (auto* group = dynamic_cast<QXPageItemGroupDef*>(item.get()))
                    group->clearChildItems();
}

// The bars and the content area stay: the same template serves every page of a site.
void QXHTMLPage::removeAllChildren() { removeLinkItems(); }

std::string QXHTMLPage::getHTMLAsString(QXHTMLExport& exporter) {
    std::string html = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n";
    html += "<title>" + escapedHTMLString(m_pageTitle) + "</title>\n";
    if (siteDescriptionMetaData() && !siteDescriptionMetaData()->empty())
        html += "<meta name=\"description\" content=\"" + escapedHTMLString(*siteDescriptionMetaData()) + "\">\n";
    if (siteKeywordsMetaData() && !siteKeywordsMetaData()->empty())
        html += "<meta name=\"keywords\" content=\"" + escapedHTMLString(*siteKeywordsMetaData()) + "\">\n";
    if (auto script = exporter.fileNameForKey("script:obj_embed_functions"))
        html += "<script type=\"text/javascript\" src=\"" + escapedHTMLString(percentEncodedPath(*script)) +
                "\"></script>\n";
    html += "</head>\n<body style=\"margin:0px; padding:0px;\">\n";
    html += platform::format("<div style=\"position:relative; width:%dpx; height:%dpx;\">\n", width(), height());
    if (auto area = std::dynamic_pointer_cast<QXHTMLContentArea>(contentArea())) {
        area->setSiteMap(m_siteMap, m_siteMapImageWidth, m_siteMapImageHeight);
        area->setLeftInset(leftBar() ? leftBar()->frame().size.width : 0);
    }
    html += renderedHTML(contentArea().get(), exporter);
    html += renderedHTML(topBar().get(), exporter);
    html += renderedHTML(leftBar().get(), exporter);
    return html + "</div>\n</body>\n</html>\n";
}
