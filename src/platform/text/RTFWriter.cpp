/*
 * Turns a range of an attributed string into RTF bytes, together with the attachment files that
 * the bytes refer to by name. A first pass over the range gathers the fonts, colours and list
 * stacks, the header writes them as tables, and the body then goes paragraph by paragraph and run
 * by run, naming table entries by index. The order is fixed: an index lookup fails for anything
 * the first pass did not gather. Output and tables build up in one object that serves a single
 * call. Text from the document passes through one escaping function, which keeps it plain ASCII.
 */
#include "platform/text/RTFWriter.h"

#include "platform/text/StringEncoding.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace platform {

namespace {

// RTF control words take whole numbers, so the value is rounded to the nearest one, halves away
// from zero: 2.5 gives 3 and -2.5 gives -3.
std::string number(double value) {
    return std::to_string(static_cast<long long>(std::lround(value)));
}

// A twip is a twentieth of a point: 36 points give 720.
std::string twips(double points) {
    return number(points * 20);
}

// Two digits per byte, with a line break after every 64 bytes to keep lines short; the reserve
// leaves room for those breaks.
std::string hexOf(const Data& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.length() * 2 + data.length() / 64);
    for (size_t i = 0; i < data.length(); ++i) {
        if (i > 0 && i % 64 == 0)
            out += '\n';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0xF];
    }
    return out;
}

// Null means RTF has no keyword here for the type, and writeAttachment then leaves the picture
// out.
const char* blipOfType(const std::string& type) {
    if (type == "image/png")
        return "\\pngblip";
    if (type == "image/jpeg")
        return "\\jpegblip";
    if (type == "image/x-emf")
        return "\\emfblip";
    if (type == "image/x-wmf")
        return "\\wmetafile8";
    if (type == "image/x-pict")
        return "\\macpict";
    if (type == "image/x-dib")
        return "\\dibitmap0";
    return nullptr;
}

// Searches for the placeholder anywhere in the marker, so "({decimal})" gives 0 as well. The alpha
// and latin names are synonyms. A marker without a number placeholder gets 23, the RTF code for a
// bullet.
int numberFormatOfMarker(const std::string& marker) {
    if (marker.find("{decimal}") != std::string::npos)
        return 0;
    if (marker.find("{upper-roman}") != std::string::npos)
        return 1;
    if (marker.find("{lower-roman}") != std::string::npos)
        return 2;
    if (marker.find("{upper-alpha}") != std::string::npos || marker.find("{upper-latin}") != std::string::npos)
        return 3;
    if (marker.find("{lower-alpha}") != std::string::npos || marker.find("{lower-latin}") != std::string::npos)
        return 4;
    return 23;
}

std::string underlineWord(int64_t style) {
    int64_t line = style & 0xFF;
    int64_t pattern = style & 0x0700;
    if (style & UnderlineStyle::ByWord)
        return "\\ulw";
    if (line == UnderlineStyle::Double)
        return "\\uldb";
    static const char* single[] = {"\\ul", "\\uld", "\\uldash", "\\uldashd", "\\uldashdd"};
    static const char* thick[] = {"\\ulth", "\\ulthd", "\\ulthdash", "\\ulthdashd", "\\ulthdashdd"};
    size_t p = static_cast<size_t>(pattern >> 8);
    // Three bits can hold up to 7 but the tables have five entries, so higher values fall back to
    // a solid line.
    if (p > 4)
        p = 0;
    return line == UnderlineStyle::Thick ? thick[p] : single[p];
}

// Holds the state of one write call. The font, colour and list tables must be complete before the
// header is written and must not change after it, since the body refers to their positions.
class Writer {
public:
    Writer(const AttributedString& text, Range range, bool forRTFD) : m_text(text), m_range(range), m_rtfd(forRTFD) {}

    RTFWriter::Output write(const DocumentAttributes& document);

private:
    void collectTables();
    // Throws when the font was not gathered by collectTables; colorIndex behaves the same way for
    // colours.
    int fontIndex(const FontDescriptor& font) const { return m_fonts.at(fontName(font)); }
    static std::string fontName(const FontDescriptor& font);
    int colorIndex(const Color& color) const { return m_colors.at(colorKey(color)); }
    static uint32_t colorKey(const Color& color);
    void writeHeader(const DocumentAttributes& document);
    void writeParagraphStyle(const ParagraphStyle& style);
    void writeRowDefinition(const TextTableBlock& row, int64_t cells);
    std::string characterFormatting(const TextAttributes& a) const;
    void writeAttachment(const AttachmentRef& attachment);
    std::string uniqueFileName(const AttachmentRef& attachment);

    // A reference, so the text has to outlive the writer.
    const AttributedString& m_text;
    Range m_range;
    bool m_rtfd;
    std::string m_out;
    // Maps a font name to its number in the font table; m_fontOrder lists the names in that same
    // order, so the two must grow together.
    std::map<std::string, int> m_fonts;
    std::vector<std::string> m_fontOrder;
    // Numbers start at 1 because entry 0 of the RTF colour table is the default colour. The colour
    // with number n is therefore at n - 1 in m_colorOrder.
    std::map<uint32_t, int> m_colors;
    std::vector<uint32_t> m_colorOrder;
    // Distinct list stacks, outermost list first; the stack at position k is written with the id k
    // + 1.
    std::vector<std::vector<TextList>> m_lists;
    // File names with their attachments in order of first use, returned to the caller beside the
    // RTF.
    std::vector<std::pair<std::string, AttachmentRef>> m_files;
    std::set<std::string> m_usedNames;
};

// The result is both the lookup key and the name written to the font table: family "Times" with
// face "Bold Italic" gives "Times-BoldItalic". The bold and italic flags are not part of it, as
// characterFormatting writes them as separate words.
std::string Writer::fontName(const FontDescriptor& font) {
    std::string name = font.family.empty() ? FontDescriptor::defaultFamily : font.family;
    if (!font.face.empty()) {
        std::string face;
        for (char c : font.face)
            if (c != ' ')
                face += c;
        name += "-" + face;
    }
    return name;
}

// Packs the colour as 0xRRGGBB after rounding each channel to eight bits, so colours that round
// alike share one table entry. A component of 0.5 becomes 128. Components are expected within 0 to
// 1, so that each fits its eight bits.
uint32_t Writer::colorKey(const Color& color) {
    Color rgb = color.toRGB();
    auto channel = [](double v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    return (channel(rgb.redComponent()) << 16) | (channel(rgb.greenComponent()) << 8) | channel(rgb.blueComponent());
}

void Writer::collectTables() {
    m_text.enumerateAttributes(m_range, [&](const TextAttributes& a, Range, bool&) {
        if (a.font) {
            std::string name = fontName(*a.font);
            // emplace leaves a known name alone and reports false, so the order list grows only
            // with new names and the size taken beforehand is the new entry's index.
            if (m_fonts.emplace(name, static_cast<int>(m_fontOrder.size())).second)
                m_fontOrder.push_back(name);
        }
        for (const std::optional<Color>* color : {&a.foregroundColor, &a.backgroundColor}) {
            if (*color && m_colors.emplace(colorKey(**color), static_cast<int>(m_colorOrder.size()) + 1).second)
                m_colorOrder.push_back(colorKey(**color));
        }
        if (a.paragraphStyle && !a.paragraphStyle->textLists.empty()) {
            bool known = false;
            // Stacks are compared as a whole: the same outer list with and without a nested one
            // makes two entries.
            for (auto& list : m_lists)
                known = known || list == a.paragraphStyle->textLists;
            if (!known)
                m_lists.push_back(a.paragraphStyle->textLists);
        }
    });
}

void Writer::writeHeader(const DocumentAttributes& document) {
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n{\\fonttbl";
    for (size_t i = 0; i < m_fontOrder.size(); ++i)
        m_out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 " +
                 RTFWriter::escapedText(utf8ToUtf16(m_fontOrder[i])) + ";}";
    // The semicolon straight after \colortbl is the empty entry 0, the default colour, which is
    // why gathered colours count from 1.
    m_out += "}\n{\\colortbl;";
    // Unpacks the key made by colorKey: 0xFF8000 gives \red255\green128\blue0.
    for (uint32_t key : m_colorOrder)
        m_out += "\\red" + std::to_string(key >> 16) + "\\green" + std::to_string((key >> 8) & 0xFF) + "\\blue" +
                 std::to_string(key & 0xFF) + ";";
    m_out += "}\n";
    if (!m_lists.empty()) {
        m_out += "{\\*\\listtable";
        for (size_t k = 0; k < m_lists.size(); ++k) {
            m_out += "{\\list\\listtemplateid" + std::to_string(k + 1) + "\\listhybrid";
            for (size_t level = 0; level < m_lists[k].size(); ++level) {
                const TextList& list = m_lists[k][level];
                std::string format = std::to_string(numberFormatOfMarker(list.markerFormat));
                // Each level is indented by another 720 twips, half an inch, with the first line
                // hanging back 360: the second level gets \li1440 and \fi-360. The marker format
                // is also kept as text in \levelmarker, since the number code alone cannot carry
                // the characters around the placeholder.
                m_out += "{\\listlevel\\levelnfc" + format + "\\levelnfcn" + format +
                         "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + std::to_string(list.startingItemNumber) +
                         "\\levelspace360\\levelindent0{\\*\\levelmarker " +
                         RTFWriter::escapedText(utf8ToUtf16(list.markerFormat)) +
                         "}{\\leveltext\\'01\\'00;}{\\levelnumbers;}\\fi-360\\li" + std::to_string(720 * (level + 1)) +
                         "\\lin" + std::to_string(720 * (level + 1)) + " }";
            }
            m_out += "{\\listname ;}\\listid" + std::to_string(k + 1) + "}";
        }
        // Paragraphs refer to a list through an override, not directly, so each list gets one,
        // with \ls equal to its \listid.
        m_out += "}\n{\\*\\listoverridetable";
        for (size_t k = 0; k < m_lists.size(); ++k)
            m_out += "{\\listoverride\\listid" + std::to_string(k + 1) + "\\listoverridecount0\\ls" +
                     std::to_string(k + 1) + "}";
        m_out += "}\n";
    }
    std::string info;
    // Empty properties are left out, and with none set the whole \info group is too.
    auto infoItem = [&](const char* word, const std::string& value) {
        if (!value.empty())
            info += std::string("{") + word + " " + RTFWriter::escapedText(utf8ToUtf16(value)) + "}";
    };
    infoItem("\\title", document.title);
    infoItem("\\author", document.author);
    infoItem("\\subject", document.subject);
    infoItem("\\keywords", document.keywords);
    infoItem("\\doccomm", document.comment);
    infoItem("\\*\\company", document.company);
    if (!info.empty())
        m_out += "{\\info" + info + "}\n";
    // A missing value writes no word, which leaves the reader's own default in force.
    auto length = [&](const char* word, const std::optional<double>& value) {
        if (value)
            m_out += std::string(word) + twips(*value);
    };
    length("\\paperw", document.paperWidth);
    length("\\paperh", document.paperHeight);
    length("\\margl", document.leftMargin);
    length("\\margr", document.rightMargin);
    length("\\margt", document.topMargin);
    length("\\margb", document.bottomMargin);
    length("\\deftab", document.defaultTabInterval);
    m_out += "\n";
}

void Writer::writeParagraphStyle(const ParagraphStyle& style) {
    // Indexed by the enum's value, so the entries must stay in the order of TextAlignment, and a
    // new alignment needs an entry here. The last one writes nothing and leaves the alignment to
    // the reader.
    static const char* alignments[] = {"\\ql", "\\qr", "\\qc", "\\qj", ""};
    m_out += alignments[static_cast<int>(style.alignment)];
    m_out += "\\pardirnatural";
    // The alignment word applies to the \tx that follows it, so it has to come first; other
    // alignments get a plain left tab.
    for (const TextTab& tab : style.tabStops) {
        if (tab.alignment == TextAlignment::Right)
            m_out += "\\tqr";
        else if (tab.alignment == TextAlignment::Center)
            m_out += "\\tqc";
        m_out += "\\tx" + twips(tab.location);
    }
    if (style.headIndent != 0)
        m_out += "\\li" + twips(style.headIndent);
    // \fi is relative to \li: a head indent of 36 points and a first line at 18 give
    // \li720\fi-360.
    if (style.firstLineHeadIndent != style.headIndent)
        m_out += "\\fi" + twips(style.firstLineHeadIndent - style.headIndent);
    // Only a negative tail indent, measured back from the right margin, becomes \ri, with the sign
    // turned.
    if (style.tailIndent < 0)
        m_out += "\\ri" + twips(-style.tailIndent);
    // With \slmult1 the value counts in 240ths of a line, so a multiple of 1.5 gives \sl360.
    if (style.lineHeightMultiple > 0)
        m_out += "\\sl" + number(style.lineHeightMultiple * 240) + "\\slmult1";
    if (style.lineSpacing != 0)
        m_out += "\\slleading" + twips(style.lineSpacing);
    if (style.minimumLineHeight != 0)
        m_out += "\\slminimum" + twips(style.minimumLineHeight);
    if (style.maximumLineHeight != 0)
        m_out += "\\slmaximum" + twips(style.maximumLineHeight);
    if (style.paragraphSpacing != 0)
        m_out += "\\sa" + twips(style.paragraphSpacing);
    if (style.paragraphSpacingBefore != 0)
        m_out += "\\sb" + twips(style.paragraphSpacingBefore);
    if (!style.textLists.empty()) {
        // Finds the stack that collectTables stored, by the same comparison. The level counts from
        // zero, so a paragraph inside two lists gets \ilvl1.
        for (size_t k = 0; k < m_lists.size(); ++k)
            if (m_lists[k] == style.textLists)
                m_out += "\\ls" + std::to_string(k + 1) + "\\ilvl" + std::to_string(style.textLists.size() - 1);
    }
}

// Equal columns over six inches, each cell framed by a thin single line; one column for every cell the row's text
// holds, also when a cell was added to it after the table was made.
void Writer::writeRowDefinition(const TextTableBlock& row, int64_t cells) {
    // The 1 keeps the divisor below from being zero; a row declared with 3 columns that holds 4
    // cells gets 4.
    const int64_t columns = std::max<int64_t>({1, row.columns, cells});
    m_out += "\\trowd\\trgaph108";
    for (int64_t column = 1; column <= columns; ++column) {
        // Borders belong to the cell that the next \cellx closes, so they must be written before
        // it.
        for (const char* side : {"t", "l", "b", "r"})
            m_out += std::string("\\clbrdr") + side + "\\brdrs\\brdrw10";
        // Right edges are computed from the full width, not by adding up rounded widths, so the
        // last edge is exactly 8640: three columns end at 2880, 5760 and 8640.
        m_out += "\\cellx" + std::to_string(8640 * column / columns);
    }
    m_out += "\n";
}

// Writes only what is set and no words that turn formatting off; the caller puts each run in its
// own group, whose end restores the earlier state. An empty result is possible and means no
// formatting.
std::string Writer::characterFormatting(const TextAttributes& a) const {
    std::string out;
    if (a.font) {
        // Font sizes are in half points: 10.5 becomes \fs21.
        out += "\\f" + std::to_string(fontIndex(*a.font)) + "\\fs" + number(a.font->size * 2);
        if (a.font->bold)
            out += "\\b";
        if (a.font->italic)
            out += "\\i";
    }
    if (a.foregroundColor)
        out += "\\cf" + std::to_string(colorIndex(*a.foregroundColor));
    if (a.backgroundColor)
        out += "\\cb" + std::to_string(colorIndex(*a.backgroundColor));
    if (a.underlineStyle && *a.underlineStyle)
        out += underlineWord(*a.underlineStyle);
    if (a.strikethroughStyle && *a.strikethroughStyle)
        out += (*a.strikethroughStyle & 0xFF) == UnderlineStyle::Double ? "\\striked1" : "\\strike";
    // Only the sign counts, so a superscript of 2 is written like 1.
    if (a.superscript && *a.superscript)
        out += *a.superscript > 0 ? "\\super" : "\\sub";
    // Offsets are unsigned half points with the direction in the word: -1.5 gives \dn3.
    if (a.baselineOffset && *a.baselineOffset != 0)
        out += (*a.baselineOffset > 0 ? "\\up" : "\\dn") + number(std::fabs(*a.baselineOffset) * 2);
    return out;
}

// An attachment met before gets its earlier name back, so it is listed once in m_files however
// often the text shows it.
std::string Writer::uniqueFileName(const AttachmentRef& attachment) {
    for (auto& [name, file] : m_files)
        if (file == attachment)
            return name;
    std::string base =
        attachment->fileName.empty() ? "Attachment." + attachment->fileExtension() : attachment->fileName;
    // Slashes would turn the name into a path, and the other characters have a meaning in RTF.
    for (char& c : base)
        if (c == '/' || c == '\\' || c == '{' || c == '}' || c == ';')
            c = '_';
    // The first two names stand for directories, and TXT.rtf is the document's own text inside an
    // RTFD package.
    if (base == "." || base == ".." || base == "TXT.rtf")
        base = "_" + base;
    std::string name = base;
    size_t dot = base.rfind('.');
    // The counter goes before the extension: a second "photo.png" becomes "photo 2.png". A name
    // whose only dot is its first character counts as all stem, so ".notes" becomes ".notes 2".
    std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
    std::string extension = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
    for (int n = 2; m_usedNames.count(name); ++n)
        name = stem + " " + std::to_string(n) + extension;
    m_usedNames.insert(name);
    m_files.emplace_back(name, attachment);
    return name;
}

// Needs a non-null attachment, which the caller checks. For RTFD the text gets only a file name
// and the size, while the contents travel through m_files; for plain RTF the picture's bytes are
// written in place as hex.
void Writer::writeAttachment(const AttachmentRef& attachment) {
    if (m_rtfd) {
        std::string name = uniqueFileName(attachment);
        m_out += "{{\\NeXTGraphic " + RTFWriter::escapedText(utf8ToUtf16(name));
        if (attachment->width > 0 && attachment->height > 0)
            m_out += " \\width" + twips(attachment->width) + " \\height" + twips(attachment->height);
        // The byte 0xAC is written raw, after the inner group. A hex escape takes in every hex
        // digit that follows it, so the brace right behind it also ends the escape.
        m_out += "\n}\xAC}";
        return;
    }
    const char* blip = blipOfType(attachment->type);
    if (!blip || attachment->contents.empty())
        return; // plain RTF holds pictures only
    int pixelWidth = 0, pixelHeight = 0;
    // When the pixel size cannot be read from the contents, the display size stands in for it.
    if (!imagePixelSize(attachment->contents, pixelWidth, pixelHeight)) {
        pixelWidth = static_cast<int>(std::lround(attachment->width));
        pixelHeight = static_cast<int>(std::lround(attachment->height));
    }
    m_out +=
        std::string("{\\pict") + blip + "\\picw" + std::to_string(pixelWidth) + "\\pich" + std::to_string(pixelHeight);
    // The goal is the display size in twips, so 100 points give 2000. Without a positive width and
    // height it is left out.
    if (attachment->width > 0 && attachment->height > 0)
        m_out += "\\picwgoal" + twips(attachment->width) + "\\pichgoal" + twips(attachment->height);
    // The line break ends the last control word; without it the first hex digits would be read as
    // part of its number.
    m_out += "\n" + hexOf(attachment->contents) + "}";
}

// Runs once per object: the tables and output only grow, and the file list is moved out at the
// end.
RTFWriter::Output Writer::write(const DocumentAttributes& document) {
    collectTables();
    writeHeader(document);
    const std::u16string& text = m_text.utf16();
    size_t position = m_range.location;
    while (position < m_range.end()) {
        // The search runs over the whole text, so a newline at or past the range's end counts as
        // none. For "ab\ncd" the paragraphs are 0 to 3 and 3 to 5; each takes in its terminator,
        // so the position moves forward every time.
        size_t newline = text.find(u'\n', position);
        size_t paragraphEnd = newline == std::u16string::npos || newline >= m_range.end() ? m_range.end() : newline + 1;
        // The first character's attributes decide the style of the whole paragraph and whether it
        // is a table row.
        const TextAttributes& first = m_text.attributesAtIndex(position);
        // A table row: its tabs end cells and its terminator the row (and a last cell not ended by a tab).
        const bool row = first.paragraphStyle && !first.paragraphStyle->textBlocks.empty();
        const size_t textEnd = newline == std::u16string::npos || newline >= m_range.end() ? m_range.end() : newline;
        // "a\tb" still needs \cell for its last cell, while in "a\tb\t" the final tab has closed
        // it; both count two cells below. The length test comes first because an empty row has no
        // preceding character of its own; it gets one empty cell.
        const std::string rowEnd = textEnd > position && text[textEnd - 1] == u'\t' ? "\\row\n" : "\\cell\\row\n";
        if (row) {
            // Each tab ends a cell, and the row's end a last one not ended by a tab.
            const auto cellText = std::u16string_view(text).substr(position, textEnd - position);
            const auto cells = std::count(cellText.begin(), cellText.end(), u'\t') + (rowEnd == "\\row\n" ? 0 : 1);
            writeRowDefinition(first.paragraphStyle->textBlocks.front(), int64_t(cells));
        }
        // \pard clears what the previous paragraph set, so \intbl has to follow it.
        m_out += row ? "\\pard\\intbl" : "\\pard";
        if (first.paragraphStyle)
            writeParagraphStyle(*first.paragraphStyle);
        m_out += "\n";
        // Runs of the paragraph; neighbours sharing a link or field are written in one field group.
        std::vector<std::pair<TextAttributes, Range>> runs;
        m_text.enumerateAttributes({position, paragraphEnd - position},
                                   [&](const TextAttributes& a, Range r, bool&) { runs.emplace_back(a, r); });
        for (size_t i = 0; i < runs.size();) {
            const TextAttributes& a = runs[i].first;
            bool field = a.link || a.fieldInstruction;
            // Without a link or field the group is just this run. Runs are fetched per paragraph,
            // so a link across two paragraphs becomes two fields.
            size_t j = i + 1;
            while (field && j < runs.size() && runs[j].first.link == a.link &&
                   runs[j].first.fieldInstruction == a.fieldInstruction)
                ++j;
            if (field) {
                // A link takes precedence when both are set.
                std::string instruction = a.link ? "HYPERLINK \"" : *a.fieldInstruction;
                if (a.link) {
                    // A quotation mark would end the quoted target early, so it is
                    // percent-encoded.
                    for (char c : a.link->target)
                        instruction += c == '"' ? std::string("%22") : std::string(1, c);
                    instruction += "\"";
                }
                m_out +=
                    "{\\field{\\*\\fldinst{" + RTFWriter::escapedText(utf8ToUtf16(instruction)) + "}}{\\fldrslt ";
            }
            for (size_t k = i; k < j; ++k) {
                std::string formatting = characterFormatting(runs[k].first);
                // The space ends the last control word. Without formatting it would show up as
                // text, so it is left out.
                m_out += "{" + formatting + (formatting.empty() ? "" : " ");
                std::u16string_view piece =
                    std::u16string_view(text).substr(runs[k].second.location, runs[k].second.length);
                size_t start = 0;
                for (size_t p = 0; p < piece.size(); ++p) {
                    // These characters need output that depends on the context; a tab outside a
                    // table row is left to escapedText, which writes it as \tab.
                    bool special = piece[p] == u'\n' || piece[p] == objectReplacementCharacter ||
                                   (row && piece[p] == u'\t');
                    if (!special)
                        continue;
                    // Writes the ordinary text gathered since the last special character; a
                    // replacement character without an attachment then adds nothing.
                    m_out += RTFWriter::escapedText(piece.substr(start, p - start));
                    if (piece[p] == u'\t')
                        m_out += "\\cell ";
                    else if (piece[p] == u'\n')
                        m_out += row ? rowEnd : "\\par\n";
                    else if (runs[k].first.attachment)
                        writeAttachment(runs[k].first.attachment);
                    start = p + 1;
                }
                m_out += RTFWriter::escapedText(piece.substr(start));
                m_out += "}";
            }
            if (field)
                m_out += "}}";
            i = j;
        }
        // The ends match only when no newline lies inside the range, so the loop above has not
        // closed the row yet.
        if (row && textEnd == paragraphEnd)
            m_out += rowEnd; // the text ends inside the row
        m_out += "\n";
        position = paragraphEnd;
    }
    // Closes the group that writeHeader opened with the first brace.
    m_out += "}";
    return {Data(m_out), std::move(m_files)};
}

} // namespace

// Works on UTF-16 units and returns ASCII only. Words such as \tab carry a trailing space, which
// readers take as the delimiter, so following letters cannot join the word.
std::string RTFWriter::escapedText(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        switch (c) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'{':
            out += "\\{";
            continue;
        case u'}':
            out += "\\}";
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        case 0x2028:
            out += "\\line ";
            continue;
        case 0x00A0:
            out += "\\~";
            continue;
        case u'\n':
        case u'\r':
            out += "\\par\n";
            continue;
        default:
            break;
        }
        // Remaining control characters have no form here and are dropped, and so is the attachment
        // placeholder.
        if (c < 0x20 || c == objectReplacementCharacter)
            continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        std::string fallback = "?";
        if (c < 0xD800 || c > 0xDFFF) {
            std::string utf8;
            appendUtf8(utf8, c);
            if (auto encoded = encodeText(utf8, "CP1252"); encoded && encoded->size() == 1) {
                static const char digits[] = "0123456789abcdef";
                unsigned char b = static_cast<unsigned char>((*encoded)[0]);
                fallback = std::string("\\'") + digits[b >> 4] + digits[b & 0xF];
            }
        }
        out += "\\u" + std::to_string(static_cast<int16_t>(c)) + fallback;
    }
    return out;
}

RTFWriter::Output RTFWriter::write(const AttributedString& text, Range range,
                                   const DocumentAttributes& documentAttributes, bool forRTFD) {
    // A fresh writer per call, so no table entry or file name carries over from one document to
    // the next.
    Writer writer(text, range, forRTFD);
    return writer.write(documentAttributes);
}

} // namespace platform
