#pragma once

#include "htmlexport/QXTreeListDef.h"
#include "htmlexport/QXHTMLRenderer.h"

// A tree list as HTML: nested lists of links over the page's string tree.
class QXHTMLTreeList : public QXTreeListDef, public QXHTMLRenderer {
public:
    const char* className() const override { return "QXHTMLTreeList"; }
    std::string HTMLString(QXHTMLExport& exporter) override;
};
