/*
 * Renders a page item through a runtime cast, which also turns a null item into empty markup.
 */
#include "htmlexport/QXHTMLRenderer.h"

#include "htmlexport/QXPageItemDef.h"

std::string renderedHTML(QXPageItemDef* item, QXHTMLExport& exporter) {
    auto* renderer = dynamic_cast<QXHTMLRenderer*>(item);
    return renderer && item->isVisible() ? renderer->HTMLString(exporter) : std::string();
}
