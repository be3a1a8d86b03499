#include "platform/text/RTFReader.h"

#include "platform/text/StringEncoding.h"
#include "platform/text/SymbolFont.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

namespace platform {

namespace {

// Groups nested deeper than this are read as part of their parent, so hostile input cannot exhaust memory.
constexpr size_t maximumDepth = 1024;

enum class Destination {
    Text,
    Skip,
    FontTable,
    ColorTable,
    FieldInstruction,
    Picture,
    Info,
    ListTable,
    ListOverrideTable,
    LevelMarker,
    NeXTGraphic,
    Object, // skipped except for its \result
    StyleSheet,
};

enum class InfoField { None, Title, Author, Subject, Keywords, Comment, Company, Copyright };

struct CharacterState {
    int font = -1;
    int halfPoints = -1;
    bool bold = false;
    bool italic = false;
    bool hidden = false;
    int64_t underline = 0;
    int64_t strike = 0;
    int foreground = -1;
    int background = -1;
    int superscript = 0;
    int baselineHalfPoints = 0;
};

struct ParagraphState {
    ParagraphStyle style;
    bool present = false;
    int listOverride = -1;
    int listLevel = 0;
    int lineSpacingTwips = 0;
    TextAlignment nextTabAlignment = TextAlignment::Left;
    bool inTable = false; // \intbl: the paragraph is a row of a table
};

struct GroupState {
    CharacterState character;
    ParagraphState paragraph;
    Destination destination = Destination::Text;
    InfoField info = InfoField::None;
    int unicodeSkip = 1;
    bool starred = false;  // the group began with \*
    bool firstWord = true; // no control word read yet in this group
    bool upr = false;      // a \upr group: its ANSI alternative is skipped, its \ud read
    Destination uprDestination = Destination::Text;
};

struct FontEntry {
    std::string name;
    int codePage = 0; // 0: the document's
};

struct ListLevel {
    std::string marker;
    int numberFormat = -1;
    int64_t start = 1;
};

// A style of the style sheet: its formatting words, replayed where a paragraph or text names it.
struct Style {
    struct Word {
        std::string word;
        bool hasParameter;
        int parameter;
    };
    int basedOn = -1;
    std::vector<Word> words;
};

struct Field {
    size_t depth;
    std::string instruction;
    size_t resultStart = 0;
    bool hasResult = false;
};

struct Picture {
    size_t depth = 0;
    std::string type;
    MutableData bytes;
    int pendingNibble = -1;
    int pixelWidth = 0, pixelHeight = 0, goalWidth = 0, goalHeight = 0, scaleX = 100, scaleY = 100;
};

int codePageOfCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    }
    return 0;
}

std::string markerOfNumberFormat(int format) {
    switch (format) {
    case 0:
        return "{decimal}";
    case 1:
        return "{upper-roman}";
    case 2:
        return "{lower-roman}";
    case 3:
        return "{upper-alpha}";
    case 4:
        return "{lower-alpha}";
    case 23:
        return "{disc}";
    }
    return {};
}

// Bytes in a code page to UTF-16; bytes the code page cannot read become U+FFFD, one by one.
std::u16string decodeBytes(std::string_view bytes, int codePage) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
        codePage != 65001 && codePage < 10000 && codePage != 932 && codePage != 936 && codePage != 949 &&
        codePage != 950)
        return std::u16string(bytes.begin(), bytes.end()); // ASCII reads the same in these code pages
    const char* name = iconvNameOfCodePage(codePage);
    if (!name)
        name = "CP1252";
    if (auto text = decodeText(bytes, name))
        return utf8ToUtf16(*text);
    std::u16string out;
    size_t i = 0;
    while (i < bytes.size()) {
        bool done = false;
        for (size_t n = 1; n <= 2 && i + n <= bytes.size() && !done; ++n) {
            if (auto piece = decodeText(bytes.substr(i, n), name)) {
                out += utf8ToUtf16(*piece);
                i += n;
                done = true;
            }
        }
        if (!done) {
            out += 0xFFFD;
            ++i;
        }
    }
    return out;
}

// The target of a HYPERLINK instruction: its first argument, with a \l anchor as the fragment.
std::string hyperlinkTarget(std::string_view instruction) {
    std::vector<std::string> arguments;
    size_t i = 0;
    std::string anchor;
    bool anchorNext = false, skipNext = false;
    while (i < instruction.size()) {
        while (i < instruction.size() && instruction[i] == ' ')
            ++i;
        if (i >= instruction.size())
            break;
        std::string token;
        bool quoted = instruction[i] == '"';
        if (quoted) {
            size_t end = instruction.find('"', i + 1);
            if (end == std::string_view::npos)
                end = instruction.size();
            token = std::string(instruction.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = instruction.find(' ', i);
            if (end == std::string_view::npos)
                end = instruction.size();
            token = std::string(instruction.substr(i, end - i));
            i = end;
        }
        if (!quoted && token.size() >= 2 && token[0] == '\\') {
            anchorNext = token == "\\l";
            skipNext = token == "\\o" || token == "\\t";
            continue;
        }
        if (anchorNext)
            anchor = token;
        else if (!skipNext)
            arguments.push_back(token);
        anchorNext = skipNext = false;
    }
    std::string target = arguments.size() > 1 ? arguments[1] : std::string();
    if (!anchor.empty())
        target += "#" + anchor;
    return target;
}

bool isDestinationToSkip(std::string_view word) {
    static const std::unordered_set<std::string_view> words{"header",
                                                            "headerl",
                                                            "headerr",
                                                            "headerf",
                                                            "footer",
                                                            "footerl",
                                                            "footerr",
                                                            "footerf",
                                                            "footnote",
                                                            "annotation",
                                                            "nonshppict",
                                                            "revtbl",
                                                            "rsidtbl",
                                                            "xmlnstbl",
                                                            "filetbl",
                                                            "leveltext",
                                                            "levelnumbers",
                                                            "listname",
                                                            "pnseclvl",
                                                            "txe",
                                                            "xe",
                                                            "tc",
                                                            "bkmkstart",
                                                            "bkmkend",
                                                            "themedata",
                                                            "colorschememapping",
                                                            "latentstyles",
                                                            "datastore",
                                                            "pgdsctbl",
                                                            "fldtype",
                                                            "atnid",
                                                            "atnauthor",
                                                            "protusertbl",
                                                            "generator",
                                                            "docvar",
                                                            "userprops",
                                                            "template",
                                                            "picprop",
                                                            "shpinst",
                                                            "shptxt",
                                                            "objdata",
                                                            "blipuid",
                                                            "mmathPr",
                                                            "wgrffmtfilter",
                                                            "ftnsep",
                                                            "ftnsepc",
                                                            "aftnsep",
                                                            "aftnsepc",
                                                            "expandedcolortbl",
                                                            "listpicture",
                                                            "operator",
                                                            "creatim",
                                                            "revtim",
                                                            "printim",
                                                            "buptim",
                                                            "falt",
                                                            "panose",
                                                            "fname",
                                                            "password",
                                                            "passwordhash"};
    return words.count(word) > 0;
}

// The character and paragraph formatting words a style may hold.
bool isFormattingWord(std::string_view word) {
    static const std::unordered_set<std::string_view> words{
        "plain",      "f",          "fs",       "b",       "i",         "v",
        "ul",         "ulnone",     "uldb",     "ulth",    "ulw",       "uld",
        "uldash",     "uldashd",    "uldashdd", "ulthd",   "ulthdash",  "ulthdashd",
        "ulthdashdd", "ulwave",     "ulldash",  "ulhwave", "uloldash",  "strike",
        "striked",    "cf",         "cb",       "chcbpat", "highlight", "super",
        "sub",        "nosupersub", "up",       "dn",      "pard",      "pardirnatural",
        "ql",         "qr",         "qc",       "qj",      "li",        "lin",
        "fi",         "ri",         "rin",      "tqr",     "tqc",       "tqdec",
        "tx",         "tb",         "sl",       "slmult",  "slleading", "slminimum",
        "slmaximum",  "sa",         "sb",       "ls",      "ilvl"};
    return words.count(word) > 0;
}

class RTFDocumentReader {
public:
    RTFDocumentReader(const Data& data, const RTFReader::AttachmentResolver& resolver, bool includeNotes)
        : m_data(data.view()), m_resolver(resolver), m_includeNotes(includeNotes) {}

    bool run(Error* error);
    MutableAttributedString& result() { return m_out; }
    DocumentAttributes& documentAttributes() { return m_document; }

private:
    GroupState& state() { return m_stack.back(); }
    void pushGroup();
    void popGroup();
    void controlWord(std::string_view word, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    void byte(uint8_t b);
    void flushBytes();
    void emit(std::u16string_view text);
    void endParagraph();
    void applyParagraphStyle();
    TextAttributes currentAttributes() const;
    int currentCodePage() const;
    bool skippingFallback();
    void finishField();
    void finishPicture();
    void finishNeXTGraphic(GroupState& closing);
    void readBinary(int length);
    void applyStyle(int64_t index);
    std::string* infoTarget(InfoField field);
    void beginNote();
    void endNote();

    std::string_view m_data;
    size_t m_pos = 0;
    const RTFReader::AttachmentResolver& m_resolver;
    MutableAttributedString m_out;
    // Footnote and endnote texts, read into m_out while their group is open (swapped with the body) and
    // appended after the body at the end.
    bool m_includeNotes = false;
    MutableAttributedString m_notes;
    size_t m_noteDepth = 0;
    int m_noteNumber = 0;
    size_t m_bodyParagraphStart = 0;
    DocumentAttributes m_document;
    std::vector<GroupState> m_stack{GroupState{}};
    size_t m_overflow = 0;
    int m_codePage = 1252;
    int m_defaultFont = -1;
    std::map<int, FontEntry> m_fonts;
    int m_fontInTable = -1;
    // A font's name as read so far: text decoded up to the last \u, then bytes in the font's code page.
    std::string m_fontNameBytes;
    std::string m_fontNameText;
    std::string fontNameBytesDecoded();
    void finishFontEntry();
    std::vector<std::optional<Color>> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
    std::string m_pendingBytes;
    int m_skip = 0;
    size_t m_paragraphStart = 0;
    // Tables: a row's cells end in tabs, the row ends its paragraph; the row definition (\trowd, \cellx)
    // declares how many cells there are, and rows that follow each other count up.
    void endRow();
    int64_t m_declaredCells = 0;
    int64_t m_tableRow = 0;
    std::vector<Field> m_fields;
    std::optional<Picture> m_picture;
    int m_pictureCount = 0;
    std::map<int, std::vector<ListLevel>> m_lists;
    std::map<int, int> m_listOverrides;
    int m_currentList = 0;
    std::string m_nextGraphicBytes;
    // Character styles are kept apart from paragraph styles by an offset, in 64 bits so no number overflows.
    static constexpr int64_t CharacterStyleOffset = 1000000;
    std::map<int64_t, Style> m_styles;
    int64_t m_styleInSheet = 0;
    int m_replayDepth = 0;
    int m_graphicWidth = 0, m_graphicHeight = 0;
};

bool RTFDocumentReader::run(Error* error) {
    size_t start = 0;
    while (start < m_data.size() && std::strchr(" \t\r\n", m_data[start]))
        ++start;
    if (m_data.substr(start, 5) != "{\\rtf") {
        setError(error,
                 Error("PlatformTextErrorDomain", 1, "The text is not RTF.", "RTF data begins with \"{\\rtf\"."));
        return false;
    }
    m_pos = start;
    while (m_pos < m_data.size()) {
        char c = m_data[m_pos];
        if (c == '{') {
            ++m_pos;
            flushBytes();
            pushGroup();
        } else if (c == '}') {
            ++m_pos;
            flushBytes();
            popGroup();
            // What follows the document's closing brace is not part of it.
            if (m_stack.size() <= 1 && m_overflow == 0)
                break;
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= m_data.size())
                break;
            char next = m_data[m_pos];
            if (std::isalpha(static_cast<unsigned char>(next))) {
                size_t wordStart = m_pos;
                while (m_pos < m_data.size() && std::isalpha(static_cast<unsigned char>(m_data[m_pos])))
                    ++m_pos;
                // Control words have at most 32 letters; a longer one matches nothing.
                std::string_view word = m_data.substr(wordStart, std::min<size_t>(m_pos - wordStart, 33));
                bool negative = false, hasParameter = false;
                int64_t value = 0;
                if (m_pos < m_data.size() && m_data[m_pos] == '-' && m_pos + 1 < m_data.size() &&
                    std::isdigit(static_cast<unsigned char>(m_data[m_pos + 1]))) {
                    negative = true;
                    ++m_pos;
                }
                while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data[m_pos]))) {
                    hasParameter = true;
                    if (value < 100000000000LL)
                        value = value * 10 + (m_data[m_pos] - '0');
                    ++m_pos;
                }
                if (m_pos < m_data.size() && m_data[m_pos] == ' ')
                    ++m_pos;
                value = std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
                if (word != "bin")
                    flushBytes();
                controlWord(word, hasParameter, static_cast<int>(value));
            } else if (next == '\'') {
                ++m_pos;
                auto hex = [](char h) {
                    if (h >= '0' && h <= '9')
                        return h - '0';
                    h = static_cast<char>(std::tolower(static_cast<unsigned char>(h)));
                    return h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
                };
                int high = m_pos < m_data.size() ? hex(m_data[m_pos]) : -1;
                int low = m_pos + 1 < m_data.size() ? hex(m_data[m_pos + 1]) : -1;
                if (high < 0 || low < 0) {
                    // A truncated escape reads as nothing.
                    if (high >= 0)
                        ++m_pos;
                    continue;
                }
                m_pos += 2;
                auto value = static_cast<uint8_t>(high * 16 + low);
                if (skippingFallback())
                    continue;
                // An escaped semicolon belongs to a font's name; only a plain one ends the entry.
                if (value == ';' && state().destination == Destination::FontTable)
                    m_fontNameBytes += ';';
                else
                    byte(value);
            } else {
                ++m_pos;
                if (next != '\\' && next != '{' && next != '}')
                    flushBytes();
                controlSymbol(next);
            }
        } else {
            ++m_pos;
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                continue;
            if (!skippingFallback())
                byte(static_cast<uint8_t>(c));
        }
    }
    flushBytes();
    while (m_stack.size() > 1)
        popGroup();
    if (m_paragraphStart < m_out.length())
        applyParagraphStyle();
    if (m_notes.length() > 0) {
        if (m_out.length() > 0 && m_out.utf16().back() != u'\n')
            m_out.appendString(std::u16string_view(u"\n"), currentAttributes());
        m_out.appendAttributedString(m_notes);
    }
    m_document.documentType = DocumentType::RTF;
    return true;
}

bool RTFDocumentReader::skippingFallback() {
    if (m_skip <= 0)
        return false;
    --m_skip;
    return true;
}

void RTFDocumentReader::pushGroup() {
    if (m_stack.size() >= maximumDepth) {
        ++m_overflow;
        return;
    }
    GroupState next = state();
    next.starred = false;
    next.firstWord = true;
    if (next.upr) {
        next.upr = false;
        next.destination = Destination::Skip;
    }
    m_stack.push_back(std::move(next));
    m_skip = 0;
}

void RTFDocumentReader::popGroup() {
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return;
    m_skip = 0;
    if (m_stack.size() == 2 && m_paragraphStart < m_out.length())
        applyParagraphStyle(); // the document's last paragraph, without \par
    const bool closesNote = m_noteDepth != 0 && m_stack.size() == m_noteDepth;
    if (closesNote && m_paragraphStart < m_out.length())
        applyParagraphStyle(); // the note's last paragraph, without \par
    GroupState closing = std::move(m_stack.back());
    m_stack.pop_back();
    if (closesNote)
        endNote();
    if (closing.destination == Destination::FontTable && m_fontInTable >= 0 &&
        (!m_fontNameBytes.empty() || !m_fontNameText.empty()))
        finishFontEntry(); // an entry without its closing semicolon
    if (m_picture && m_picture->depth == m_stack.size())
        finishPicture();
    if (closing.destination == Destination::NeXTGraphic && state().destination != Destination::NeXTGraphic)
        finishNeXTGraphic(closing);
    if (!m_fields.empty() && m_fields.back().depth == m_stack.size())
        finishField();
    if (closing.destination == Destination::ColorTable && state().destination != Destination::ColorTable &&
        (m_red >= 0 || m_green >= 0 || m_blue >= 0))
        m_colors.push_back(
            Color::rgb(std::max(m_red, 0) / 255.0, std::max(m_green, 0) / 255.0, std::max(m_blue, 0) / 255.0));
}

// A note's text starts a paragraph of its own after the notes read so far.
void RTFDocumentReader::beginNote() {
    m_noteDepth = m_stack.size();
    std::swap(m_out, m_notes);
    m_bodyParagraphStart = m_paragraphStart;
    if (m_out.length() > 0 && m_out.utf16().back() != u'\n')
        m_out.appendString(std::u16string_view(u"\n"), currentAttributes());
    m_paragraphStart = m_out.length();
}

void RTFDocumentReader::endNote() {
    std::swap(m_out, m_notes);
    m_paragraphStart = m_bodyParagraphStart;
    m_noteDepth = 0;
}

void RTFDocumentReader::finishFontEntry() {
    if (m_fontInTable >= 0) {
        std::string name = m_fontNameText + fontNameBytesDecoded();
        m_fonts[m_fontInTable].name = trimmedWhitespace(name);
    }
    m_fontNameBytes.clear();
    m_fontNameText.clear();
    m_fontInTable = -1;
}

std::string RTFDocumentReader::fontNameBytesDecoded() {
    const FontEntry& entry = m_fonts[m_fontInTable];
    std::string text = utf16ToUtf8(decodeBytes(m_fontNameBytes, entry.codePage ? entry.codePage : m_codePage));
    m_fontNameBytes.clear();
    return text;
}

int RTFDocumentReader::currentCodePage() const {
    auto it = m_fonts.find(m_stack.back().character.font >= 0 ? m_stack.back().character.font : m_defaultFont);
    if (it != m_fonts.end() && it->second.codePage != 0)
        return it->second.codePage;
    return m_codePage;
}

void RTFDocumentReader::byte(uint8_t b) {
    switch (state().destination) {
    case Destination::Text:
        if (!state().character.hidden)
            m_pendingBytes += static_cast<char>(b);
        return;
    case Destination::FieldInstruction:
    case Destination::Info:
    case Destination::LevelMarker:
    case Destination::NeXTGraphic:
        m_pendingBytes += static_cast<char>(b);
        return;
    case Destination::FontTable:
        if (b == ';')
            controlSymbol(';');
        else
            m_fontNameBytes += static_cast<char>(b);
        return;
    case Destination::ColorTable:
        if (b == ';')
            controlSymbol(';');
        return;
    case Destination::Picture:
        if (m_picture) {
            int nibble = std::isdigit(b)          ? b - '0'
                         : (b >= 'a' && b <= 'f') ? b - 'a' + 10
                         : (b >= 'A' && b <= 'F') ? b - 'A' + 10
                                                  : -1;
            if (nibble < 0)
                return;
            if (m_picture->pendingNibble < 0) {
                m_picture->pendingNibble = nibble;
            } else {
                m_picture->bytes.appendByte(static_cast<uint8_t>(m_picture->pendingNibble * 16 + nibble));
                m_picture->pendingNibble = -1;
            }
        }
        return;
    default:
        return;
    }
}

std::string* RTFDocumentReader::infoTarget(InfoField field) {
    switch (field) {
    case InfoField::Title:
        return &m_document.title;
    case InfoField::Author:
        return &m_document.author;
    case InfoField::Subject:
        return &m_document.subject;
    case InfoField::Keywords:
        return &m_document.keywords;
    case InfoField::Comment:
        return &m_document.comment;
    case InfoField::Company:
        return &m_document.company;
    case InfoField::Copyright:
        return &m_document.copyright;
    case InfoField::None:
        break;
    }
    return nullptr;
}

void RTFDocumentReader::flushBytes() {
    if (m_pendingBytes.empty())
        return;
    std::u16string text = decodeBytes(m_pendingBytes, currentCodePage());
    m_pendingBytes.clear();
    switch (state().destination) {
    case Destination::Text:
        emit(text);
        break;
    case Destination::FieldInstruction:
        if (!m_fields.empty())
            m_fields.back().instruction += utf16ToUtf8(text);
        break;
    case Destination::Info:
        if (std::string* target = infoTarget(state().info))
            *target += utf16ToUtf8(text);
        break;
    case Destination::LevelMarker:
        if (!m_lists[m_currentList].empty())
            m_lists[m_currentList].back().marker += utf16ToUtf8(text);
        break;
    case Destination::NeXTGraphic:
        m_nextGraphicBytes += utf16ToUtf8(text);
        break;
    default:
        break;
    }
}

TextAttributes RTFDocumentReader::currentAttributes() const {
    const CharacterState& c = m_stack.back().character;
    TextAttributes a;
    if (c.font >= 0 || c.halfPoints >= 0 || c.bold || c.italic) {
        FontDescriptor font;
        auto it = m_fonts.find(c.font >= 0 ? c.font : m_defaultFont);
        font.family = it != m_fonts.end() && !it->second.name.empty() ? it->second.name : FontDescriptor::defaultFamily;
        // A PostScript-style name ("Helvetica-Bold") names family and face.
        size_t dash = font.family.rfind('-');
        if (dash != std::string::npos && dash > 0 && dash + 1 < font.family.size() &&
            font.family.find(' ') == std::string::npos) {
            font.face = font.family.substr(dash + 1);
            font.family.resize(dash);
        }
        font.size = c.halfPoints >= 0 ? c.halfPoints / 2.0 : FontDescriptor::defaultSize;
        font.bold = c.bold || font.face.find("Bold") != std::string::npos;
        font.italic =
            c.italic || font.face.find("Italic") != std::string::npos || font.face.find("Oblique") != std::string::npos;
        a.font = font;
    }
    auto color = [this](int index) -> std::optional<Color> {
        if (index < 0 || static_cast<size_t>(index) >= m_colors.size())
            return std::nullopt;
        return m_colors[index];
    };
    a.foregroundColor = color(c.foreground);
    a.backgroundColor = color(c.background);
    if (c.underline)
        a.underlineStyle = c.underline;
    if (c.strike)
        a.strikethroughStyle = c.strike;
    if (c.superscript)
        a.superscript = c.superscript;
    if (c.baselineHalfPoints)
        a.baselineOffset = c.baselineHalfPoints / 2.0;
    return a;
}

void RTFDocumentReader::emit(std::u16string_view text) {
    if (state().destination != Destination::Text || state().character.hidden)
        return;
    // Text in the Symbol font is stored as the font's codes: it becomes the characters they show.
    const int font = state().character.font >= 0 ? state().character.font : m_defaultFont;
    if (auto entry = m_fonts.find(font); entry != m_fonts.end() && isSymbolFontName(entry->second.name)) {
        std::u16string shown(text);
        for (char16_t& c : shown)
            c = static_cast<char16_t>(symbolFontCharacter(c));
        m_out.appendString(shown, currentAttributes());
        return;
    }
    m_out.appendString(text, currentAttributes());
}

void RTFDocumentReader::applyParagraphStyle() {
    const ParagraphState& p = state().paragraph;
    if ((p.present || p.listOverride >= 0) && m_paragraphStart < m_out.length()) {
        ParagraphStyle style = p.style;
        auto list = m_listOverrides.find(p.listOverride);
        if (list != m_listOverrides.end()) {
            const std::vector<ListLevel>& levels = m_lists[list->second];
            for (size_t level = 0; level < levels.size() && level <= static_cast<size_t>(std::max(p.listLevel, 0));
                 ++level) {
                std::string marker = levels[level].marker.empty() ? markerOfNumberFormat(levels[level].numberFormat)
                                                                  : levels[level].marker;
                style.textLists.push_back({marker, 0, levels[level].start});
            }
        }
        m_out.addAttribute(Attribute::ParagraphStyle, style, {m_paragraphStart, m_out.length() - m_paragraphStart});
    }
    m_paragraphStart = m_out.length();
}

void RTFDocumentReader::endParagraph() {
    if (state().destination != Destination::Text)
        return;
    emit(u"\n");
    applyParagraphStyle();
    if (!state().paragraph.inTable)
        m_tableRow = 0;
}

void RTFDocumentReader::endRow() {
    ParagraphState& p = state().paragraph;
    const std::u16string& text = m_out.utf16();
    const int64_t cells = std::count(text.begin() + int64_t(std::min(m_paragraphStart, text.size())), text.end(), u'\t');
    p.style.textBlocks = {TextTableBlock{std::max<int64_t>({1, m_declaredCells, cells}), m_tableRow++}};
    p.present = true;
    endParagraph();
    p.style.textBlocks.clear();
}

void RTFDocumentReader::finishField() {
    Field field = std::move(m_fields.back());
    m_fields.pop_back();
    if (!field.hasResult || field.resultStart >= m_out.length())
        return;
    Range range{field.resultStart, m_out.length() - field.resultStart};
    std::string instruction = trimmedWhitespace(field.instruction);
    if (instruction.rfind("HYPERLINK", 0) == 0) {
        std::string target = hyperlinkTarget(instruction);
        if (!target.empty())
            m_out.addAttribute(Attribute::Link, TextLink{target, true}, range);
    } else if (!instruction.empty()) {
        m_out.addAttribute(Attribute::FieldInstruction, instruction, range);
    }
}

void RTFDocumentReader::finishPicture() {
    Picture picture = std::move(*m_picture);
    m_picture.reset();
    if (picture.bytes.length() == 0)
        return;
    auto attachment = std::make_shared<TextAttachment>();
    attachment->type = picture.type;
    attachment->contents = picture.bytes.take();
    if (attachment->type.empty())
        attachment->type = imageTypeOfData(attachment->contents);
    if (attachment->type.empty())
        attachment->type = "application/octet-stream";
    attachment->fileName = "Picture" + std::to_string(++m_pictureCount) + "." + attachment->fileExtension();
    double width = 0, height = 0;
    if (picture.goalWidth > 0 && picture.goalHeight > 0) {
        width = picture.goalWidth / 20.0;
        height = picture.goalHeight / 20.0;
    } else if (picture.pixelWidth > 0 && picture.pixelHeight > 0) {
        bool metafile = attachment->type == "image/x-wmf" || attachment->type == "image/x-emf";
        double unit = metafile ? 72.0 / 2540.0 : 1.0;
        width = picture.pixelWidth * unit;
        height = picture.pixelHeight * unit;
    } else {
        int w = 0, h = 0;
        if (imagePixelSize(attachment->contents, w, h)) {
            width = w;
            height = h;
        }
    }
    attachment->width = width * picture.scaleX / 100.0;
    attachment->height = height * picture.scaleY / 100.0;
    TextAttributes attributes = currentAttributes();
    attributes.attachment = std::move(attachment);
    if (state().destination == Destination::Text)
        m_out.appendString(std::u16string(1, objectReplacementCharacter), attributes);
}

void RTFDocumentReader::finishNeXTGraphic(GroupState&) {
    std::string name = trimmedWhitespace(m_nextGraphicBytes);
    m_nextGraphicBytes.clear();
    AttachmentRef found = m_resolver && !name.empty() ? m_resolver(name) : nullptr;
    auto attachment = std::make_shared<TextAttachment>();
    if (found)
        *attachment = *found;
    else
        attachment->fileName = name;
    if (m_graphicWidth > 0 && m_graphicHeight > 0) {
        attachment->width = m_graphicWidth / 20.0;
        attachment->height = m_graphicHeight / 20.0;
    }
    TextAttributes attributes = currentAttributes();
    attributes.attachment = std::move(attachment);
    if (state().destination == Destination::Text)
        m_out.appendString(std::u16string(1, objectReplacementCharacter), attributes);
    // The outer group's placeholder character follows; it is not text.
    state().destination = Destination::Skip;
}

void RTFDocumentReader::applyStyle(int64_t index) {
    auto style = m_styles.find(index);
    // Styles based on themselves, directly or not, stop at a fixed depth.
    if (style == m_styles.end() || m_replayDepth > 8)
        return;
    ++m_replayDepth;
    if (style->second.basedOn >= 0 && style->second.basedOn != index)
        applyStyle(int64_t{style->second.basedOn} + (index >= CharacterStyleOffset ? CharacterStyleOffset : 0));
    std::vector<Style::Word> words = style->second.words;
    for (const Style::Word& w : words)
        controlWord(w.word, w.hasParameter, w.parameter);
    --m_replayDepth;
}

void RTFDocumentReader::readBinary(int length) {
    size_t n = std::min(static_cast<size_t>(std::max(length, 0)), m_data.size() - m_pos);
    if (state().destination == Destination::Picture && m_picture)
        m_picture->bytes.append(m_data.data() + m_pos, n);
    m_pos += n;
}

void RTFDocumentReader::controlSymbol(char symbol) {
    GroupState& s = state();
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        if (!skippingFallback())
            byte(static_cast<uint8_t>(symbol));
        return;
    case ';':
        if (s.destination == Destination::FontTable) {
            finishFontEntry();
        } else if (s.destination == Destination::ColorTable) {
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.push_back(std::nullopt);
            else
                m_colors.push_back(
                    Color::rgb(std::max(m_red, 0) / 255.0, std::max(m_green, 0) / 255.0, std::max(m_blue, 0) / 255.0));
            m_red = m_green = m_blue = -1;
        }
        return;
    case '*':
        s.starred = true;
        return;
    case '~':
        if (!skippingFallback())
            emit(u"\u00A0");
        return;
    case '_':
        if (!skippingFallback())
            emit(u"\u2011");
        return;
    case '\n':
    case '\r':
        endParagraph();
        return;
    case '-':
        if (!skippingFallback())
            emit(u"\u00AD");
        return;
    default:
        skippingFallback();
        return;
    }
}

void RTFDocumentReader::controlWord(std::string_view word, bool hasParameter, int parameter) {
    GroupState& s = state();
    bool first = s.firstWord;
    s.firstWord = false;
    int value = hasParameter ? parameter : 1;

    if (word == "bin") {
        readBinary(hasParameter ? parameter : 0);
        return;
    }
    if (word == "ud" && first && s.starred && m_stack.size() >= 2 && m_stack[m_stack.size() - 2].upr) {
        s.destination = m_stack[m_stack.size() - 2].uprDestination;
        return;
    }
    if (s.destination == Destination::Skip)
        return;
    if (word == "upr") {
        s.upr = true;
        s.uprDestination = s.destination;
        return;
    }
    if (s.destination == Destination::Object) {
        if (word == "result")
            s.destination = Destination::Text;
        return;
    }
    if (word == "u") {
        flushBytes();
        int code = parameter < 0 ? parameter + 65536 : parameter;
        if (s.destination == Destination::Text) {
            emit(std::u16string(1, static_cast<char16_t>(code)));
        } else if (s.destination == Destination::FontTable) {
            if (m_fontInTable >= 0) {
                m_fontNameText += fontNameBytesDecoded();
                appendUtf8(m_fontNameText, static_cast<char32_t>(code));
            }
        } else if (s.destination != Destination::Picture && s.destination != Destination::ColorTable) {
            std::string utf8;
            appendUtf8(utf8, static_cast<char32_t>(code));
            if (s.destination == Destination::FieldInstruction && !m_fields.empty())
                m_fields.back().instruction += utf8;
            else if (s.destination == Destination::Info) {
                if (std::string* target = infoTarget(s.info))
                    *target += utf8;
            } else if (s.destination == Destination::LevelMarker && !m_lists[m_currentList].empty())
                m_lists[m_currentList].back().marker += utf8;
            else if (s.destination == Destination::NeXTGraphic)
                m_nextGraphicBytes += utf8;
        }
        m_skip = s.unicodeSkip;
        return;
    }
    if (skippingFallback())
        return;

    // Destinations. A note is one whether or not its group is starred.
    if (word == "footnote" && m_includeNotes && m_noteDepth == 0 && s.destination == Destination::Text) {
        beginNote();
        return;
    }
    if (first && s.starred) {
        static const std::unordered_set<std::string_view> known{"fldinst", "shppict",   "levelmarker",
                                                                "company", "listtable", "listoverridetable"};
        bool characterStyle = word == "cs" && s.destination == Destination::StyleSheet;
        if (!known.count(word) && !characterStyle) {
            s.destination = Destination::Skip;
            return;
        }
    }
    if (isDestinationToSkip(word)) {
        s.destination = Destination::Skip;
        return;
    }
    if (s.destination == Destination::StyleSheet) {
        static const std::unordered_set<std::string_view> ignored{
            "snext",   "additive",  "sautoupd", "sqformat", "spriority", "ssemihidden", "sunhideused", "slink",
            "slocked", "spersonal", "scompose", "sreply",   "styrsid",   "shidden",     "ts",          "tsrowd"};
        if (first && (word == "s" || word == "cs" || word == "ds"))
            m_styleInSheet = int64_t{parameter} + (word == "s" ? 0 : CharacterStyleOffset);
        else if (first)
            m_styleInSheet = 0; // an entry without a number is style 0
        if (word == "s" || word == "cs" || word == "ds" || ignored.count(word))
            return;
        if (word == "sbasedon")
            m_styles[m_styleInSheet].basedOn = parameter;
        else if (isFormattingWord(word))
            m_styles[m_styleInSheet].words.push_back({std::string(word), hasParameter, parameter});
        return;
    }
    if (s.destination == Destination::FontTable) {
        if (word == "uc")
            s.unicodeSkip = std::clamp(parameter, 0, 16);
        if (word == "f") {
            m_fontInTable = parameter;
            m_fonts[parameter] = FontEntry{};
            m_fontNameBytes.clear();
            m_fontNameText.clear();
        } else if (word == "fcharset" && m_fontInTable >= 0) {
            m_fonts[m_fontInTable].codePage = codePageOfCharset(parameter);
        } else if (word == "cpg" && m_fontInTable >= 0 && iconvNameOfCodePage(parameter)) {
            m_fonts[m_fontInTable].codePage = parameter;
        }
        return;
    }
    if (s.destination == Destination::ColorTable) {
        if (word == "red")
            m_red = std::clamp(parameter, 0, 255);
        else if (word == "green")
            m_green = std::clamp(parameter, 0, 255);
        else if (word == "blue")
            m_blue = std::clamp(parameter, 0, 255);
        return;
    }
    if (s.destination == Destination::ListTable || s.destination == Destination::ListOverrideTable) {
        if (word == "list") {
            m_currentList = -1;
            m_lists[-1].clear();
        } else if (word == "listlevel") {
            m_lists[m_currentList].push_back({});
        } else if ((word == "levelnfc" || word == "levelnfcn") && !m_lists[m_currentList].empty()) {
            m_lists[m_currentList].back().numberFormat = parameter;
        } else if (word == "levelstartat" && !m_lists[m_currentList].empty()) {
            m_lists[m_currentList].back().start = parameter;
        } else if (word == "levelmarker") {
            s.destination = Destination::LevelMarker;
        } else if (word == "listid") {
            if (s.destination == Destination::ListTable) {
                m_lists[parameter] = std::move(m_lists[m_currentList]);
                m_lists.erase(-1);
                m_currentList = parameter;
            } else {
                m_currentList = parameter;
            }
        } else if (word == "ls" && s.destination == Destination::ListOverrideTable) {
            m_listOverrides[parameter] = m_currentList;
        }
        return;
    }
    if (s.destination == Destination::Picture) {
        if (!m_picture)
            return;
        Picture& p = *m_picture;
        if (word == "pngblip")
            p.type = "image/png";
        else if (word == "jpegblip")
            p.type = "image/jpeg";
        else if (word == "emfblip")
            p.type = "image/x-emf";
        else if (word == "wmetafile")
            p.type = "image/x-wmf";
        else if (word == "macpict")
            p.type = "image/x-pict";
        else if (word == "dibitmap" || word == "wbitmap")
            p.type = "image/x-dib";
        else if (word == "picw")
            p.pixelWidth = parameter;
        else if (word == "pich")
            p.pixelHeight = parameter;
        else if (word == "picwgoal")
            p.goalWidth = parameter;
        else if (word == "pichgoal")
            p.goalHeight = parameter;
        else if (word == "picscalex" && parameter > 0)
            p.scaleX = parameter;
        else if (word == "picscaley" && parameter > 0)
            p.scaleY = parameter;
        return;
    }
    if (s.destination == Destination::NeXTGraphic) {
        if (word == "width")
            m_graphicWidth = parameter;
        else if (word == "height")
            m_graphicHeight = parameter;
        return;
    }

    CharacterState& c = s.character;
    ParagraphState& p = s.paragraph;
    auto twips = [&] { return parameter / 20.0; };

    // Document.
    if (word == "ansi")
        m_codePage = 1252;
    else if (word == "mac")
        m_codePage = 10000;
    else if (word == "pc")
        m_codePage = 437;
    else if (word == "pca")
        m_codePage = 850;
    else if (word == "ansicpg" && iconvNameOfCodePage(parameter))
        m_codePage = parameter;
    else if (word == "deff")
        m_defaultFont = parameter;
    else if (word == "uc")
        s.unicodeSkip = std::clamp(parameter, 0, 16);
    else if (word == "fonttbl")
        s.destination = Destination::FontTable;
    else if (word == "colortbl") {
        s.destination = Destination::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
    } else if (word == "info")
        s.destination = Destination::Info;
    else if (word == "title" || word == "author" || word == "subject" || word == "keywords" || word == "doccomm" ||
             word == "company" || word == "copyright") {
        if (s.destination == Destination::Info || (word == "company" && s.starred)) {
            s.destination = Destination::Info;
            s.info = word == "title"      ? InfoField::Title
                     : word == "author"   ? InfoField::Author
                     : word == "subject"  ? InfoField::Subject
                     : word == "keywords" ? InfoField::Keywords
                     : word == "doccomm"  ? InfoField::Comment
                     : word == "company"  ? InfoField::Company
                                          : InfoField::Copyright;
        }
    } else if (s.destination == Destination::Info) {
        if (first && s.info == InfoField::None)
            s.destination = Destination::Skip; // dates, counts and other info items
    } else if (word == "paperw")
        m_document.paperWidth = twips();
    else if (word == "paperh")
        m_document.paperHeight = twips();
    else if (word == "margl")
        m_document.leftMargin = twips();
    else if (word == "margr")
        m_document.rightMargin = twips();
    else if (word == "margt")
        m_document.topMargin = twips();
    else if (word == "margb")
        m_document.bottomMargin = twips();
    else if (word == "deftab")
        m_document.defaultTabInterval = twips();
    else if (word == "listtable")
        s.destination = Destination::ListTable;
    else if (word == "listoverridetable")
        s.destination = Destination::ListOverrideTable;
    else if (word == "stylesheet")
        s.destination = Destination::StyleSheet;
    else if (word == "s")
        applyStyle(parameter);
    else if (word == "cs")
        applyStyle(int64_t{parameter} + CharacterStyleOffset);
    // Character formatting.
    else if (word == "plain")
        c = CharacterState{};
    else if (word == "f")
        c.font = parameter;
    else if (word == "fs")
        c.halfPoints = std::clamp(value, 1, 32000);
    else if (word == "b")
        c.bold = value != 0;
    else if (word == "i")
        c.italic = value != 0;
    else if (word == "v")
        c.hidden = value != 0;
    else if (word == "ul")
        c.underline = value ? UnderlineStyle::Single : 0;
    else if (word == "ulnone")
        c.underline = 0;
    else if (word == "uldb")
        c.underline = UnderlineStyle::Double;
    else if (word == "ulth")
        c.underline = UnderlineStyle::Thick;
    else if (word == "ulw")
        c.underline = UnderlineStyle::Single | UnderlineStyle::ByWord;
    else if (word == "uld")
        c.underline = UnderlineStyle::Single | UnderlineStyle::PatternDot;
    else if (word == "uldash")
        c.underline = UnderlineStyle::Single | UnderlineStyle::PatternDash;
    else if (word == "uldashd")
        c.underline = UnderlineStyle::Single | UnderlineStyle::PatternDashDot;
    else if (word == "uldashdd")
        c.underline = UnderlineStyle::Single | UnderlineStyle::PatternDashDotDot;
    else if (word == "ulthd")
        c.underline = UnderlineStyle::Thick | UnderlineStyle::PatternDot;
    else if (word == "ulthdash")
        c.underline = UnderlineStyle::Thick | UnderlineStyle::PatternDash;
    else if (word == "ulthdashd")
        c.underline = UnderlineStyle::Thick | UnderlineStyle::PatternDashDot;
    else if (word == "ulthdashdd")
        c.underline = UnderlineStyle::Thick | UnderlineStyle::PatternDashDotDot;
    else if (word == "ulwave" || word == "ulldash" || word == "ulhwave" || word == "uloldash")
        c.underline = UnderlineStyle::Single;
    else if (word == "strike")
        c.strike = value ? UnderlineStyle::Single : 0;
    else if (word == "striked")
        c.strike = value ? UnderlineStyle::Double : 0;
    else if (word == "cf")
        c.foreground = parameter;
    else if (word == "cb" || word == "chcbpat" || word == "highlight")
        c.background = parameter;
    else if (word == "super")
        c.superscript = 1;
    else if (word == "sub")
        c.superscript = -1;
    else if (word == "nosupersub")
        c.superscript = 0;
    else if (word == "up")
        c.baselineHalfPoints = hasParameter ? parameter : 6;
    else if (word == "dn")
        c.baselineHalfPoints = -(hasParameter ? parameter : 6);
    // Paragraph formatting.
    else if (word == "pard")
        p = ParagraphState{};
    else if (word == "pardirnatural")
        p.present = true;
    else if (word == "ql" || word == "qr" || word == "qc" || word == "qj") {
        p.present = true;
        p.style.alignment = word == "ql"   ? TextAlignment::Left
                            : word == "qr" ? TextAlignment::Right
                            : word == "qc" ? TextAlignment::Center
                                           : TextAlignment::Justified;
    } else if (word == "li" || word == "lin") {
        p.present = true;
        double first = p.style.firstLineHeadIndent - p.style.headIndent;
        p.style.headIndent = twips();
        p.style.firstLineHeadIndent = p.style.headIndent + first;
    } else if (word == "fi") {
        p.present = true;
        p.style.firstLineHeadIndent = p.style.headIndent + twips();
    } else if (word == "ri" || word == "rin") {
        p.present = true;
        p.style.tailIndent = -twips();
    } else if (word == "tqr" || word == "tqc" || word == "tqdec") {
        p.nextTabAlignment = word == "tqc" ? TextAlignment::Center : TextAlignment::Right;
    } else if (word == "tx" || word == "tb") {
        p.present = true;
        p.style.tabStops.push_back({p.nextTabAlignment, twips()});
        p.nextTabAlignment = TextAlignment::Left;
    } else if (word == "sl") {
        p.present = true;
        p.lineSpacingTwips = parameter;
        if (parameter > 0) {
            p.style.minimumLineHeight = twips();
        } else if (parameter < 0) {
            p.style.minimumLineHeight = p.style.maximumLineHeight = -twips();
        }
    } else if (word == "slmult") {
        if (parameter == 1 && p.lineSpacingTwips > 0) {
            p.style.minimumLineHeight = 0;
            p.style.lineHeightMultiple = p.lineSpacingTwips / 240.0;
        }
    } else if (word == "slleading") {
        p.present = true;
        p.style.lineSpacing = twips();
    } else if (word == "slminimum") {
        p.present = true;
        p.style.minimumLineHeight = twips();
    } else if (word == "slmaximum") {
        p.present = true;
        p.style.maximumLineHeight = twips();
    } else if (word == "sa") {
        p.present = true;
        p.style.paragraphSpacing = twips();
    } else if (word == "sb") {
        p.present = true;
        p.style.paragraphSpacingBefore = twips();
    } else if (word == "ls")
        p.listOverride = parameter;
    else if (word == "ilvl")
        p.listLevel = std::clamp(parameter, 0, 8);
    // Text.
    else if (word == "par" || word == "sect")
        endParagraph();
    else if (word == "line")
        emit(u"\u2028");
    else if (word == "tab" || word == "cell" || word == "nestcell")
        emit(u"\t");
    else if ((word == "row" || word == "nestrow") && p.inTable)
        endRow();
    else if (word == "row" || word == "nestrow")
        endParagraph();
    else if (word == "trowd")
        m_declaredCells = 0;
    else if (word == "cellx")
        ++m_declaredCells;
    else if (word == "intbl")
        p.inTable = true;
    else if (word == "chftn" && m_includeNotes) {
        // The automatic number of a note read with the text: a new one at the reference in the body, the same
        // one in the note.
        if (m_noteDepth == 0)
            ++m_noteNumber;
        const std::string number = std::to_string(m_noteNumber);
        emit(std::u16string(number.begin(), number.end()));
    } else if (word == "emdash")
        emit(u"\u2014");
    else if (word == "endash")
        emit(u"\u2013");
    else if (word == "bullet")
        emit(u"\u2022");
    else if (word == "lquote")
        emit(u"\u2018");
    else if (word == "rquote")
        emit(u"\u2019");
    else if (word == "ldblquote")
        emit(u"\u201C");
    else if (word == "rdblquote")
        emit(u"\u201D");
    else if (word == "emspace")
        emit(u"\u2003");
    else if (word == "enspace")
        emit(u"\u2002");
    else if (word == "qmspace")
        emit(u"\u2005");
    else if (word == "zwj")
        emit(u"\u200D");
    else if (word == "zwnj")
        emit(u"\u200C");
    // Fields, pictures, attachments.
    else if (word == "field")
        m_fields.push_back({m_stack.size() - 1, {}, 0, false});
    else if (word == "fldinst")
        s.destination = Destination::FieldInstruction;
    else if (word == "fldrslt") {
        s.destination = Destination::Text;
        if (!m_fields.empty()) {
            m_fields.back().resultStart = m_out.length();
            m_fields.back().hasResult = true;
        }
    } else if (word == "pict") {
        s.destination = Destination::Picture;
        m_picture = Picture{};
        m_picture->depth = m_stack.size() - 1;
    } else if (word == "object")
        s.destination = Destination::Object;
    else if (word == "NeXTGraphic") {
        s.destination = Destination::NeXTGraphic;
        m_nextGraphicBytes.clear();
        m_graphicWidth = m_graphicHeight = 0;
    }
}

} // namespace

std::optional<MutableAttributedString> RTFReader::read(const Data& data, DocumentAttributes* documentAttributes,
                                                       Error* error, const AttachmentResolver& resolver,
                                                       bool includeNotes) {
    RTFDocumentReader reader(data, resolver, includeNotes);
    if (!reader.run(error))
        return std::nullopt;
    if (documentAttributes)
        *documentAttributes = reader.documentAttributes();
    return std::move(reader.result());
}

} // namespace platform
