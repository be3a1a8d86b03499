#pragma once

#include "htmlexport/QXHTMLRendering.h"
#include "htmlexport/QXPageItemGroupDef.h"

#include "platform/foundation/Geometry.h"

// A bar's group of link or button items under one generated CSS class.
class QXHTMLPageItemGroup : public QXPageItemGroupDef, public QXHTMLRendering {
public:
    const char* className() const override { return "QXHTMLPageItemGroup"; }

    // An item that is neither a button nor a link is an internal inconsistency.
    std::string getHTMLAsString(QXHTMLExport& exporter) override;
    std::string getStyleBlocksAsString() override { return m_styleBlocks; }
    // How the bar shifts the group: buttons by their gaps, links by 2 points and the y gap.
    platform::Point correctionOffset() const;
    // Removes the items made for a page.
    void removeAllChildren() override { clearChildItems(); }

private:
    std::string m_styleBlocks;
};
