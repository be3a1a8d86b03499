#pragma once

#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXHTMLRenderer.h"

// A level list as HTML: its items, indented by level.
class QXHTMLLevelList : public QXLevelListDef, public QXHTMLRenderer {
public:
    const char* className() const override { return "QXHTMLLevelList"; }
    std::string HTMLString(QXHTMLExport& exporter) override;
};
