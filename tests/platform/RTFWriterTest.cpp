/*
 * Writes attributed strings as RTF, reads them back with RTFReader and expects the same text and
 * attributes, so writer and reader are checked as a pair. rtfWriterReadBack does one such trip,
 * taking the document properties to write and returning those read through a pointer. As a fault
 * shared by both sides would cancel out in a round trip, the escaping of text is also compared
 * with literal RTF. The last test starts from documents made by other programs and checks that a
 * second reading equals the first.
 */
#include "platform/text/RTFWriter.h"

#include "platform/text/RTFReader.h"

#include "AttributedStringTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using texttest::pngBytes;
using texttest::with;

namespace {

// The head of a 5 x 2 JPEG: enough for its type and size.
Data jpegBytes() {
    static const uint8_t bytes[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x02, 0x00, 0x05, 0x03,
                                    0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xD9};
    return Data(bytes, sizeof bytes);
}

// Sets the display size explicitly so that it is part of what has to survive. The reader builds an
// attachment object of its own, so the round trips below compare equal only if attachments are
// compared by their contents and not by pointer.
AttachmentRef picture(const std::string& name, const Data& bytes, double width, double height) {
    TextAttachment attachment = TextAttachment::withContents(name, bytes);
    attachment.width = width;
    attachment.height = height;
    return std::make_shared<TextAttachment>(attachment);
}

// The properties in written go to the writer, and document, if given, receives what the reader
// finds. When the read fails the RTF is printed and an empty string returned, which then also
// fails the caller's comparison.
MutableAttributedString rtfWriterReadBack(const AttributedString& text, DocumentAttributes* document = nullptr,
                                 const DocumentAttributes& written = {}) {
    Data rtf = text.RTFFromRange(text.fullRange(), written);
    auto read = RTFReader::read(rtf, document);
    EXPECT_TRUE(read) << rtf.string();
    return read ? *read : MutableAttributedString();
}

} // namespace

TEST(RTFWriter, WhatItWritesReadsBackEqual) {
    // The values are chosen to be exact in RTF's units, because equality here allows no rounding:
    // -12.5 points are -250 twips, 150.5 are 3010, and a line multiple of 1.25 is 300 / 240. A
    // length such as 0.33 points would not come back equal.
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::Justified;
    paragraph.headIndent = 36;
    paragraph.firstLineHeadIndent = 18;
    paragraph.tailIndent = -12.5;
    paragraph.tabStops = {{TextAlignment::Left, 28}, {TextAlignment::Right, 100}, {TextAlignment::Center, 150.5}};
    paragraph.lineHeightMultiple = 1.25;
    paragraph.lineSpacing = 2;
    paragraph.minimumLineHeight = 10;
    paragraph.maximumLineHeight = 30;
    paragraph.paragraphSpacing = 6;
    paragraph.paragraphSpacingBefore = 3;
    ParagraphStyle list;
    // Two nested lists put the paragraph on the second level. That level has text around its
    // marker and starts at 4, so both must be carried through the list table.
    list.textLists = {{"{disc}", 0, 1}, {"({lower-roman})", 0, 4}};

    struct Case {
        const char* name;
        std::string text;
        // The same care for exact values applies here: 13.5 points are 27 half points, and the
        // colour parts 0.2, 0.4 and 0.6 are 51, 102 and 153 of 255.
        TextAttributes attributes;
    } cases[] = {
        {"plain", "Line one\n\ttabbed {braces} \\ back\\slash\nlast", {}},
        {"unicode",
         "Caf\xC3\xA9 \xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xE2\x82\xAC\xC2\xA0x\xE2\x80\xA8y",
         {}},
        {"font", "Font", with(Attribute::Font, FontDescriptor{"Times New Roman", "", 13.5, false, true})},
        {"face", "Face", with(Attribute::Font, FontDescriptor{"Helvetica", "Light", 9, false, false})},
        {"bold", "Bold", with(Attribute::Font, FontDescriptor{"Helvetica", "Bold", 12, true, false})},
        {"foreground", "Fore", with(Attribute::ForegroundColor, Color::rgb(0.2, 0.4, 0.6))},
        {"background", "Back", with(Attribute::BackgroundColor, Color::rgb(1, 1, 0))},
        {"underline", "U", with(Attribute::UnderlineStyle, UnderlineStyle::Single)},
        {"double underline", "U", with(Attribute::UnderlineStyle, UnderlineStyle::Double)},
        {"thick dashes", "U", with(Attribute::UnderlineStyle, UnderlineStyle::Thick | UnderlineStyle::PatternDash)},
        {"dotted", "U", with(Attribute::UnderlineStyle, UnderlineStyle::Single | UnderlineStyle::PatternDot)},
        {"by word", "U", with(Attribute::UnderlineStyle, UnderlineStyle::Single | UnderlineStyle::ByWord)},
        {"strike", "S", with(Attribute::StrikethroughStyle, UnderlineStyle::Single)},
        {"double strike", "S", with(Attribute::StrikethroughStyle, UnderlineStyle::Double)},
        {"superscript", "2", with(Attribute::Superscript, int64_t(1))},
        {"subscript", "2", with(Attribute::Superscript, int64_t(-1))},
        {"raised", "r", with(Attribute::BaselineOffset, 3.5)},
        {"lowered", "l", with(Attribute::BaselineOffset, -2.0)},
        {"link", "site", with(Attribute::Link, TextLink{"https://example.com/a?b=1&c={x}", true})},
        {"citation field", "(Smith, 12)", with(Attribute::FieldInstruction, std::string("CITATION {AB-1} \\p 12"))},
        {"paragraph", "first\nsecond\n", with(Attribute::ParagraphStyle, paragraph)},
        {"list", "\t\xE2\x80\xA2\titem\n", with(Attribute::ParagraphStyle, list)},
        {"png", "\xEF\xBF\xBC", with(Attribute::Attachment, picture("Picture1.png", pngBytes(), 40, 30))},
        {"jpeg", "\xEF\xBF\xBC", with(Attribute::Attachment, picture("Picture1.jpg", jpegBytes(), 5, 2))},
    };
    for (const Case& c : cases) {
        // Each case alone, and between plain neighbours (whole paragraphs for paragraph styles).
        MutableAttributedString alone(c.text, c.attributes);
        EXPECT_EQ(rtfWriterReadBack(alone), alone) << c.name << "\n" << alone.RTFFromRange(alone.fullRange()).string();
        // A paragraph style holds for a whole paragraph, so those cases need newlines between them
        // and their neighbours. With a space instead, "before" would share a paragraph with the
        // styled text. The plain neighbours show an attribute that is not switched off again.
        bool paragraphs = c.attributes.paragraphStyle.has_value();
        MutableAttributedString mixed(paragraphs ? "before\n" : "before ");
        mixed.appendAttributedString(alone);
        mixed.appendString(std::string_view(paragraphs ? "after" : " after"), {});
        EXPECT_EQ(rtfWriterReadBack(mixed), mixed) << c.name << "\n" << mixed.RTFFromRange(mixed.fullRange()).string();
    }
}

TEST(RTFWriter, LinksAcrossRunsAndParagraphsStayOneLink) {
    MutableAttributedString text("one two\nthree");
    // The range covers "e two\nthr": it starts and ends within words and crosses the paragraph
    // break. The font set next on "tw" splits the link further into runs of different formatting.
    text.addAttribute(Attribute::Link, TextLink{"http://x.org/", true}, {2, 9});
    text.addAttribute(Attribute::Font, FontDescriptor{"Courier", "", 10, true, false}, {4, 2});
    MutableAttributedString read = rtfWriterReadBack(text);
    EXPECT_EQ(read, text);
    Range range;
    // Index 5 lies in the Courier run, yet the range asked for is that of the link, which must be
    // rejoined over both the font change and the newline.
    read.attributeAtIndex(Attribute::Link, 5, &range);
    EXPECT_EQ(range, (Range{2, 9}));
}

TEST(RTFWriter, DocumentAttributesAndRanges) {
    DocumentAttributes written;
    // The braces in the title and the non-ASCII letter in the author need escaping in the info
    // group too.
    written.title = "T {1}";
    written.author = "\xC3\x85sa";
    written.company = "Firm";
    written.paperWidth = 612;
    written.paperHeight = 792;
    written.leftMargin = written.rightMargin = 72;
    written.topMargin = written.bottomMargin = 36;
    written.defaultTabInterval = 28;
    DocumentAttributes read;
    rtfWriterReadBack(AttributedString("x"), &read, written);
    // Set only now, after writing, because the reader fills in the type by itself and the
    // comparison covers it.
    written.documentType = DocumentType::RTF;
    EXPECT_EQ(read, written);

    MutableAttributedString text("abcdef", with(Attribute::Superscript, int64_t(1)));
    // Writes only "cde", from the middle of a single run, so the writer has to cut the run and
    // still open its superscript.
    auto part = RTFReader::read(text.RTFFromRange({2, 3}));
    EXPECT_EQ(*part, text.attributedSubstringFromRange({2, 3}));
}

TEST(RTFWriter, EscapesTextForRTF) {
    struct Case {
        std::u16string text;
        std::string rtf;
    } cases[] = {
        {u"a{b}\\", "a\\{b\\}\\\\"},
        {u"\t\u00A0\u2028", "\\tab \\~\\line "},
        {u"\u00E9\u20AC", "\\u233\\'e9\\u8364\\'80"},
        {u"\u03A9", "\\u937?"},
        {u"\U0001F600", "\\u-10179?\\u-8704?"},
        {u"\x01\uFFFC", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RTFWriter::escapedText(c.text), c.rtf);
}

TEST(RTFWriter, DocumentsFromOtherWritersSurviveARoundTrip) {
    std::vector<std::string> paths;
    for (const char* name : {"formatting", "colours", "hyperlink", "picture", "table", "unicode"})
        paths.push_back(testsupport::fixturePath(std::string("rtf/libreoffice-") + name + ".rtf"));
    // The shared samples are added when they are installed; otherwise the test runs on the
    // fixtures alone.
    if (std::string shared = testsupport::sharedDataPath("rtf/rtfparserkit"); !shared.empty())
        for (const char* name : {"testTextConversion.rtf", "test10001Encoding.rtf", "testUnicode.rtf", "testUpr.rtf"})
            paths.push_back(shared + "/" + name);
    for (const std::string& path : paths) {
        DocumentAttributes document;
        auto first = RTFReader::read(Data::contentsOfFile(path), &document);
        ASSERT_TRUE(first) << path;
        // The document properties of the first reading are handed to the writer as well. The
        // comparison is between the two readings and not with the source file, so what the reader
        // leaves out at first does not count here.
        auto second = RTFReader::read(first->RTFFromRange(first->fullRange(), document));
        ASSERT_TRUE(second) << path;
        EXPECT_EQ(*second, *first) << path;
    }
}
