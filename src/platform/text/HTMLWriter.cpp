#include "platform/text/HTMLWriter.h"

#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

std::string cssNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text == "-0" ? "0" : text;
}

std::string cssColor(const Color& color) {
    Color rgb = color.toRGB();
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", static_cast<unsigned>(std::lround(rgb.redComponent() * 255)),
                  static_cast<unsigned>(std::lround(rgb.greenComponent() * 255)),
                  static_cast<unsigned>(std::lround(rgb.blueComponent() * 255)));
    return buffer;
}

std::string base64(const Data& data) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    const uint8_t* p = data.bytes();
    size_t n = data.length();
    for (size_t i = 0; i < n; i += 3) {
        uint32_t v = p[i] << 16;
        if (i + 1 < n)
            v |= p[i + 1] << 8;
        if (i + 2 < n)
            v |= p[i + 2];
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < n ? table[(v >> 6) & 63] : '=';
        out += i + 2 < n ? table[v & 63] : '=';
    }
    return out;
}

const char* charsetName(StringEncoding encoding) {
    switch (encoding) {
    case StringEncoding::ASCII:
        return "us-ascii";
    case StringEncoding::ISOLatin1:
        return "iso-8859-1";
    case StringEncoding::ISOLatin2:
        return "iso-8859-2";
    case StringEncoding::WindowsCP1250:
        return "windows-1250";
    case StringEncoding::WindowsCP1251:
        return "windows-1251";
    case StringEncoding::WindowsCP1252:
        return "windows-1252";
    case StringEncoding::WindowsCP1253:
        return "windows-1253";
    case StringEncoding::WindowsCP1254:
        return "windows-1254";
    case StringEncoding::MacOSRoman:
        return "macintosh";
    case StringEncoding::JapaneseEUC:
        return "euc-jp";
    case StringEncoding::ShiftJIS:
        return "shift_jis";
    case StringEncoding::Unicode:
    case StringEncoding::UTF16BigEndian:
    case StringEncoding::UTF16LittleEndian:
        return "utf-16";
    case StringEncoding::UTF8:
        break;
    }
    return "utf-8";
}

class HTMLDocumentWriter {
public:
    HTMLDocumentWriter(const AttributedString& text, const DocumentAttributes& document) : m_text(text), m_document(document) {
        for (const std::string& element : document.excludedElements) {
            std::string upper = element;
            std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
            m_excluded.push_back(upper);
        }
        m_xhtml = !excluded("XML");
        m_encoding = document.characterEncoding.value_or(StringEncoding::UTF8);
        m_unicode = m_encoding == StringEncoding::UTF8 || m_encoding == StringEncoding::Unicode ||
                    m_encoding == StringEncoding::UTF16BigEndian || m_encoding == StringEncoding::UTF16LittleEndian;
    }

    std::string write(Range range);

private:
    bool excluded(const char* element) const {
        return std::find(m_excluded.begin(), m_excluded.end(), element) != m_excluded.end();
    }
    void line(int depth, const std::string& text) {
        m_out += std::string(depth * m_document.prefixSpaces, ' ') + text + "\n";
    }
    std::string escape(std::u16string_view text, bool attribute) const;
    std::string paragraphStyle(const ParagraphStyle& style, bool preserveSpaces) const;
    std::string run(const TextAttributes& a, std::u16string_view text) const;
    std::string image(const TextAttachment& attachment) const;

    const AttributedString& m_text;
    const DocumentAttributes& m_document;
    std::vector<std::string> m_excluded;
    bool m_xhtml = false;
    bool m_unicode = true;
    StringEncoding m_encoding = StringEncoding::UTF8;
    std::string m_out;
};

std::string HTMLDocumentWriter::escape(std::u16string_view text, bool attribute) const {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        switch (c) {
        case u'&':
            out += "&amp;";
            continue;
        case u'<':
            out += "&lt;";
            continue;
        case u'>':
            out += "&gt;";
            continue;
        case u'"':
            out += attribute ? "&quot;" : "\"";
            continue;
        case 0x00A0:
            out += "&nbsp;";
            continue;
        default:
            break;
        }
        char32_t code = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x20 && code != u'\t')
            continue;
        if (code >= 0x80 && !m_unicode)
            out += "&#" + std::to_string(code) + ";";
        else
            appendUtf8(out, code);
    }
    return out;
}

std::string HTMLDocumentWriter::paragraphStyle(const ParagraphStyle& style, bool preserveSpaces) const {
    static const char* alignments[] = {"left", "right", "center", "justify", "start"};
    std::string css = std::string("text-align: ") + alignments[static_cast<int>(style.alignment)];
    if (style.headIndent != 0)
        css += "; margin-left: " + cssNumber(style.headIndent) + "pt";
    if (style.firstLineHeadIndent != style.headIndent)
        css += "; text-indent: " + cssNumber(style.firstLineHeadIndent - style.headIndent) + "pt";
    if (style.tailIndent < 0)
        css += "; margin-right: " + cssNumber(-style.tailIndent) + "pt";
    if (style.paragraphSpacingBefore != 0)
        css += "; margin-top: " + cssNumber(style.paragraphSpacingBefore) + "pt";
    if (style.paragraphSpacing != 0)
        css += "; margin-bottom: " + cssNumber(style.paragraphSpacing) + "pt";
    if (style.lineHeightMultiple > 0)
        css += "; line-height: " + cssNumber(style.lineHeightMultiple);
    if (preserveSpaces)
        css += "; white-space: pre-wrap";
    return css;
}

std::string HTMLDocumentWriter::image(const TextAttachment& attachment) const {
    std::string tag = "<img src=\"data:" + attachment.type + ";base64," + base64(attachment.contents) + "\" alt=\"" +
                      escape(utf8ToUtf16(attachment.fileName), true) + "\"";
    if (attachment.width > 0 && attachment.height > 0)
        tag += " width=\"" + cssNumber(attachment.width) + "\" height=\"" + cssNumber(attachment.height) + "\"";
    return tag + (m_xhtml ? " />" : ">");
}

std::string HTMLDocumentWriter::run(const TextAttributes& a, std::u16string_view text) const {
    std::string css;
    auto add = [&css](const std::string& declaration) { css += (css.empty() ? "" : "; ") + declaration; };
    std::vector<std::string> elements;
    if (a.font) {
        add("font-family: '" + escape(utf8ToUtf16(a.font->family), true) + "'");
        add("font-size: " + cssNumber(a.font->size) + "pt");
        if (a.font->bold) {
            if (excluded("B"))
                add("font-weight: bold");
            else
                elements.push_back("b");
        }
        if (a.font->italic) {
            if (excluded("I"))
                add("font-style: italic");
            else
                elements.push_back("i");
        }
    }
    if (a.foregroundColor)
        add("color: " + cssColor(*a.foregroundColor));
    if (a.backgroundColor)
        add("background-color: " + cssColor(*a.backgroundColor));
    std::vector<std::string> decorations;
    if (a.underlineStyle && *a.underlineStyle) {
        int64_t style = *a.underlineStyle;
        if (style == UnderlineStyle::Single && !excluded("U"))
            elements.push_back("u");
        else {
            decorations.push_back("underline");
            if ((style & 0xFF) == UnderlineStyle::Double)
                add("text-decoration-style: double");
            else if ((style & 0x0700) == UnderlineStyle::PatternDot)
                add("text-decoration-style: dotted");
            else if (style & 0x0700)
                add("text-decoration-style: dashed");
        }
    }
    if (a.strikethroughStyle && *a.strikethroughStyle) {
        if (!excluded("S"))
            elements.push_back("s");
        else
            decorations.push_back("line-through");
    }
    if (!decorations.empty())
        add("text-decoration: " + (decorations.size() == 2 ? decorations[0] + " " + decorations[1] : decorations[0]));
    if (a.superscript && *a.superscript) {
        const char* element = *a.superscript > 0 ? "sup" : "sub";
        if (excluded(*a.superscript > 0 ? "SUP" : "SUB"))
            add(std::string("vertical-align: ") + (*a.superscript > 0 ? "super" : "sub"));
        else
            elements.push_back(element);
    }
    if (a.baselineOffset && *a.baselineOffset != 0)
        add("vertical-align: " + cssNumber(*a.baselineOffset) + "pt");

    std::string body;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != lineSeparator && text[i] != objectReplacementCharacter)
            continue;
        body += escape(text.substr(start, i - start), false);
        if (i < text.size()) {
            if (text[i] == lineSeparator)
                body += m_xhtml ? "<br />" : "<br>";
            else if (a.attachment && a.attachment->isImage() && !excluded("IMG"))
                body += image(*a.attachment);
        }
        start = i + 1;
    }
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        body = "<" + *it + ">" + body + "</" + *it + ">";
    if (!css.empty())
        body = "<span style=\"" + css + "\">" + body + "</span>";
    return body;
}

std::string HTMLDocumentWriter::write(Range range) {
    bool strict = excluded("FONT");
    if (m_xhtml) {
        m_out += std::string("<?xml version=\"1.0\" encoding=\"") + charsetName(m_encoding) + "\"?>\n";
        m_out += strict ? "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                        : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n";
        m_out += "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n";
    } else {
        m_out +=
            strict ? "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
                   : "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                     "\"http://www.w3.org/TR/html4/loose.dtd\">\n";
        m_out += "<html>\n";
    }
    line(1, "<head>");
    line(2, std::string("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") + charsetName(m_encoding) +
                (m_xhtml ? "\" />" : "\">"));
    if (!m_document.title.empty())
        line(2, "<title>" + escape(utf8ToUtf16(m_document.title), false) + "</title>");
    line(1, "</head>");
    line(1, "<body>");
    const std::u16string& text = m_text.utf16();
    // The runs of a range as HTML; neighbouring runs of one link share one anchor.
    auto content = [&](size_t position, size_t end) {
        std::string out;
        if (end <= position)
            return out;
        std::vector<std::pair<TextAttributes, Range>> runs;
        m_text.enumerateAttributes({position, end - position},
                                   [&](const TextAttributes& a, Range r, bool&) { runs.emplace_back(a, r); });
        for (size_t i = 0; i < runs.size(); ++i) {
            TextAttributes a = runs[i].first;
            std::string piece =
                run(TextAttributes{a.font, a.foregroundColor, a.backgroundColor, a.underlineStyle,
                                   a.strikethroughStyle, a.baselineOffset, a.superscript, std::nullopt, a.attachment,
                                   std::nullopt, std::nullopt},
                    std::u16string_view(text).substr(runs[i].second.location, runs[i].second.length));
            if (a.link && !excluded("A")) {
                bool opens = i == 0 || runs[i - 1].first.link != a.link;
                bool closes = i + 1 == runs.size() || runs[i + 1].first.link != a.link;
                if (opens)
                    piece = "<a href=\"" + escape(utf8ToUtf16(a.link->target), true) + "\">" + piece;
                if (closes)
                    piece += "</a>";
            }
            out += piece;
        }
        return out;
    };
    bool inTable = false;
    size_t position = range.location;
    while (position < range.end()) {
        size_t newline = text.find(u'\n', position);
        size_t end = newline == std::u16string::npos || newline >= range.end() ? range.end() : newline;
        std::u16string_view paragraph = std::u16string_view(text).substr(position, end - position);
        // A table row: a row of cells, each ended by a tab.
        const auto& rowStyle = m_text.attributesAtIndex(position).paragraphStyle;
        const bool row = rowStyle && !rowStyle->textBlocks.empty() && !excluded("TABLE");
        if (row != inTable)
            line(2, row ? "<table style=\"border-collapse: collapse\">" : "</table>");
        inTable = row;
        if (row) {
            std::string cells;
            size_t cell = position;
            for (size_t i = position; i <= end; ++i) {
                if (i < end && text[i] != u'\t')
                    continue;
                if (i < end || cell < end)
                    cells += "<td style=\"border: 1px solid #999999\">" + content(cell, i) + "</td>";
                cell = i + 1;
            }
            line(3, "<tr>" + cells + "</tr>");
            position = end + 1;
            continue;
        }
        bool preserve = paragraph.find(u'\t') != std::u16string_view::npos ||
                        paragraph.find(u"  ") != std::u16string_view::npos ||
                        (!paragraph.empty() && (paragraph.front() == u' ' || paragraph.back() == u' ')) ||
                        paragraph.find(u"\u2028 ") != std::u16string_view::npos ||
                        paragraph.find(u" \u2028") != std::u16string_view::npos;
        const TextAttributes& first = m_text.attributesAtIndex(position);
        std::string open = "<p";
        if (first.paragraphStyle)
            open += " style=\"" + paragraphStyle(*first.paragraphStyle, preserve) + "\"";
        else if (preserve)
            open += " style=\"white-space: pre-wrap\"";
        open += ">";
        std::string body = content(position, end);
        if (paragraph.empty() || paragraph.back() == lineSeparator)
            body += m_xhtml ? "<br />" : "<br>";
        line(2, open + body + "</p>");
        position = end + 1;
    }
    if (inTable)
        line(2, "</table>");
    line(1, "</body>");
    m_out += "</html>\n";
    return m_out;
}

} // namespace

std::optional<Data> HTMLWriter::write(const AttributedString& text, Range range,
                                      const DocumentAttributes& documentAttributes, Error* error) {
    HTMLDocumentWriter writer(text, documentAttributes);
    std::string html = writer.write(range);
    StringEncoding encoding = documentAttributes.characterEncoding.value_or(StringEncoding::UTF8);
    if (encoding == StringEncoding::UTF8)
        return Data(html);
    // Everything beyond ASCII is written as character references, so only UTF-16 needs converting.
    const char* name = iconvNameOfEncoding(encoding);
    auto converted = encodeText(html, name ? name : "");
    if (!converted) {
        setError(error, Error("PlatformTextErrorDomain", 3, "The document could not be saved.",
                              "The HTML cannot be written in the chosen encoding."));
        return std::nullopt;
    }
    return Data(*converted);
}

} // namespace platform
