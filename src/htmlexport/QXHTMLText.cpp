#include "htmlexport/QXHTMLText.h"

#include "htmlexport/HTMLRendering.h"

std::string QXHTMLText::HTMLString(QXHTMLExport& exporter) { return textItemHTML(exporter, *this); }
