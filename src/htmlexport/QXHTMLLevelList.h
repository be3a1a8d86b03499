#pragma once

#include "htmlexport/QXHTMLRendering.h"
#include "htmlexport/QXLevelListDef.h"

// The branches around the current page as links in up to three levels, each level under one generated class.
class QXHTMLLevelList : public QXLevelListDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLLevelList"; }

    // Kept; the classes of the levels are generated.
    void usePredefinedStyle(const std::string& styleId) { m_styleIDToUse = styleId; }
    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    std::string getStyleBlocksAsString() override { return m_styleBlocks; }

private:
    std::string m_styleIDToUse;
    std::string m_styleBlocks;
};
