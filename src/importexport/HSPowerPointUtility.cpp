/*
 * Turns DrawingML text bodies into attributed strings, and reads names, sizes and offsets back out
 * of the underscore-separated tags that mark exported objects. For text, control goes from the
 * document body to each text body, then paragraph, then run, and every level appends to the same
 * growing string. Run properties become character attributes, while paragraph properties become a
 * bullet list. The tag readers share one splitter and rely on fixed field positions. Nothing is
 * kept between calls apart from a constant underline table.
 */
#include "importexport/HSPowerPointUtility.h"

#include "platform/graphics/Font.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <cstring>
#include <vector>

using platform::MutableAttributedString;
using platform::XMLElement;

namespace {

constexpr double SmallestFontSize = 6;

// Accepts a null element and returns a null one, so lookups can be nested without a check at each
// level. When several children share the name, the last one wins.
XMLElement lastChild(const XMLElement& element, const std::string& name) {
    if (element.isNull())
        return {};
    auto children = element.elementsForName(name);
    return children.empty() ? XMLElement() : children.back();
}

// Reads leading digits only and gives 0 for text without a number, so callers can't tell bad input
// from a real zero.
int64_t integerValueOf(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Returns nothing when the run sets no font property, leaving the font unspecified. Once one
// property is present, the system family and size fill in the others.
std::optional<platform::FontDescriptor> runFont(const XMLElement& properties) {
    auto size = properties.attributeValue("sz");
    auto italic = properties.attributeValue("i");
    auto bold = properties.attributeValue("b");
    std::optional<std::string> typeface;
    if (XMLElement latin = lastChild(properties, "a:latin"); !latin.isNull())
        typeface = latin.attributeValue("typeface");
    if (!size && !italic && !bold && !typeface)
        return std::nullopt;
    platform::FontDescriptor font;
    font.family = platform::Font::systemFont().familyName();
    font.size = platform::Font::systemFontSize();
    if (typeface)
        font.family = *typeface;
    // Sizes are stored in hundredths of a point: "1800" gives 18, while "400" gives 4 and is
    // raised to the minimum of 6.
    if (size)
        font.size = std::max(integerValueOf(*size) / 100.0, SmallestFontSize);
    if (bold)
        font.bold = integerValueOf(*bold) != 0;
    if (italic)
        font.italic = integerValueOf(*italic) != 0;
    return font;
}

platform::TextAttributes runAttributes(const XMLElement& properties) {
    platform::TextAttributes attributes;
    if (properties.isNull())
        return attributes;
    attributes.font = runFont(properties);
    if (auto underline = properties.attributeValue("u"))
        attributes.underlineStyle = drawingml::underlineStyleForDrawingMLValue(*underline);
    // The baseline is in thousandths of a percent and is rounded to whole superscript steps: 30000
    // / 25000 = 1.2 gives 1, and -25000 gives -1 for a subscript.
    if (auto baseline = properties.attributeValue("baseline"))
        attributes.superscript = std::llround(integerValueOf(*baseline) / 25000.0);
    XMLElement color = lastChild(lastChild(properties, "a:solidFill"), "a:srgbClr");
    if (auto value = color.isNull() ? std::nullopt : color.attributeValue("val"))
        attributes.foregroundColor = NSColorFromHexRGB(*value);
    // Hyperlinks name a relationship of the package part being read; without one there is no link.
    return attributes;
}

// A bullet character takes precedence over a bullet font. The font alone, or an empty character,
// falls back to the circle marker.
std::optional<platform::TextList> bulletList(const XMLElement& properties) {
    if (properties.isNull())
        return std::nullopt;
    if (XMLElement character = lastChild(properties, "a:buChar"); !character.isNull()) {
        std::string marker = character.attributeValue("char").value_or("");
        return platform::TextList{marker.empty() ? "{circle}" : marker, 0, 1};
    }
    if (!lastChild(properties, "a:buFont").isNull())
        return platform::TextList{"{circle}", 0, 1};
    return std::nullopt;
}

} // namespace

namespace drawingml {

// Patterned styles add a multiple of 256 to 1 for normal or 2 for heavy, so "dashHeavy" is 512 + 2
// = 514. Unlisted values, "none" among them, give 0.
int64_t underlineStyleForDrawingMLValue(const std::string& value) {
    static const std::map<std::string, int64_t> styles = {
        {"sng", 1},
        {"heavy", 2},
        {"dbl", 9},
        {"dotted", 257},
        {"dottedHeavy", 258},
        {"dash", 513},
        {"dashHeavy", 514},
        {"dotDash", 769},
        {"dotDashHeavy", 770},
        {"dotDotDash", 1025},
        {"dotDotDashHeavy", 1026},
    };
    auto found = styles.find(value);
    return found == styles.end() ? 0 : found->second;
}

void _drawingMLParagraphToAttributedString(const XMLElement& paragraph, MutableAttributedString& target) {
    const size_t start = target.length();
    const XMLElement properties = lastChild(paragraph, "a:pPr");
    platform::ParagraphStyle style;
    if (auto list = bulletList(properties))
        style.textLists = {*list};
    for (const XMLElement& run : paragraph.elementsForName("a:r")) {
        const XMLElement textElement = lastChild(run, "a:t");
        std::string text = textElement.isNull() ? std::string() : textElement.stringValue();
        // A run holding one space can come back as empty text, so the raw XML is compared to
        // recover it; otherwise the words on either side would join.
        if (text.empty() && !textElement.isNull() && textElement.XMLString() == "<a:t> </a:t>")
            text.assign(1, ' ');
        if (text.empty())
            continue;
        const size_t runStart = target.length();
        target.appendString(text, {});
        target.setAttributes(runAttributes(lastChild(run, "a:rPr")), {runStart, target.length() - runStart});
    }
    target.appendString("\n", {});
    // The marker goes in after the runs are styled, so the ranges used for them were still
    // correct. With marker "-", the run "Title" becomes tab, "-", tab, "Title", newline.
    if (!style.textLists.empty())
        if (std::string marker = style.textLists.front().markerForItemNumber(0); !marker.empty())
            target.replaceCharactersInRange({start, 0}, platform::AttributedString("\t" + marker + "\t"));
    // Applied last, with the length measured again, so that the style also covers the inserted
    // marker and the newline.
    target.addAttribute(platform::Attribute::ParagraphStyle, style, {start, target.length() - start});
}

MutableAttributedString _pptx_wordMLToText(const XMLElement& element) {
    MutableAttributedString text;
    if (element.isNull())
        return text;
    for (const XMLElement& paragraph : element.elementsForName("a:p"))
        _drawingMLParagraphToAttributedString(paragraph, text);
    return text;
}

} // namespace drawingml

// Gives no value for a null document, a missing body or a body without text bodies. A text body
// without paragraphs still yields a value, an empty string.
std::optional<MutableAttributedString>
HSPowerPointUtility::textFromWordMLDocument(const platform::XMLDocument& document) {
    if (document.isNull())
        return std::nullopt;
    const XMLElement body = lastChild(document.rootElement(), "w:body");
    if (body.isNull())
        return std::nullopt;
    std::optional<MutableAttributedString> text;
    for (const XMLElement& textBody : body.elementsForName("p:txBody")) {
        MutableAttributedString part = drawingml::_pptx_wordMLToText(textBody);
        if (!text)
            text = std::move(part);
        else
            text->appendAttributedString(part);
    }
    return text;
}

namespace {

// Keeps empty fields, so positions stay fixed: "_QX_Button12_Branch_120_40" splits into "", "QX",
// "Button12", "Branch", "120" and "40".
std::vector<std::string> exportTagComponents(const std::string& tag) {
    std::vector<std::string> components;
    size_t start = 0;
    while (true) {
        size_t underscore = tag.find('_', start);
        components.push_back(tag.substr(start, underscore - start));
        if (underscore == std::string::npos)
            return components;
        start = underscore + 1;
    }
}

// Lengths are compared first so std::equal can't run past the end of b. The casts matter because
// tolower is undefined for negative char values.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Field 2 holds the name, and a "Button" prefix is dropped when something follows it: "Button12"
// gives "12", but "Button" alone is kept.
std::optional<std::string> HSPowerPointUtility::nameFromQXExportTag(const std::string& tag) {
    if (tag.rfind("_QX_", 0) != 0)
        return std::nullopt;
    auto components = exportTagComponents(tag);
    if (components.size() <= 2)
        return std::nullopt;
    const std::string& name = components[2];
    if (name.rfind("Button", 0) == 0 && name.size() > 6)
        return name.substr(6);
    return name;
}

// Branch tags hold the size in fields 4 and 5. Floating and comment tags put an offset there and
// the size in 6 and 7.
platform::Size HSPowerPointUtility::sizeFromQXExportTag(const std::string& tag) {
    if (tag.rfind("_QX_", 0) != 0)
        return {};
    auto c = exportTagComponents(tag);
    if (c.size() > 5 && equalsIgnoringCase(c[3], "Branch"))
        return {double(integerValueOf(c[4])), double(integerValueOf(c[5]))};
    if (c.size() >= 8 && (equalsIgnoringCase(c[3], "Floating") || equalsIgnoringCase(c[3], "Comment")))
        return {double(integerValueOf(c[6])), double(integerValueOf(c[7]))};
    return {};
}

// Only floating and comment tags carry an offset. Branch tags give the zero point, since their
// fields 4 and 5 are the size.
platform::Point HSPowerPointUtility::offsetFromQXExportTag(const std::string& tag) {
    if (tag.rfind("_QX_", 0) != 0)
        return {};
    auto c = exportTagComponents(tag);
    if (c.size() > 7 && (equalsIgnoringCase(c[3], "Floating") || equalsIgnoringCase(c[3], "Comment")))
        return {double(integerValueOf(c[4])), double(integerValueOf(c[5]))};
    return {};
}
