#include "htmlexport/QXHTMLLink.h"

#include "htmlexport/HTMLRendering.h"

std::string QXHTMLLink::HTMLString(QXHTMLExport& exporter) { return textItemHTML(exporter, *this); }
