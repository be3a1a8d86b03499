#pragma once

#include "htmlexport/QXButtonDef.h"
#include "htmlexport/QXHTMLRenderer.h"

// A button of a page as HTML: its default image as a link, or a text link without one.
class QXHTMLButton : public QXButtonDef, public QXHTMLRenderer {
public:
    const char* className() const override { return "QXHTMLButton"; }
    std::string HTMLString(QXHTMLExport& exporter) override;
};
