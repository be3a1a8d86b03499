#pragma once

#include "htmlexport/QXPageItemGroupDef.h"
#include "htmlexport/QXHTMLRenderer.h"

// A group of buttons or links as HTML.
class QXHTMLPageItemGroup : public QXPageItemGroupDef, public QXHTMLRenderer {
public:
    const char* className() const override { return "QXHTMLPageItemGroup"; }
    std::string HTMLString(QXHTMLExport& exporter) override;
};
