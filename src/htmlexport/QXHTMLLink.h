#pragma once

#include "htmlexport/QXLinkDef.h"
#include "htmlexport/QXHTMLRenderer.h"

// A link item of a page as HTML: a link to the page of its link id.
class QXHTMLLink : public QXLinkDef, public QXHTMLRenderer {
public:
    const char* className() const override { return "QXHTMLLink"; }
    std::string HTMLString(QXHTMLExport& exporter) override;
};
