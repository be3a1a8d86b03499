#include "htmlexport/QXHTMLButton.h"

#include "htmlexport/HTMLRendering.h"

std::string QXHTMLButton::HTMLString(QXHTMLExport& exporter) { return textItemHTML(exporter, *this); }
