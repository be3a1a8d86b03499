#include "platform/text/HTMLReader.h"

#include "platform/text/StringEncoding.h"
#include "platform/text/TextUtilities.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace platform {

namespace {

constexpr size_t htmlMaximumDepth = 512;

void ignoreMessage(void*, const char*, ...) {}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool hasAttribute(xmlNodePtr node, const char* name) {
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

std::optional<Color> parseColor(std::string value) {
    value = lower(trimmedWhitespace(value));
    static const std::map<std::string, uint32_t> named{
        {"black", 0x000000},  {"white", 0xffffff},   {"red", 0xff0000},   {"green", 0x008000},  {"blue", 0x0000ff},
        {"yellow", 0xffff00}, {"gray", 0x808080},    {"grey", 0x808080},  {"silver", 0xc0c0c0}, {"maroon", 0x800000},
        {"purple", 0x800080}, {"fuchsia", 0xff00ff}, {"lime", 0x00ff00},  {"olive", 0x808000},  {"navy", 0x000080},
        {"teal", 0x008080},   {"aqua", 0x00ffff},    {"orange", 0xffa500}};
    uint32_t rgb = 0;
    if (auto it = named.find(value); it != named.end()) {
        rgb = it->second;
    } else if (!value.empty() && value[0] == '#') {
        std::string hex = value.substr(1);
        if (hex.size() == 3)
            hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
        if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
            return std::nullopt;
        rgb = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    } else if (value.rfind("rgb", 0) == 0) {
        size_t open = value.find('(');
        if (open == std::string::npos)
            return std::nullopt;
        double c[4] = {0, 0, 0, 1};
        int n = std::sscanf(value.c_str() + open + 1, "%lf ,%lf ,%lf ,%lf", &c[0], &c[1], &c[2], &c[3]);
        if (n < 3)
            return std::nullopt;
        return Color::rgb(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, c[3]);
    } else {
        return std::nullopt;
    }
    return Color::rgb((rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// A CSS length in points (px taken as points); em relative to the given font size.
std::optional<double> parseLength(const std::string& text, double fontSize) {
    std::string value = lower(trimmedWhitespace(text));
    char* end = nullptr;
    double number = std::strtod(value.c_str(), &end);
    if (end == value.c_str())
        return std::nullopt;
    std::string unit = trimmedWhitespace(end);
    if (unit.empty() || unit == "pt" || unit == "px")
        return number;
    if (unit == "em")
        return number * fontSize;
    if (unit == "in")
        return number * 72;
    if (unit == "cm")
        return number * 72 / 2.54;
    if (unit == "mm")
        return number * 72 / 25.4;
    if (unit == "%")
        return number * fontSize / 100;
    return std::nullopt;
}

std::optional<Data> decodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+' || c == '-')
            v = 62;
        else if (c == '/' || c == '_')
            v = 63;
        else if (c == '=' || std::isspace(static_cast<unsigned char>(c)))
            continue;
        else
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    }
    return Data(std::move(out));
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The formatting in effect inside an element.
struct HTMLStyle {
    std::optional<std::string> family;
    std::optional<double> size;
    bool bold = false;
    bool italic = false;
    TextAttributes attributes; // everything but the font and the paragraph style
    bool preserveSpaces = false;
    std::vector<TextList> lists;
};

struct ParagraphCSS {
    ParagraphStyle style;
    bool present = false;
};

class HTMLDocumentReader {
public:
    MutableAttributedString& result() { return m_out; }
    DocumentAttributes& documentAttributes() { return m_document; }
    void readDocument(xmlDocPtr document);

private:
    void walk(xmlNodePtr node, const HTMLStyle& style, size_t depth);
    void element(xmlNodePtr node, const HTMLStyle& parent, size_t depth);
    void text(std::string_view utf8, const HTMLStyle& style);
    void emit(std::u16string_view text, const HTMLStyle& style);
    void endLine(const HTMLStyle& style);
    TextAttributes attributesOf(const HTMLStyle& style) const;
    void applyCSS(const std::string& css, HTMLStyle& style, ParagraphCSS* paragraph);
    void image(xmlNodePtr node, const HTMLStyle& style);
    bool atLineStart() const {
        return m_out.empty() || m_out.utf16().back() == u'\n' || m_out.utf16().back() == lineSeparator;
    }

    MutableAttributedString m_out;
    DocumentAttributes m_document;
    bool m_pendingSpace = false;
    HTMLStyle m_pendingSpaceStyle;
    int m_pictureCount = 0;
    std::optional<int64_t> m_decorationStyle; // text-decoration-style of the element being read
    bool m_blockHasContent = false;           // the block being read ended in a line break
    std::map<xmlNodePtr, int64_t> m_listItemCounts;
};

void HTMLDocumentReader::readDocument(xmlDocPtr document) {
    xmlNodePtr root = xmlDocGetRootElement(document);
    if (root)
        walk(root, HTMLStyle{}, 0);
    m_document.documentType = DocumentType::HTML;
}

TextAttributes HTMLDocumentReader::attributesOf(const HTMLStyle& style) const {
    TextAttributes a = style.attributes;
    if (style.family || style.size || style.bold || style.italic) {
        FontDescriptor font;
        font.family = style.family.value_or(FontDescriptor::defaultFamily);
        font.size = style.size.value_or(FontDescriptor::defaultSize);
        font.bold = style.bold;
        font.italic = style.italic;
        a.font = font;
    }
    return a;
}

void HTMLDocumentReader::emit(std::u16string_view text, const HTMLStyle& style) {
    if (text.empty())
        return;
    if (m_pendingSpace) {
        m_pendingSpace = false;
        if (!atLineStart())
            m_out.appendString(std::u16string_view(u" "), attributesOf(m_pendingSpaceStyle));
    }
    m_out.appendString(text, attributesOf(style));
}

void HTMLDocumentReader::endLine(const HTMLStyle& style) {
    m_pendingSpace = false;
    if (!m_out.empty() && m_out.utf16().back() != u'\n')
        m_out.appendString(std::u16string_view(u"\n"), attributesOf(style));
}

void HTMLDocumentReader::text(std::string_view utf8, const HTMLStyle& style) {
    std::u16string text = utf8ToUtf16(utf8);
    if (style.preserveSpaces) {
        std::u16string piece;
        for (char16_t c : text)
            if (c != u'\r')
                piece += c;
        emit(piece, style);
        return;
    }
    std::u16string word;
    for (char16_t c : text) {
        bool space = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
        if (!space) {
            word += c;
            continue;
        }
        if (!word.empty()) {
            emit(word, style);
            word.clear();
        }
        m_pendingSpace = true;
        m_pendingSpaceStyle = style;
    }
    emit(word, style);
}

void HTMLDocumentReader::applyCSS(const std::string& css, HTMLStyle& style, ParagraphCSS* paragraph) {
    size_t start = 0;
    while (start < css.size()) {
        size_t end = css.find(';', start);
        if (end == std::string::npos)
            end = css.size();
        std::string declaration = css.substr(start, end - start);
        start = end + 1;
        size_t colon = declaration.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = lower(trimmedWhitespace(declaration.substr(0, colon)));
        std::string value = trimmedWhitespace(declaration.substr(colon + 1));
        std::string lowered = lower(value);
        double fontSize = style.size.value_or(FontDescriptor::defaultSize);
        if (name == "font-family") {
            std::string family = trimmedWhitespace(value.substr(0, value.find(',')));
            if (family.size() >= 2 && (family.front() == '\'' || family.front() == '"'))
                family = family.substr(1, family.size() - 2);
            if (!family.empty())
                style.family = family;
        } else if (name == "font-size") {
            if (auto size = parseLength(value, fontSize); size && *size > 0)
                style.size = *size;
        } else if (name == "font-weight") {
            style.bold = lowered == "bold" || lowered == "bolder" || std::atoi(lowered.c_str()) >= 600;
        } else if (name == "font-style") {
            style.italic = lowered == "italic" || lowered == "oblique";
        } else if (name == "color") {
            if (auto color = parseColor(value))
                style.attributes.foregroundColor = color;
        } else if (name == "background-color" || name == "background") {
            if (auto color = parseColor(value))
                style.attributes.backgroundColor = color;
        } else if (name == "text-decoration" || name == "text-decoration-line") {
            if (lowered.find("none") != std::string::npos) {
                style.attributes.underlineStyle.reset();
                style.attributes.strikethroughStyle.reset();
            }
            if (lowered.find("underline") != std::string::npos)
                style.attributes.underlineStyle = UnderlineStyle::Single;
            if (lowered.find("line-through") != std::string::npos)
                style.attributes.strikethroughStyle = UnderlineStyle::Single;
        } else if (name == "text-decoration-style") {
            m_decorationStyle = lowered == "double"   ? UnderlineStyle::Double
                                : lowered == "dotted" ? UnderlineStyle::Single | UnderlineStyle::PatternDot
                                : lowered == "dashed" ? UnderlineStyle::Single | UnderlineStyle::PatternDash
                                                      : UnderlineStyle::Single;
        } else if (name == "vertical-align") {
            if (lowered == "super")
                style.attributes.superscript = 1;
            else if (lowered == "sub")
                style.attributes.superscript = -1;
            else if (lowered == "baseline") {
                style.attributes.superscript.reset();
                style.attributes.baselineOffset.reset();
            } else if (auto offset = parseLength(value, fontSize))
                style.attributes.baselineOffset = *offset;
        } else if (name == "white-space") {
            style.preserveSpaces = lowered.rfind("pre", 0) == 0 || lowered == "break-spaces";
        } else if (paragraph) {
            ParagraphStyle& p = paragraph->style;
            auto length = parseLength(value, fontSize);
            if (name == "text-align") {
                paragraph->present = true;
                p.alignment = lowered == "left"      ? TextAlignment::Left
                              : lowered == "right"   ? TextAlignment::Right
                              : lowered == "center"  ? TextAlignment::Center
                              : lowered == "justify" ? TextAlignment::Justified
                                                     : TextAlignment::Natural;
            } else if (name == "margin-left" && length) {
                paragraph->present = true;
                double first = p.firstLineHeadIndent - p.headIndent;
                p.headIndent = *length;
                p.firstLineHeadIndent = p.headIndent + first;
            } else if (name == "text-indent" && length) {
                paragraph->present = true;
                p.firstLineHeadIndent = p.headIndent + *length;
            } else if (name == "margin-right" && length) {
                paragraph->present = true;
                p.tailIndent = -*length;
            } else if (name == "margin-top" && length) {
                paragraph->present = true;
                p.paragraphSpacingBefore = *length;
            } else if (name == "margin-bottom" && length) {
                paragraph->present = true;
                p.paragraphSpacing = *length;
            } else if (name == "line-height") {
                char* end = nullptr;
                double number = std::strtod(lowered.c_str(), &end);
                if (end != lowered.c_str() && trimmedWhitespace(end).empty() && number > 0) {
                    paragraph->present = true;
                    p.lineHeightMultiple = number;
                } else if (length && *length > 0) {
                    paragraph->present = true;
                    p.minimumLineHeight = p.maximumLineHeight = *length;
                }
            }
        }
    }
}

void HTMLDocumentReader::image(xmlNodePtr node, const HTMLStyle& style) {
    std::string source = trimmedWhitespace(attribute(node, "src"));
    auto attachment = std::make_shared<TextAttachment>();
    std::string alt = attribute(node, "alt");
    if (source.rfind("data:", 0) == 0) {
        size_t comma = source.find(',');
        if (comma == std::string::npos)
            return;
        std::string header = source.substr(5, comma - 5);
        std::string payload = source.substr(comma + 1);
        std::optional<Data> contents;
        if (header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0) {
            contents = decodeBase64(payload);
            header.resize(header.size() - 7);
        } else {
            contents = Data(percentDecoded(payload));
        }
        if (!contents)
            return;
        *attachment = TextAttachment::withContents("", *contents);
        if (!header.empty())
            attachment->type = lower(header.substr(0, header.find(';')));
        attachment->fileName =
            !alt.empty() ? alt : "Picture" + std::to_string(m_pictureCount + 1) + "." + attachment->fileExtension();
    } else {
        // Nothing outside the document is loaded; the picture keeps its address as its name.
        attachment->fileName = source;
    }
    ++m_pictureCount;
    auto width = parseLength(attribute(node, "width"), 12);
    auto height = parseLength(attribute(node, "height"), 12);
    if (width && height && *width > 0 && *height > 0) {
        attachment->width = *width;
        attachment->height = *height;
    }
    HTMLStyle withAttachment = style;
    withAttachment.attributes.attachment = std::move(attachment);
    emit(std::u16string(1, objectReplacementCharacter), withAttachment);
}

bool isBlock(const std::string& name) {
    static const char* blocks[] = {
        "p",       "div",        "h1",      "h2",       "h3",    "h4",    "h5",   "h6", "li",      "ul",
        "ol",      "blockquote", "pre",     "table",    "tr",    "dl",    "dt",   "dd", "address", "center",
        "section", "article",    "header",  "footer",   "nav",   "aside", "form", "hr", "figure",  "figcaption",
        "main",    "body",       "caption", "fieldset", "thead", "tbody", "tfoot"};
    return std::find_if(std::begin(blocks), std::end(blocks), [&](const char* b) { return name == b; }) !=
           std::end(blocks);
}

// The element's last child that is not blank text.
xmlNodePtr lastSignificantChild(xmlNodePtr node) {
    for (xmlNodePtr child = node->last; child; child = child->prev) {
        if (child->type == XML_ELEMENT_NODE)
            return child;
        if (child->type == XML_TEXT_NODE && child->content &&
            !trimmedWhitespace(reinterpret_cast<const char*>(child->content)).empty())
            return child;
    }
    return nullptr;
}

void HTMLDocumentReader::element(xmlNodePtr node, const HTMLStyle& parent, size_t depth) {
    std::string name = lower(reinterpret_cast<const char*>(node->name));
    if (name == "head") {
        for (xmlNodePtr child = node->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && lower(reinterpret_cast<const char*>(child->name)) == "title") {
                xmlChar* content = xmlNodeGetContent(child);
                if (content) {
                    m_document.title = trimmedWhitespace(reinterpret_cast<const char*>(content));
                    xmlFree(content);
                }
            }
        return;
    }
    if (name == "script" || name == "style" || name == "title" || name == "noscript" || name == "template")
        return;
    HTMLStyle style = parent;
    ParagraphCSS paragraph;
    bool block = isBlock(name);
    if (name == "b" || name == "strong")
        style.bold = true;
    else if (name == "i" || name == "em" || name == "cite" || name == "var")
        style.italic = true;
    else if (name == "u" || name == "ins")
        style.attributes.underlineStyle = UnderlineStyle::Single;
    else if (name == "s" || name == "strike" || name == "del")
        style.attributes.strikethroughStyle = UnderlineStyle::Single;
    else if (name == "sup")
        style.attributes.superscript = 1;
    else if (name == "sub")
        style.attributes.superscript = -1;
    else if (name == "pre" || name == "code" || name == "tt") {
        style.family = "Courier";
        style.preserveSpaces = name == "pre" || style.preserveSpaces;
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        static const double sizes[] = {24, 18, 14, 12, 10, 8};
        style.bold = true;
        style.size = sizes[name[1] - '1'];
    } else if (name == "a" && hasAttribute(node, "href")) {
        style.attributes.link = TextLink{trimmedWhitespace(attribute(node, "href")), true};
    } else if (name == "font") {
        if (hasAttribute(node, "face"))
            style.family =
                trimmedWhitespace(attribute(node, "face").substr(0, attribute(node, "face").find(',')));
        if (auto color = parseColor(attribute(node, "color")))
            style.attributes.foregroundColor = color;
        std::string size = trimmedWhitespace(attribute(node, "size"));
        if (!size.empty()) {
            static const double sizes[] = {8, 10, 12, 14, 18, 24, 36};
            int n = std::atoi(size.c_str());
            if (size[0] == '+' || size[0] == '-')
                n += 3;
            style.size = sizes[std::clamp(n, 1, 7) - 1];
        }
    } else if (name == "ul" || name == "ol") {
        static const char* bullets[] = {"{disc}", "{circle}", "{square}"};
        std::string marker = name == "ol" ? "{decimal}" : bullets[std::min<size_t>(style.lists.size(), 2)];
        int64_t start = name == "ol" && hasAttribute(node, "start") ? std::atoi(attribute(node, "start").c_str()) : 1;
        style.lists.push_back({marker, 0, start});
    }
    if (hasAttribute(node, "align") && block) {
        std::string align = lower(attribute(node, "align"));
        paragraph.present = true;
        paragraph.style.alignment = align == "center"    ? TextAlignment::Center
                                    : align == "right"   ? TextAlignment::Right
                                    : align == "justify" ? TextAlignment::Justified
                                                         : TextAlignment::Left;
    }
    if (name == "center") {
        paragraph.present = true;
        paragraph.style.alignment = TextAlignment::Center;
    }
    m_decorationStyle.reset();
    if (hasAttribute(node, "style"))
        applyCSS(attribute(node, "style"), style, block ? &paragraph : nullptr);
    if (m_decorationStyle && style.attributes.underlineStyle)
        style.attributes.underlineStyle = *m_decorationStyle;
    m_decorationStyle.reset();

    if (name == "br") {
        m_pendingSpace = false;
        xmlNodePtr container = node->parent;
        bool trailing = container && lastSignificantChild(container) == node &&
                        isBlock(lower(reinterpret_cast<const char*>(container->name)));
        if (trailing)
            m_blockHasContent = true;
        else
            emit(std::u16string(1, lineSeparator), style);
        return;
    }
    if (name == "img") {
        image(node, style);
        return;
    }
    if (name == "hr") {
        endLine(style);
        return;
    }

    size_t start = m_out.length();
    if (block) {
        endLine(style);
        start = m_out.length();
        m_blockHasContent = false;
    }
    if (name == "li" && !style.lists.empty()) {
        TextList& list = style.lists.back();
        paragraph.present = true;
        HTMLStyle markerStyle = style;
        markerStyle.preserveSpaces = true;
        std::string marker = list.markerForItemNumber(list.startingItemNumber + m_listItemCounts[node->parent]++);
        emit(utf8ToUtf16("\t" + marker + "\t"), markerStyle);
    }
    if (depth < htmlMaximumDepth)
        walk(node->children, style, depth + 1);
    if (name == "td" || name == "th") {
        m_pendingSpace = false;
        emit(u"\t", style);
    }
    if (block) {
        if (m_out.length() == start && !m_blockHasContent && name != "p" && name != "li")
            return;
        bool emptyBlock = m_out.length() == start;
        if (emptyBlock)
            m_out.appendString(std::u16string_view(u"\n"), attributesOf(style));
        else
            endLine(style);
        m_blockHasContent = false;
        if (paragraph.present || !style.lists.empty()) {
            ParagraphStyle paragraphStyle = paragraph.style;
            paragraphStyle.textLists = style.lists;
            Range range{start, m_out.length() - start};
            // Inner blocks keep the paragraph styles they set.
            std::vector<Range> unstyled;
            m_out.enumerateAttribute(Attribute::ParagraphStyle, range,
                                     [&](const AttributeValue& value, Range r, bool&) {
                                         if (std::holds_alternative<std::monostate>(value))
                                             unstyled.push_back(r);
                                     });
            for (Range r : unstyled)
                m_out.addAttribute(Attribute::ParagraphStyle, paragraphStyle, r);
        }
    }
}

void HTMLDocumentReader::walk(xmlNodePtr node, const HTMLStyle& style, size_t depth) {
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            element(node, style, depth);
        else if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content)
            text(reinterpret_cast<const char*>(node->content), style);
    }
}

} // namespace

std::optional<MutableAttributedString> HTMLReader::read(const Data& data, const DocumentReadingOptions& options,
                                                        DocumentAttributes* documentAttributes, Error* error) {
    std::string_view bytes = data.view();
    const char* encoding = nullptr;
    if (options.characterEncoding) {
        encoding = iconvNameOfEncoding(*options.characterEncoding);
    } else {
        std::string head = lower(std::string(bytes.substr(0, 2048)));
        if (head.find("charset") == std::string::npos && head.find("encoding=") == std::string::npos)
            encoding = decodeText(bytes, "UTF-8") ? "UTF-8" : "windows-1252";
    }
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        setError(error,
                 Error("PlatformTextErrorDomain", 2, "The document could not be read.", "The HTML is too large."));
        return std::nullopt;
    }
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        if (documentAttributes) {
            *documentAttributes = DocumentAttributes();
            documentAttributes->documentType = DocumentType::HTML;
        }
        return MutableAttributedString();
    }
    int parseOptions = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
    // Input errors are recovered from; keep libxml2 from printing them (its handlers are per thread).
    xmlGenericErrorFunc savedHandler = xmlGenericError;
    void* savedContext = xmlGenericErrorContext;
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, parseOptions), xmlFreeDoc);
    xmlSetGenericErrorFunc(savedContext, savedHandler);
    if (!document) {
        setError(error, Error("PlatformTextErrorDomain", 2, "The document could not be read.",
                              "The HTML could not be parsed."));
        return std::nullopt;
    }
    HTMLDocumentReader reader;
    reader.readDocument(document.get());
    if (documentAttributes)
        *documentAttributes = reader.documentAttributes();
    return std::move(reader.result());
}

} // namespace platform
