/*
 * Turns a link definition into an anchor element, in one of two forms chosen by whether a class
 * name is set. With a class, the look comes from cached rules that the caller places in the page
 * head, and the anchor itself carries only its size. Without one, every property is written into
 * the anchor's style attribute. Both forms cut the text to the frame's width and offer the full
 * text as a tool tip when it was cut. Margins and gaps have to be set before the rules are first
 * made, since their setters do not clear the cache.
 */
#include "htmlexport/QXHTMLLink.h"

#include "htmlexport/HTMLRendering.h"
#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLHelper.h"

#include "platform/foundation/Format.h"

namespace {

// Any value other than 0 and 2 is centred.
const char* alignmentName(int alignment) {
    return alignment == 2 ? "right" : alignment == 0 ? "left" : "center";
}

} // namespace

void QXHTMLLink::usePredefinedStyle(const std::string& styleId) {
    m_styleIDToUse = styleId;
    m_styleBlocks.clear();
}

// The result has to be placed inside an open style element: it closes that element for a script
// and opens another one, which it leaves open for the caller to close.
std::string QXHTMLLink::generateStyleBlocks(const std::string& name) const {
    const double size = fontSize();
    std::string css = platform::format("\nA.%s {\n  FONT-SIZE: %fpx;\n  FONT-FAMILY: %s;\n", name.c_str(), size,
                                       cssFontFamily(fontFace()).c_str());
    // A float is laid out as a block whatever its display says, so "inline" changes nothing in a
    // conforming browser; old Internet Explorer versions, however, double the side margin of a
    // floated block unless it is inline.
    if (m_forceInline)
        css += "  DISPLAY: inline;\n";
    else
        css += std::string("  FLOAT: left;\n") + (m_leftMargin > 0 ? "  DISPLAY: inline;\n" : "  DISPLAY: block;\n");
    css += std::string("  TEXT-ALIGN: ") + alignmentName(textAlignment()) + ";\n";
    // The top margin centres one line of text in the frame: height 20 and font size 12 give (20 -
    // 12) / 2 = 4px, plus the vertical gap.
    css +=
        platform::format("  MARGIN-TOP: %.0fpx;\n  MARGIN-BOTTOM: 0px;\n  MARGIN-RIGHT: %dpx;\n  MARGIN-LEFT: %dpx;\n",
                         m_yGap + (frame().size.height - size) / 2, m_xGap, m_leftMargin);
    css += "  PADDING-LEFT: 1px;\n";
    css += "  PADDING-RIGHT: 0px;\n  BORDER-RIGHT-STYLE: none;\n  BORDER-LEFT-STYLE: none;\n  BORDER-TOP-STYLE: none;\n"
           "  BORDER-BOTTOM-STYLE: none;\n";
    css += "  COLOR: " + QXHTMLHelper::getHTMLRepresentationForColor(textColor()) + ";\n";
    css += platform::format("  FONT-WEIGHT: %d;\n", fontWeight());
    if (fontItalic())
        css += "  FONT-STYLE: italic;\n";
    css += fontUnderline() ? "  TEXT-DECORATION: underline;\n" : "  TEXT-DECORATION: none;\n";
    css += "}\n";
    // Visited links repeat the normal colour; otherwise the browser's own colour for visited links
    // would show.
    css +=
        "\nA." + name + ":VISITED {\n  COLOR: " + QXHTMLHelper::getHTMLRepresentationForColor(textColor()) + ";\n}\n";
    // The hover rule reaches only browsers that handle it, through a script between two style elements.
    css += "</style>\n";
    css += "<SCRIPT LANGUAGE=JavaScript type=\"text/javascript\">";
    css += "<!--\n";
    // Takes the major version from the text after "MSIE": "MSIE 5.5;" yields " 5." and so 5, which
    // fails the test for more than 5 and gets no hover rule. For a browser with another name the
    // first half of the test already decides, so the number does not matter.
    css += "var startOfVersionNumber = navigator.appVersion.indexOf('MSIE', 0) + 4;";
    css += "var endOfVersionNumber = navigator.appVersion.indexOf(';', startOfVersionNumber) - 1;";
    css += "var versionNumber = parseInt(navigator.appVersion.substring(startOfVersionNumber,endOfVersionNumber));";
    css += "if (navigator.appName != 'Microsoft Internet Explorer' || versionNumber > 5) {\n";
    css += "document.writeln('<style type=\\\"text/css\\\">');\n";
    css += "document.writeln('A." + name + ":HOVER {" + "');\n";
    css += "document.writeln('  COLOR: " + QXHTMLHelper::getHTMLRepresentationForColor(hoveredTextColor()) + ";');\n";
    css += "document.writeln('}')\n";
    css += "document.writeln('<'); // break up style end tag to avoid incorrect validation error\n";
    css += "document.writeln('/style>');\n";
    css += "}\n";
    css += "--></SCRIPT>\n";
    css += "<style type=\"text/css\">\n";
    // ACTIVE has to follow HOVER: both apply while the mouse button is down and have equal weight,
    // so the later one wins.
    css += "\nA." + name + ":ACTIVE {\n";
    css += "  COLOR: " + QXHTMLHelper::getHTMLRepresentationForColor(pressedTextColor()) + ";\n";
    css += "}\n";
    return css;
}

// An empty string marks rules not made yet. Later changes to margin or gaps show only after
// usePredefinedStyle has cleared the cache.
std::string QXHTMLLink::getStyleBlocksAsString() {
    if (m_styleBlocks.empty())
        m_styleBlocks = generateStyleBlocks(m_styleIDToUse);
    return m_styleBlocks;
}

std::string QXHTMLLink::getHTMLAsString(QXHTMLExport& exporter) {
    // Makes the rules now, so that they hold the margin and gaps in force at this rendering.
    if (!m_styleIDToUse.empty())
        getStyleBlocksAsString();
    const std::string target = linkTargetForId(exporter, linkId());
    const auto& box = frame();
    const int width = static_cast<int>(box.size.width), height = static_cast<int>(box.size.height);
    const std::string shown = QXHTMLHelper::getTextEllipsesForText(text(), font(), width);
    // The comparison uses the text with its line ends replaced, so that a mere line break does not
    // count as a cut. Text is escaped only after cutting, which keeps an entity from being split.
    const std::string toolTip = shown == stringByReplacingLineEndingsBySpace(text()) ? std::string() : text();
    if (!m_styleIDToUse.empty())
        return platform::format("<A CLASS=\"%s\" style=\"width:%dpx;height:%dpx;overflow:hidden;white-space:nowrap; "
                                "padding-top: %dpx; vertical-align: middle;\" href=\"%s\" title=\"%s\">",
                                escapedHTMLString(m_styleIDToUse).c_str(), width, height, 0, target.c_str(),
                                escapedHTMLString(toolTip).c_str()) +
               escapedHTMLString(shown) + "</A>";
    const double size = fontSize();
    // Height and top margin add up to the frame's height: for height 30 and font size 12 they are
    // 21 and 9.
    std::string html = platform::format("<A style=\"WIDTH: %.0fpx; HEIGHT: %.0fpx; FONT-SIZE: %fpx; FONT-FAMILY: %s; "
                                        "FLOAT: left; DISPLAY: block;  MARGIN-TOP: %.0fpx; ",
                                        box.size.width + 1, (box.size.height + size) / 2, size, "times, serif",
                                        (box.size.height - size) / 2);
    html += std::string(" TEXT-ALIGN: ") + alignmentName(textAlignment()) + ";";
    // Overrides the "DISPLAY: block" written above, as the later declaration in a style attribute
    // wins.
    if (m_leftMargin > 0)
        html += " DISPLAY: inline;";
    html += platform::format(" MARGIN-LEFT: %dpx; MARGIN-RIGHT: %dpx; PADDING-LEFT: 0px; PADDING-RIGHT: 0px; COLOR: %s",
                             m_leftMargin, m_xGap, QXHTMLHelper::getHTMLRepresentationForColor(textColor()).c_str()) +
            ";";
    if (fontItalic())
        html += " FONT-STYLE: italic;";
    html += fontUnderline() ? " TEXT-DECORATION: underline;" : " TEXT-DECORATION: none;";
    html += platform::format(" font-weight: %d;", fontWeight());
    html += "\" href=\"" + target + "\" title=\"" + escapedHTMLString(toolTip) + "\">";
    const int margin = horizontalTextMargin();
    const std::string spacer =
        platform::format("<SPAN style=\"WIDTH: %dpx; FLOAT: left; FONT-SIZE: 1px;\">&nbsp;</SPAN>\n", margin);
    // The spacer stands on both sides of the text; a margin of zero or less adds no element.
    if (margin > 0)
        html += spacer + escapedHTMLString(shown) + spacer;
    else
        html += escapedHTMLString(shown);
    return html + "</A>";
}
