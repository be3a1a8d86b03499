/*
 * Builds a font name and a link target for generated markup, layering the escapes from the string
 * processing functions so that each fits its place.
 */
#include "htmlexport/HTMLRendering.h"

#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLExport.h"

std::string cssFontFamily(const std::string& family) {
    std::string result;
    for (char c : family)
        if (c != '\'' && c != '"' && c != ';' && c != '\\' && c != '<' && c != '>' && c != '&' && c != '{' && c != '}')
            result += c;
    return result;
}

std::string linkTargetForId(QXHTMLExport& exporter, const std::string& linkId) {
    if (exporter.isPreView()) {
        std::string text = QXHTMLExport::localizedText("ALERTNOLINKSINPREVIEW");
        // The script escape must come first: the browser undoes the HTML escape before it runs the
        // script, so the quotes around the text return as delimiters while those inside it remain
        // \x27.
        return escapedHTMLString("javascript:alert('" + javaScriptStringLiteral(text) + "');");
    }
    auto file = exporter.fileNameForKey(linkId);
    return file ? escapedHTMLString(percentEncodedPath(*file)) : std::string();
}
