#pragma once

#include "htmlexport/QXTextDef.h"
#include "htmlexport/QXHTMLRenderer.h"

// A text item of a page as HTML.
class QXHTMLText : public QXTextDef, public QXHTMLRenderer {
public:
    const char* className() const override { return "QXHTMLText"; }
    std::string HTMLString(QXHTMLExport& exporter) override;
};
