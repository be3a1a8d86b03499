#pragma once

#include "htmlexport/QXHTMLRendering.h"
#include "htmlexport/QXTextDef.h"

// A text item of a page: an absolutely placed box with the text on one line, shortened to the box.
class QXHTMLText : public QXTextDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLText"; }
    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    std::string getStyleBlocksAsString() override { return {}; }
};
