#pragma once

#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXHTMLRenderer.h"

// A bar of a page as HTML: its background and items. Its layout keeps it at least as high as its items.
class QXHTMLBar : public QXBarDef, public QXHTMLRenderer {
public:
    const char* className() const override { return "QXHTMLBar"; }
    void autoPositionChildItems() override;
    // The height that holds every visible item.
    double smallestHeight() const;
    std::string HTMLString(QXHTMLExport& exporter) override;
};
