#pragma once

#include <string>

class QXHTMLExport;

// A template definition that writes itself as HTML, at its frame relative to its owner.
class QXHTMLRenderer {
public:
    virtual ~QXHTMLRenderer() = default;
    virtual std::string HTMLString(QXHTMLExport& exporter) = 0;
};

// The HTML of any page item: its renderer's, or nothing for an item that has none or is hidden.
class QXPageItemDef;
std::string renderedHTML(QXPageItemDef* item, QXHTMLExport& exporter);
