/*
 * Turns attributed text into a minimal DOCX package. The text is cut at its paragraph breaks,
 * paragraph() makes a "w:p" of each piece, and within it each run of equal attributes becomes a
 * "w:r" from runProperties and runContent. The helpers share no state and return XML strings,
 * empty where there is nothing to say. The joined body is then zipped with two fixed parts that
 * tell a reader where the document lies and what type it has.
 */
#include "importexport/QXWordExport.h"

#include "utilities/QXCitations.h"
#include "platform/text/TextAttributes.h"
#include "platform/text/TextUtilities.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <cmath>
#include <string_view>

using platform::AttributedString;
using platform::Range;

namespace {

// The default for "xml" is too general for the main document, so an override names its type. The
// part name must match the path the archive stores it under.
constexpr const char ContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";
// Readers find the main document through this relationship; the target is relative to the package
// root.
constexpr const char PackageRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

// Serves both element text and attribute values, hence the escaped quote. The cast to unsigned
// lets UTF-8 bytes from 0x80 up through; where char is signed they would compare as negative and
// be dropped.
std::string wordEscaped(std::string_view text) {
    std::string result;
    for (char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            // Control characters other than tab and line breaks have no XML form.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                result += c;
        }
    }
    return result;
}

// The underline value of a platform underline style (style in the low byte, pattern above it).
const char* underlineValue(int64_t style) {
    const int64_t line = style & 0xFF;
    const bool thick = line == 2;
    switch (style & 0x700) {
    case 0x100:
        return thick ? "dottedHeavy" : "dotted";
    case 0x200:
        return thick ? "dashedHeavy" : "dash";
    case 0x300:
        return thick ? "dashDotHeavy" : "dotDash";
    case 0x400:
        return thick ? "dashDotDotHeavy" : "dotDotDash";
    default:
        break;
    }
    return line == 9 ? "double" : thick ? "thick" : line ? "single" : nullptr;
}

// The elements stand in the order the WordprocessingML schema sets for "w:rPr", which is why the
// font's size comes after the colour and apart from its other traits.
std::string runProperties(const platform::TextAttributes& attributes) {
    std::string xml;
    if (attributes.font) {
        const auto& font = *attributes.font;
        if (!font.family.empty())
            xml += "<w:rFonts w:ascii=\"" + wordEscaped(font.family) + "\" w:hAnsi=\"" + wordEscaped(font.family) +
                   "\" w:cs=\"" + wordEscaped(font.family) + "\"/>";
        if (font.bold)
            xml += "<w:b/>";
        if (font.italic)
            xml += "<w:i/>";
    }
    if (attributes.strikethroughStyle && *attributes.strikethroughStyle)
        xml += "<w:strike/>";
    if (attributes.foregroundColor)
        if (std::string hex = NSHexRGBFromColor(attributes.foregroundColor); !hex.empty())
            xml += "<w:color w:val=\"" + hex + "\"/>";
    // Word counts font sizes in half points, so 11.5 becomes 23.
    if (attributes.font && attributes.font->size > 0)
        xml += "<w:sz w:val=\"" + std::to_string(std::lround(attributes.font->size * 2)) + "\"/>";
    if (attributes.underlineStyle)
        if (const char* value = underlineValue(*attributes.underlineStyle))
            xml += std::string("<w:u w:val=\"") + value + "\"/>";
    if (attributes.superscript && *attributes.superscript)
        xml +=
            *attributes.superscript > 0 ? "<w:vertAlign w:val=\"superscript\"/>" : "<w:vertAlign w:val=\"subscript\"/>";
    return xml.empty() ? xml : "<w:rPr>" + xml + "</w:rPr>";
}

// The run's text: tabs and line separators become their own elements; attachments are left out.
std::string runContent(const std::string& text) {
    std::string xml, pending;
    // Text is gathered in pending and written out before each tab or line break, so that the
    // elements keep the order of the text. Without xml:space, spaces at the edges of a run could
    // be lost.
    auto flush = [&] {
        if (!pending.empty())
            xml += "<w:t xml:space=\"preserve\">" + wordEscaped(pending) + "</w:t>";
        pending.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') {
            flush();
            xml += "<w:tab/>";
        } else if (text.compare(i, 3, "\u2028") == 0) {
            flush();
            xml += "<w:br/>";
            // The separator takes three bytes in UTF-8; two are skipped here and the third by the
            // loop. The same holds for the attachment character below.
            i += 2;
        } else if (text.compare(i, 3, "\uFFFC") == 0) {
            i += 2;
        } else {
            pending += text[i];
        }
    }
    flush();
    return xml;
}

std::string paragraphProperties(const AttributedString& text, size_t start) {
    // An empty paragraph at the very end has no character whose attributes could be asked.
    if (start >= text.length())
        return {};
    // The first character speaks for the whole paragraph; in an empty one that is its break.
    const auto& style = text.attributesAtIndex(start).paragraphStyle;
    if (!style)
        return {};
    switch (style->alignment) {
    case platform::TextAlignment::Right:
        return "<w:pPr><w:jc w:val=\"right\"/></w:pPr>";
    case platform::TextAlignment::Center:
        return "<w:pPr><w:jc w:val=\"center\"/></w:pPr>";
    case platform::TextAlignment::Justified:
        return "<w:pPr><w:jc w:val=\"both\"/></w:pPr>";
    default:
        return {};
    }
}

std::string paragraph(const AttributedString& text, Range range) {
    std::string xml = "<w:p>" + paragraphProperties(text, range.location);
    text.enumerateAttributes(range, [&](const platform::TextAttributes& attributes, Range run, bool&) {
        const std::string content = runContent(text.substring(run));
        // A run holding nothing but an attachment ends up empty and gets no element.
        if (content.empty())
            return;
        std::string element = "<w:r>" + runProperties(attributes) + content + "</w:r>";
        const auto& link = attributes.link;
        // Citation links stay plain runs; other links wrap the run in a field. The quotes around
        // the target are written as entities because the instruction is itself an attribute value.
        if (link && !link->target.empty() && !link->target.starts_with(std::string(QXCitationScheme) + ":"))
            element = "<w:fldSimple w:instr=\" HYPERLINK &quot;" + wordEscaped(link->target) + "&quot; \">" + element +
                      "</w:fldSimple>";
        xml += element;
    });
    return xml + "</w:p>";
}

} // namespace

std::optional<platform::Data> QXWordExport::wordParagraphsFromAttributtedString(const AttributedString& text) {
    std::string body;
    const std::u16string& units = text.utf16();
    size_t start = 0;
    // Runs one step past the end so that a last paragraph without a break is closed as well.
    // "a\nb\n" gives two paragraphs, "a\n\nb" three with an empty one between, and empty text a
    // single empty one.
    for (size_t i = 0; i <= units.size(); ++i) {
        if (i < units.size() && units[i] != u'\n' && units[i] != u'\r' && units[i] != u'\u2029')
            continue;
        // The final paragraph break ends the last paragraph rather than opening an empty one.
        if (i < units.size() || i > start || body.empty())
            body += paragraph(text, {start, i - start});
        // A carriage return with a line feed is one break; counted as two it would add an empty
        // paragraph.
        if (i + 1 < units.size() && units[i] == u'\r' && units[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        body + "</w:body></w:document>";
    HSZipArchive archive;
    archive.setDataForFilePath(platform::Data(std::string_view(ContentTypes)), "[Content_Types].xml");
    archive.setDataForFilePath(platform::Data(std::string_view(PackageRelationships)), "_rels/.rels");
    archive.setDataForFilePath(platform::Data(document), "word/document.xml");
    platform::MutableData zip = archive.getZipData();
    // An archive without bytes is the one failure reported here, as an empty result.
    if (zip.length() == 0)
        return std::nullopt;
    return platform::Data(zip.bytes(), zip.length());
}
