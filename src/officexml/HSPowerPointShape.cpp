/*
 * Turns plain or attributed text into DrawingML paragraphs, wraps them in slide shapes, and reads
 * or writes a shape's position. Text is split into lines, each line becomes a paragraph, and each
 * stretch of equal attributes becomes a run with its own properties. Two pieces of outside state
 * matter: shape ids come from nextShapeId, and links are registered on CurrentOfficePackagePart,
 * which must be the part that will hold the shape before attributed text is converted.
 */
#include "officexml/HSPowerPointShape.h"

#include "officexml/CurrentOfficePackage.h"
#include "officexml/HSOfficePackagePart.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXIEOffice.h"
#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/Font.h"
#include "platform/text/TextUtilities.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <cmath>

using platform::AttributedString;
using platform::Range;
using platform::Rect;
using platform::TextAttributes;
using platform::XMLElement;
using platform::fontForDescriptor;
using platform::lineRanges;

namespace {

XMLElement textRun(const std::string& text, const XMLElement& properties) {
    XMLElement run("a:r");
    if (properties)
        run.addChild(properties);
    XMLElement t("a:t");
    t.setAttribute("xml:space", "preserve");
    t.setStringValue(text);
    run.addChild(t);
    return run;
}

// Children are added in the order the DrawingML schema demands: fill, then latin font, then
// hyperlink.
XMLElement runProperties(const TextAttributes& attributes) {
    XMLElement rPr("a:rPr");
    if (attributes.font) {
        if (attributes.font->bold)
            rPr.setAttribute("b", "1");
        if (attributes.font->italic)
            rPr.setAttribute("i", "1");
        // Sizes are in hundredths of a point, so 10.5 becomes 1050; rounding keeps a size held
        // slightly low from losing a unit.
        rPr.setAttribute("sz", std::to_string(uint64_t(std::llround(attributes.font->size * 100))));
    }
    if (attributes.underlineStyle)
        rPr.setAttribute("u", drawingMLUnderlineValue(*attributes.underlineStyle));
    // The baseline shift is in thousandths of a percent: level 1 gives 25000, a rise of 25%, and
    // level -1 gives -25000, a drop.
    if (attributes.superscript)
        rPr.setAttribute("baseline", std::to_string(*attributes.superscript * 25000));
    if (attributes.foregroundColor) {
        XMLElement fill("a:solidFill");
        XMLElement color("a:srgbClr");
        color.setAttribute("val", NSHexRGBFromColor(attributes.foregroundColor));
        fill.addChild(color);
        rPr.addChild(fill);
    }
    if (attributes.font) {
        XMLElement latin("a:latin");
        latin.setAttribute("typeface", fontForDescriptor(*attributes.font).fontName());
        rPr.addChild(latin);
    }
    // This has a side effect: every call with a link adds an external relationship to the current
    // part, even when the target was used before. Without a current part the run keeps its text
    // and loses only the link.
    if (attributes.link && !attributes.link->target.empty() && CurrentOfficePackagePart) {
        auto relationship = CurrentOfficePackagePart->createRelationshipForTargetTargetModeRelationshipType(
            attributes.link->target, HSOfficePackageRelationship::External, kRelationshipType_Hyperlink);
        XMLElement click("a:hlinkClick");
        click.setAttribute("r:id", relationship->relationshipID(), kNamespaceR);
        rPr.addChild(click);
    }
    return rPr;
}

} // namespace

// The low byte gives the line and the next one the pattern: 0x201 is "dash", 0x202 "dashHeavy".
// Patterned styles ending in 9 share the heavy name, as DrawingML has no patterned double line.
// Unlisted values, 0 included, give "none".
std::string drawingMLUnderlineValue(int64_t style) {
    switch (style) {
    case 1: return "sng";
    case 2: return "heavy";
    case 9: return "dbl";
    case 0x101: return "dotted";
    case 0x102: case 0x109: return "dottedHeavy";
    case 0x201: return "dash";
    case 0x202: case 0x209: return "dashHeavy";
    case 0x301: return "dotDash";
    case 0x302: case 0x309: return "dotDashHeavy";
    case 0x401: return "dotDotDash";
    case 0x402: case 0x409: return "dotDotDashHeavy";
    default: return "none";
    }
}

// Paragraphs are appended after whatever textBody already holds, so body properties and list style
// must be added first.
void _pptx_textToDrawingML(const HSShapeText& text, XMLElement& textBody) {
    if (const auto* plain = std::get_if<std::string>(&text)) {
        for (const Range& line : lineRanges(*plain)) {
            XMLElement paragraph("a:p");
            paragraph.addChild(textRun(substringWithRange(*plain, line), XMLElement()));
            textBody.addChild(paragraph);
        }
        return;
    }
    const auto& attributed = std::get<AttributedString>(text);
    for (const Range& line : lineRanges(attributed.string())) {
        XMLElement paragraph("a:p");
        // An empty line has no run to carry its formatting, so the end-of-paragraph properties
        // keep its font and size. An empty line at the very end of the text has no character at
        // its location, hence the length check and default attributes.
        if (line.length == 0) {
            Range effective;
            XMLElement end = runProperties(attributed.length() > line.location
                                               ? attributed.attributesAtIndex(line.location, &effective)
                                               : TextAttributes());
            end.setName("a:endParaRPr");
            paragraph.addChild(end);
        }
        attributed.enumerateAttributes(line, [&](const TextAttributes& attributes, Range range, bool&) {
            if (range.length > 0)
                paragraph.addChild(textRun(attributed.substring(range), runProperties(attributes)));
        });
        textBody.addChild(paragraph);
    }
}

// Only direct a:p children count. The first flag, rather than a test for empty text, preserves
// leading blank paragraphs: "" and "A" give "\nA".
std::string _pptx_wordMLToString(const XMLElement& element) {
    std::string text;
    bool first = true;
    for (const XMLElement& child : element.childElements()) {
        if (child.name() != "a:p")
            continue;
        if (!first)
            text += "\n";
        text += child.stringValue();
        first = false;
    }
    return text;
}

// Fills the element members of part from its text, name, type and index. Members are still
// modified after being attached, here and in callers, so this relies on an XMLElement referring to
// the same node once added. The schema fixes the order nvSpPr, spPr, txBody, and within the body
// the paragraphs come last.
void _presentation_sp(HSShapePart& part) {
    part.sp = XMLElement("p:sp");
    part.sp.addNamespace("a", kNamespaceA);
    part.sp.addNamespace("r", kNamespaceR);
    part.sp.addNamespace("p", kNamespaceP);
    part.nvSpPr = XMLElement("p:nvSpPr");
    part.cNvPr = XMLElement("p:cNvPr");
    part.cNvPr.setAttribute("id", std::to_string(nextShapeId()));
    part.cNvPr.setAttribute("name", part.name);
    part.cNvSpPr = XMLElement("p:cNvSpPr");
    XMLElement locks("a:spLocks");
    locks.setAttribute("noGrp", "1");
    part.cNvSpPr.addChild(locks);
    part.nvPr = XMLElement("p:nvPr");
    XMLElement placeholder("p:ph");
    placeholder.setAttribute("type", part.type);
    placeholder.setAttribute("idx", std::to_string(part.index));
    part.nvPr.addChild(placeholder);
    part.spPr = XMLElement("p:spPr");
    part.txBody = XMLElement("p:txBody");
    part.bodyPr = XMLElement("a:bodyPr");
    part.lstStyle = XMLElement("a:lstStyle");
    part.sp.addChild(part.nvSpPr);
    part.nvSpPr.addChild(part.cNvPr);
    part.nvSpPr.addChild(part.cNvSpPr);
    part.nvSpPr.addChild(part.nvPr);
    part.sp.addChild(part.spPr);
    part.sp.addChild(part.txBody);
    part.txBody.addChild(part.bodyPr);
    part.txBody.addChild(part.lstStyle);
    _pptx_textToDrawingML(part.text, part.txBody);
}

XMLElement powerPoint_createTextShapeWithString(const HSShapeText& text, const std::string& name,
                                                const std::string& type, uint32_t index) {
    HSShapePart part{text, name, type, index, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    _presentation_sp(part);
    return part.sp;
}

XMLElement powerPoint_createTextShapeWithText(const HSShapeText& text, const std::string& name,
                                              const std::string& type, uint32_t index) {
    HSShapePart part{text, name, type, index, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    _presentation_sp(part);
    // The placeholder is the sole child of nvPr, so index 0 removes it and makes this a free text
    // box. The type and index arguments therefore leave no trace in the result.
    part.nvPr.removeChildAtIndex(0);
    part.cNvSpPr.setAttribute("txBox", "1");
    return part.sp;
}

// Queries with the p, a and r prefixes need them declared, which a detached shape may lack. The
// namespace axis also sees inherited declarations, so a prefix already in scope is not declared
// again.
void registerDefaultNamespaces(XMLElement& element) {
    for (const auto& [prefix, uri] : {std::pair<const char*, const char*>{"p", kNamespaceP},
                                      {"a", kNamespaceA}, {"r", kNamespaceR}}) {
        auto resolved = element.nodesForXPath("namespace::" + std::string(prefix));
        if (!resolved || resolved->empty())
            element.addNamespace(prefix, uri);
    }
}

// All four values are needed: if one is missing, as when a placeholder takes its position from the
// layout, the result is an empty rectangle. Numbers are returned in the file's own units,
// unconverted, and text that is not a number reads as 0.
Rect powerPoint_ShapeRect(XMLElement shape) {
    registerDefaultNamespaces(shape);
    double values[4];
    const char* queries[] = {"p:spPr/a:xfrm/a:off/@x", "p:spPr/a:xfrm/a:off/@y", "p:spPr/a:xfrm/a:ext/@cx",
                             "p:spPr/a:xfrm/a:ext/@cy"};
    for (int i = 0; i < 4; ++i) {
        auto value = officexml::lastString(shape, queries[i]);
        if (!value)
            return {};
        values[i] = double(std::atoll(value->c_str()));
    }
    return {{values[0], values[1]}, {values[2], values[3]}};
}

// Does nothing without p:spPr. Existing a:xfrm, a:off and a:ext elements are reused, so repeated
// calls do not pile up duplicates. Fractions are cut towards zero: 100.9 is stored as 100.
void setPowerPoint_ShapeRect(XMLElement shape, const Rect& rect) {
    registerDefaultNamespaces(shape);
    XMLElement spPr = officexml::lastElement(shape, "p:spPr");
    if (!spPr)
        return;
    auto child = [](XMLElement& parent, const char* name) {
        XMLElement found = parent.firstElementForName(name);
        if (!found) {
            found = XMLElement(name);
            parent.addChild(found);
        }
        return found;
    };
    XMLElement xfrm = child(spPr, "a:xfrm");
    XMLElement off = child(xfrm, "a:off");
    XMLElement ext = child(xfrm, "a:ext");
    off.setAttribute("x", std::to_string(int64_t(rect.origin.x)));
    off.setAttribute("y", std::to_string(int64_t(rect.origin.y)));
    ext.setAttribute("cx", std::to_string(int64_t(rect.size.width)));
    ext.setAttribute("cy", std::to_string(int64_t(rect.size.height)));
}

// footerY is added after the conversion, so it must already be in EMU. Column 1, row 2 gives x
// from 7.06 and y from 1.42 plus footerY. The column step equals the width, so neighbouring
// columns touch without a gap.
Rect makefooterShapeRectForFoterColFooterRowFooterYForDpi(int column, int row, float footerY, float dpi) {
    float x = QXIEOffice::emuFromSmForDpi(float(column) * 7.06f, dpi);
    float y = QXIEOffice::emuFromSmForDpi(float(row) * 0.71f, dpi) + footerY;
    return {{x, y}, {QXIEOffice::emuFromSmForDpi(7.06f, dpi), QXIEOffice::emuFromSmForDpi(1.8f, dpi)}};
}
