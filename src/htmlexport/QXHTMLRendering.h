#pragma once

#include <string>

class QXHTMLExport;

// What every rendering class of a template adds to its definition: its markup, and the CSS rules that must
// go into the style element of the page's head. Rules that depend on values set while writing the markup
// are asked for after getHTMLAsString.
class QXHTMLRendering {
public:
    virtual ~QXHTMLRendering() = default;
    virtual std::string getHTMLAsString(QXHTMLExport& exporter) = 0;
    virtual std::string getStyleBlocksAsString() = 0;
};
