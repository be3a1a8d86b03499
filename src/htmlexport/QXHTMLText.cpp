/*
 * Turns a text item into one absolutely positioned DIV whose inline style carries its frame, font,
 * colour and alignment, so it needs no style block. The text sits in an inner span, cut to the box
 * before it is escaped.
 */
#include "htmlexport/QXHTMLText.h"

#include "htmlexport/HTMLRendering.h"
#include "htmlexport/HTMLStringProcessing.h"
#include "htmlexport/QXHTMLHelper.h"

#include "platform/foundation/Format.h"

std::string QXHTMLText::getHTMLAsString(QXHTMLExport&) {
    const auto& box = frame();
    const double margin = horizontalTextMargin();
    std::string html = platform::format(
        "<DIV style=\"left: %.0fpx;  width: %.0fpx; top: %.0fpx; height: %.0fpx; position: absolute; font-family: "
        "%s; font-size: %.0fpx;",
        box.origin.x + margin, box.size.width - 2 * margin, box.origin.y, box.size.height,
        cssFontFamily(fontFace()).c_str(), fontSize());
    if (fontItalic())
        html += " font-style: italic; ";
    if (fontUnderline())
        html += " text-decoration: underline; ";
    html += platform::format(" font-weight: %d;", fontWeight());
    html += " COLOR: " + QXHTMLHelper::getHTMLRepresentationForColor(textColor()) + ";";
    const int alignment = textAlignment();
    // Alignment 2 is right and 0 is left; any other value comes out centred.
    html += std::string(" TEXT-ALIGN: ") + (alignment == 2 ? "right" : alignment == 0 ? "left" : "center") + ";";
    // Splits the spare height to centre one line: a box 30 high with a 12 px font gets 9 px above
    // it.
    html += platform::format(" PADDING-TOP: %.0fpx;", (box.size.height - fontSize()) / 2);
    html += " MARGIN: 0px 0px 0px 0px; BORDER-TOP-STYLE: none; BORDER-BOTTOM-STYLE: none; BORDER-LEFT-STYLE: none; "
            "BORDER-RIGHT-STYLE: none;\">";
    const int width = static_cast<int>(box.size.width);
    // Shortening comes before escaping, so the cut cannot fall inside an entity such as &amp;.
    html += platform::format("<span style=\"width:%dpx;overflow:hidden;white-space:nowrap;\">", width) +
            escapedHTMLString(QXHTMLHelper::getTextEllipsesForText(text(), font(), width)) + "</span>";
    return html + "</DIV>";
}
