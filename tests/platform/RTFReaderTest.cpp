/*
 * Reads RTF from string literals, LibreOffice fixtures and an optional shared sample, and compares
 * the resulting text, attributes and document properties with fixed values. Many literal cases go
 * through readRTF, which turns a failed read into a reported failure and an empty string;
 * attributesOf then finds a word in the result and returns the formatting at that place. Cases
 * that expect a failure or ask for notes call RTFReader::read themselves, to see the error or pass
 * the extra arguments. The tests share no state, so they can run in any order.
 */
#include "platform/text/RTFReader.h"

#include "support/TestSupport.h"

#include "AttributedStringTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A function that returns a value cannot use the ASSERT macros, so a failed read is recorded with
// its RTF and the reader's message, and the caller goes on with an empty string.
MutableAttributedString readRTF(const std::string& rtf, DocumentAttributes* document = nullptr) {
    Error error;
    auto text = RTFReader::read(Data(rtf), document, &error);
    EXPECT_TRUE(text) << rtf << ": " << error.localizedDescription();
    return text ? *text : MutableAttributedString();
}

// The attributes of the first occurrence of `word` in the text.
TextAttributes attributesOf(const AttributedString& text, const std::string& word) {
    // find gives a byte offset into UTF-8, but attributesAtIndex takes a position in the
    // attributed string's own units. Making a string of the text before the word and taking its
    // length converts the one into the other: after a single bullet the offset is 3 and the
    // position 1.
    size_t index = text.string().find(word);
    EXPECT_NE(index, std::string::npos) << word;
    // Words looked up here are ASCII and follow ASCII or BMP text only in UTF-8 order.
    return text.attributesAtIndex(AttributedString(text.string().substr(0, index)).length());
}

} // namespace

TEST(RTFReader, LibreOfficeDocumentsGiveTheirPlainText) {
    for (const char* name : {"formatting", "colours", "hyperlink", "picture", "table", "unicode"}) {
        // Each fixture is a pair of files with one base name: the .rtf is read, and the .txt holds
        // the expected text byte for byte, so a missing or extra final newline counts as a
        // difference.
        std::string base = testsupport::fixturePath(std::string("rtf/libreoffice-") + name);
        auto text = AttributedString::fromData(Data::contentsOfFile(base + ".rtf"));
        ASSERT_TRUE(text) << name;
        EXPECT_EQ(text->string(), Data::contentsOfFile(base + ".txt").string()) << name;
    }
}

TEST(RTFReader, LibreOfficeFormatting) {
    auto read = [](const char* name) {
        return *AttributedString::fromData(
            Data::contentsOfFile(testsupport::fixturePath(std::string("rtf/libreoffice-") + name + ".rtf")));
    };
    MutableAttributedString formatting = read("formatting");
    EXPECT_TRUE(attributesOf(formatting, "bold").font->bold);
    EXPECT_FALSE(attributesOf(formatting, "bold").font->italic);
    EXPECT_TRUE(attributesOf(formatting, "italic").font->italic);
    EXPECT_EQ(attributesOf(formatting, "bold").font->family, "Liberation Serif");
    EXPECT_EQ(attributesOf(formatting, "Plain").font->family, "Liberation Serif"); // from the style sheet
    EXPECT_EQ(attributesOf(formatting, "under").underlineStyle, UnderlineStyle::Single);
    EXPECT_EQ(attributesOf(formatting, "struck").strikethroughStyle, UnderlineStyle::Single);
    // The newline in the search word picks a 2 that ends its paragraph, not just the first 2 in
    // the text. The raised digit is expected as a baseline offset, not as a superscript level.
    EXPECT_EQ(attributesOf(formatting, "2\n").baselineOffset, 4.0);
    EXPECT_EQ(attributesOf(formatting, "Centred").paragraphStyle->alignment, TextAlignment::Center);
    EXPECT_EQ(attributesOf(formatting, "Plain").paragraphStyle->alignment, TextAlignment::Left);

    MutableAttributedString colours = read("colours");
    EXPECT_EQ(attributesOf(colours, "Red").foregroundColor, Color::rgb(1, 0, 0));
    EXPECT_EQ(attributesOf(colours, "Blue").foregroundColor, Color::rgb(0, 0, 1));
    EXPECT_EQ(attributesOf(colours, "Marked").backgroundColor, Color::rgb(1, 1, 0));

    MutableAttributedString link = read("hyperlink");
    Range range;
    // Index 5 only has to fall somewhere inside the link. The range comes back as the full extent
    // of the attribute, so the check on its substring shows that the link neither stops short nor
    // runs into the text around it.
    AttributeValue target = link.attributeAtIndex(Attribute::Link, 5, &range);
    EXPECT_EQ(std::get<TextLink>(target).target, "https://example.com/page?a=1");
    EXPECT_EQ(link.substring(range), "the site");

    MutableAttributedString picture = read("picture");
    AttachmentRef attachment = picture.attributesAtIndex(7).attachment;
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->type, "image/png");
    int width = 0, height = 0;
    // The pixel size is taken from the image bytes themselves, so 4 by 3 shows that the picture
    // data came through whole enough to be recognised, independently of the display width checked
    // below.
    EXPECT_TRUE(imagePixelSize(attachment->contents, width, height));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    // Sixty twips are 3 points, and a scale of 1000 percent makes them 30, so the display width is
    // not the 4 pixels of the image.
    EXPECT_EQ(attachment->width, 30); // \picwgoal60 at \picscalex1000
}

TEST(RTFReader, SharedSampleGivesItsExactPlainText) {
    std::string rtf = testsupport::sharedDataPath("rtf/rtfparserkit/testTextConversion.rtf");
    // An empty path means that the shared samples are not installed; the test then counts as
    // skipped, not failed.
    if (rtf.empty())
        GTEST_SKIP() << "shared sample files are not present";
    auto text = AttributedString::fromData(Data::contentsOfFile(rtf));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(),
              Data::contentsOfFile(testsupport::sharedDataPath("rtf/rtfparserkit/testTextConversion.txt")).string());
}

TEST(RTFReader, CharactersInCodePagesAndUnicode) {
    struct Case {
        std::string rtf;
        // Expected text in UTF-8. Some literals are split after a hex escape because the next
        // letter, such as b or c, is itself a hex digit and C++ would read it into the escape.
        std::string text;
    } cases[] = {
        {"{\\rtf1\\ansi \\'80 \\'e9\\'E9}", "\xE2\x82\xAC \xC3\xA9\xC3\xA9"},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}", "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"{\\rtf1\\mac \\'8e}", "\xC3\xA9"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 Gothic;}}\\f0 \\'82\\'a0}", "\xE3\x81\x82"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset161 G;}}\\f1 \\'d9}", "\xCE\xA9"},
        {"{\\rtf1\\uc1 a\\u8364?b}", "a\xE2\x82\xAC"
                                     "b"},
        {"{\\rtf1\\uc2 a\\u8364\\'80\\'80b}", "a\xE2\x82\xAC"
                                              "b"},
        {"{\\rtf1\\uc0 \\u8226 x}", "\xE2\x80\xA2x"},
        {"{\\rtf1 \\u-3913?}", "\xEF\x82\xB7"},
        {"{\\rtf1 \\u-10179?\\u-8704?}", "\xF0\x9F\x98\x80"},
        {"{\\rtf1 {\\uc3 \\u1234 a}bc}", "\xD3\x92"
                                         "bc"}, // the group ends the skipping
        {"{\\rtf1 a\\tab b\\line c\\~d\\emdash\\{\\}\\\\}", "a\tb\xE2\x80\xA8"
                                                            "c\xC2\xA0"
                                                            "d\xE2\x80\x94{}\\"},
        {"{\\rtf1 one\\par two\\\ntwo\r\nb}", "one\ntwo\ntwob"},
        {"{\\rtf1 {\\*\\unknown skipped}{\\stylesheet{x;}}{\\info{\\title T}}shown}", "shown"},
        {"{\\rtf1 A\\cell B\\cell\\row C\\par}", "A\tB\t\nC\n"},
        {"{\\rtf1 {\\listtext\\'95\\tab}item\\par}", "\xE2\x80\xA2\titem\n"},
        {"{\\rtf1 {\\v hidden}seen}", "seen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readRTF(c.rtf).string(), c.text) << c.rtf;
}

// Covers a link, a field of another kind and a field with no result. A link's \l switch is joined
// to the address after a #, and any other instruction is kept as text, trimmed of its outer spaces
// and with its RTF escapes undone. Four backslashes in the literal are two in the RTF, which stand
// for one in the instruction.
TEST(RTFReader, Fields) {
    MutableAttributedString text =
        readRTF("{\\rtf1 a{\\field{\\*\\fldinst{HYPERLINK \"http://x.org/a b\" \\\\l \"top\"}}{\\fldrslt{\\b link}}}"
                " {\\field{\\*\\fldinst{ CITATION \\{AB-12\\} \\\\p 12 }}{\\fldrslt (Author, 12)}}"
                "{\\field{\\*\\fldinst PAGE}}z}");
    EXPECT_EQ(text.string(), "alink (Author, 12)z");
    Range range;
    auto link = std::get<TextLink>(text.attributeAtIndex(Attribute::Link, 1, &range));
    EXPECT_EQ(link.target, "http://x.org/a b#top");
    EXPECT_TRUE(link.isURL);
    // Position 0 is the plain a, so the link covers just the four letters of its result, although
    // the address and the \l switch come before them in the source.
    EXPECT_EQ(range, (Range{1, 4}));
    // The text before the second field, "alink ", takes positions 0 to 5, so 7 lies inside
    // "(Author, 12)" and 18 is the final z.
    auto instruction = std::get<std::string>(text.attributeAtIndex(Attribute::FieldInstruction, 7, &range));
    EXPECT_EQ(instruction, "CITATION {AB-12} \\p 12");
    EXPECT_EQ(text.substring(range), "(Author, 12)");
    EXPECT_FALSE(text.attributesAtIndex(18).fieldInstruction); // a field without a result leaves nothing
}

// Each picture must become one attachment character between a and b. The second case gives the
// same picture twice, as \shppict and as the \nonshppict alternative for older readers, and only
// the first may appear. In the \bin3 case the three bytes after the space are raw data, so the
// braces among them must not open or close a group.
TEST(RTFReader, PicturesOfEveryKind) {
    struct Case {
        std::string group;
        std::string type;
        std::string bytes;
        // Expected display width in points. A goal of 80 twips gives 4; 200 twips are 10 points,
        // halved by \picscalex50 to 5. Without a goal, the metafile's \picw2540 counts hundredths
        // of a millimetre, which is one inch or 72 points. With no size given at all the width
        // stays 0.
        double width;
    } cases[] = {
        {"{\\pict\\pngblip\\picw4\\pich3\\picwgoal80\\pichgoal60 89504e47 0d0a1a0a}", "image/png", "\x89PNG\r\n\x1a\n",
         4},
        {"{\\*\\shppict{\\pict\\jpegblip\\picwgoal200\\pichgoal100\\picscalex50\\picscaley50 ffd8ffe0}}"
         "{\\nonshppict{\\pict\\wmetafile8 0102}}",
         "image/jpeg", "\xFF\xD8\xFF\xE0", 5},
        {"{\\pict\\wmetafile8\\picw2540\\pich2540 0102030}", "image/x-wmf", "\x01\x02\x03", 72},
        {"{\\pict\\emfblip\\bin3 \x01{}}", "image/x-emf", "\x01{}", 0},
        {"{\\pict\\macpict abcdef}", "image/x-pict", "\xAB\xCD\xEF", 0},
    };
    for (const Case& c : cases) {
        MutableAttributedString text = readRTF("{\\rtf1 a" + c.group + "b}");
        // This has to be an ASSERT, because the lookup at index 1 below relies on the attachment
        // character standing there.
        ASSERT_EQ(text.string(), "a\xEF\xBF\xBC"
                                 "b")
            << c.group;
        AttachmentRef attachment = text.attributesAtIndex(1).attachment;
        ASSERT_TRUE(attachment);
        EXPECT_EQ(attachment->type, c.type);
        EXPECT_EQ(attachment->contents.string(), c.bytes);
        EXPECT_EQ(attachment->width, c.width) << c.group;
    }
}

// One document exercises the font table without inner groups, the list tables, the info group,
// page size and paragraph settings. A paragraph reaches its list in steps: \ls1 names an override,
// the override names list id 7, and \ilvl1 picks the second level of that list.
TEST(RTFReader, ParagraphsListsAndDocumentAttributes) {
    DocumentAttributes document;
    MutableAttributedString text = readRTF(
        "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0\\fswiss Helvetica-Bold;\\f1 Times;}"
        "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid{\\listlevel\\levelnfc23{\\*\\levelmarker \\{disc\\}}"
        "{\\leveltext\\'01\\uc0\\u8226 ;}{\\levelnumbers;}}{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext;}}"
        "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
        "{\\info{\\title My title}{\\author Ann}{\\*\\company Firm}{\\creatim\\yr2020}}"
        "\\paperw11900\\paperh16840\\margl1440\n"
        "\\pard\\qr\\li720\\fi-360\\ri240\\tx1000\\tqc\\tx2000\\sl360\\slmult1\\sa120\\sb60 "
        "\\f0\\fs28 first\\par\\pard\\ls1\\ilvl1 {\\listtext\t3.\t}second\\par\\pard third}",
        &document);
    EXPECT_EQ(text.string(), "first\n\t3.\tsecond\nthird");
    const ParagraphStyle& first = *text.attributesAtIndex(0).paragraphStyle;
    EXPECT_EQ(first.alignment, TextAlignment::Right);
    // Lengths in RTF are twips, twenty to the point, so \li720 is 36. The \fi value is relative to
    // that indent: 720 - 360 = 360 twips, or 18 points. The right indent is measured inwards from
    // the margin and therefore comes out negative.
    EXPECT_EQ(first.headIndent, 36);
    EXPECT_EQ(first.firstLineHeadIndent, 18);
    EXPECT_EQ(first.tailIndent, -12);
    EXPECT_EQ(first.tabStops, (std::vector<TextTab>{{TextAlignment::Left, 50}, {TextAlignment::Center, 100}}));
    // With \slmult1 the \sl value counts in 240ths of a line, so 360 / 240 = 1.5 is a multiple and
    // not a height in points.
    EXPECT_EQ(first.lineHeightMultiple, 1.5);
    EXPECT_EQ(first.paragraphSpacing, 6);
    EXPECT_EQ(first.paragraphSpacingBefore, 3);
    EXPECT_EQ(text.attributesAtIndex(5).paragraphStyle, first); // the newline belongs to its paragraph
    FontDescriptor font = *text.attributesAtIndex(0).font;
    // The name "Helvetica-Bold" is split at the hyphen into family and face, and the face alone
    // makes the font bold, as the text has no \b. \fs counts half points, so 28 is 14.
    EXPECT_EQ(font, (FontDescriptor{"Helvetica", "Bold", 14, true, false}));

    const ParagraphStyle& second = *text.attributesAtIndex(6).paragraphStyle;
    // An item on level 1 carries the lists of both levels, outermost first. The first level takes
    // its marker from \levelmarker; the second has none, so {decimal} follows from \levelnfc0,
    // with the start number 3 from \levelstartat3.
    EXPECT_EQ(second.textLists, (std::vector<TextList>{{"{disc}", 0, 1}, {"{decimal}", 0, 3}}));
    // \pard drops the list and indents of the paragraph before, and with nothing set after it
    // there is no paragraph style at all.
    EXPECT_FALSE(text.attributesAtIndex(text.length() - 1).paragraphStyle);

    EXPECT_EQ(document.documentType, DocumentType::RTF);
    EXPECT_EQ(document.title, "My title");
    EXPECT_EQ(document.author, "Ann");
    EXPECT_EQ(document.company, "Firm");
    EXPECT_EQ(document.paperWidth, 595);
    EXPECT_EQ(document.paperHeight, 842);
    EXPECT_EQ(document.leftMargin, 72);
}

// The style without a number is style 0. Heading is based on it and so gets Times at 10 points
// from \fs20, then adds its own bold and centring. Emphasis is a character style: it changes the
// font to Arial italic but leaves the size of the surrounding text.
TEST(RTFReader, StyleSheetFormattingApplies) {
    MutableAttributedString text =
        readRTF("{\\rtf1{\\fonttbl\\f0 Times;\\f1 Arial;}"
                "{\\stylesheet{\\f0\\fs20 Normal;}{\\s1\\sbasedon0\\snext1\\qc\\b Heading;}"
                "{\\*\\cs5\\additive\\i\\f1 Emphasis;}{\\s2\\sbasedon3 Loop;}{\\s3\\sbasedon2\\i Loop;}}"
                "\\pard\\plain\\s1 Head\\par\\pard\\plain\\s0 body {\\cs5 stress}\\par\\pard\\plain\\s2 loop\\par}");
    EXPECT_EQ(text.string(), "Head\nbody stress\nloop\n");
    EXPECT_EQ(text.attributesAtIndex(0).font, (FontDescriptor{"Times", "", 10, true, false}));
    EXPECT_EQ(text.attributesAtIndex(0).paragraphStyle->alignment, TextAlignment::Center);
    EXPECT_EQ(text.attributesAtIndex(5).font, (FontDescriptor{"Times", "", 10, false, false}));
    EXPECT_FALSE(text.attributesAtIndex(5).paragraphStyle);
    EXPECT_EQ(attributesOf(text, "stress").font, (FontDescriptor{"Arial", "", 10, false, true}));
    EXPECT_TRUE(attributesOf(text, "loop").font->italic); // styles based on each other stop

    // A style holds formatting only: other words in its definition neither replay nor swallow the text.
    MutableAttributedString odd = readRTF("{\\rtf1{\\stylesheet{\\s1\\stylesheet\\fonttbl\\par\\b A;}}"
                                          "\\s1 text\\s1 more\\par}");
    // Had the \par inside the style definition been replayed, a newline would stand before each of
    // the two words.
    EXPECT_EQ(odd.string(), "textmore\n");
    EXPECT_TRUE(odd.attributesAtIndex(0).font->bold);
}

TEST(RTFReader, MalformedInputGivesAResultOrAnError) {
    // Nesting this deep would exhaust the stack of a reader that used a call for each open group,
    // so the reader has to keep its group state in some other way.
    std::string deep = "{\\rtf1 " + std::string(200000, '{') + "x" + std::string(200000, '}') + "}";
    std::string unclosedDeep = "{\\rtf1 " + std::string(100000, '{') + "\\b y";
    struct Case {
        std::string rtf;
        bool readable;
        std::string text;
    } cases[] = {
        {"{\\rtf1 abc", true, "abc"},   // never closed
        {"{\\rtf1 a}}}}b}", true, "a"}, // closed too often: the document ends at its brace
        {"{\\rtf1 a\\'4", true, "a"},   // truncated escape
        {"{\\rtf1 a\\'4x}", true, "ax"},
        {"{\\rtf1 a\\", true, "a"},
        {"{\\rtf1 a\\bin999999999999 bcd}", true, "a"}, // a binary length past the end
        {"{\\rtf1 a\\bin-5 b}", true, "ab"},
        {"{\\rtf1 {\\pict\\pngblip abc", true, "\xEF\xBF\xBC"}, // unterminated picture, odd digits
        {"{\\rtf1 \\fs99999999999999 x\\u99999999999 y}", true, "x\xEF\xBF\xBF"},
        {"{\\rtf1 \\" + std::string(1000, 'a') + " z}", true, "z"},
        {deep, true, "x"},
        {unclosedDeep, true, "y"},
        {"", false, ""},
        {"plain words", false, ""},
        {std::string("{\\rtf1 \0\xFF\xFE}", 10), true, "\xC3\xBF\xC3\xBE"},
    };
    for (const Case& c : cases) {
        Error error;
        auto text = RTFReader::read(Data(c.rtf), nullptr, &error);
        // Only the first 40 bytes go into the message, since the deeply nested cases are hundreds
        // of kilobytes long.
        EXPECT_EQ(bool(text), c.readable) << c.rtf.substr(0, 40);
        if (text)
            EXPECT_EQ(text->string(), c.text) << c.rtf.substr(0, 40);
        else
            EXPECT_EQ(error.domain, "PlatformTextErrorDomain");
    }
}

TEST(RTFReader, FontNamesSoftHyphensAndTheDocumentEnd) {
    struct Case {
        std::string rtf;
        std::string text;
        // Left empty where the case is about the text and the font is not looked at.
        std::string family;
    } cases[] = {
        // Font names as our core writer writes them: \u escapes, escaped delimiters and semicolons.
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fsroman\\fcharset0 \\uc0\\u23435 \\u20307 ;}\\f0 x}", "x",
         "\xE5\xAE\x8B\xE4\xBD\x93"},
        {"{\\rtf1{\\fonttbl\\f0\\fcharset0 Caf\\uc0\\u233  \\{A\\'3bB\\};}\\f0 x}", "x", "Caf\xC3\xA9 {A;B}"},
        {"{\\rtf1{\\fonttbl{\\f1\\fcharset0 \\u937?mega \\'e9;}}\\f1 x}", "x", "\xCE\xA9mega \xC3\xA9"},
        {"{\\rtf1{\\fonttbl{\\f1 Unclosed \\u8364\\'3f}}\\f1 x}", "x", "Unclosed \xE2\x82\xAC"},
        // An optional hyphen is the soft hyphen.
        {"{\\rtf1 hy\\-phen}", "hy\xC2\xADphen", ""},
        // Nothing after the closing brace is read, whatever it is.
        {"{\\rtf1 end}trailing text", "end", ""},
        {"{\\rtf1 end}{\\b more}", "end", ""},
        {"{\\rtf1 end}\\par x", "end", ""},
    };
    for (const Case& c : cases) {
        MutableAttributedString text = readRTF(c.rtf);
        EXPECT_EQ(text.string(), c.text) << c.rtf;
        if (!c.family.empty() && text.length() > 0) {
            TextAttributes attributes = text.attributesAtIndex(0);
            ASSERT_TRUE(attributes.font) << c.rtf;
            EXPECT_EQ(attributes.font->family, c.family) << c.rtf;
        }
    }
}

TEST(RTFReader, StyleNumbersAtTheEndsOfTheirRange) {
    // Style numbers near the integer limits, with the character-style offset added, read without overflow.
    const char* cases[] = {
        ("{\\rtf1{\\stylesheet{\\*\\cs2147483647 \\b Strong;}{\\s2147483647 \\i Para;}}"
         "\\cs2147483647 x \\plain\\s2147483647 y}"),
        "{\\rtf1{\\stylesheet{\\*\\cs5\\sbasedon2147483647 \\b Strong;}}\\cs5 x y}",
        "{\\rtf1{\\stylesheet{\\*\\cs-2147483648 \\b Strong;}}\\cs-2147483648 x y}",
    };
    for (const char* rtf : cases)
        EXPECT_EQ(readRTF(rtf).string(), "x y") << rtf;
    // The first case is read again for its formatting. Position 0 is the x under the character
    // style; \plain ends that style, and position 2 is the y, italic through the paragraph style
    // with the same number.
    MutableAttributedString strong = readRTF(cases[0]);
    EXPECT_TRUE(strong.attributesAtIndex(0).font->bold);
    EXPECT_TRUE(strong.attributesAtIndex(2).font->italic);
}

// Footnote and endnote groups (starred as LibreOffice writes them, or not) are skipped unless notes are asked
// for; then each note's text follows the body as a paragraph of its own, without the body's superscript, and
// the automatic number stands at the reference and before the note.
TEST(RTFReader, NotesFollowTheBodyWhenAskedFor) {
    // The first note is starred and has its own \chftn, so its number is repeated before its text.
    // The second, an endnote by \ftnalt, has \chftn only at the reference and its text starts
    // without a number. Both take their numbers from one sequence, 1 and 2.
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Test footnote.{\\super \\chftn{\\*\\footnote "
                            "\\chftn\\pard\\plain My note.}} Test endnote.{\\super \\chftn{\\footnote\\ftnalt \\pard\\plain "
                            "This is an endnote.}}\\par Last line.\\par}";
    auto skipped = RTFReader::read(Data(rtf));
    ASSERT_TRUE(skipped);
    // The reference marks disappear along with the notes, as a number without a note would point
    // nowhere.
    EXPECT_EQ(skipped->string(), "Test footnote. Test endnote.\nLast line.\n");
    // The last argument asks for the notes; the null ones before it leave the other outputs and
    // options unused.
    auto withNotes = RTFReader::read(Data(rtf), nullptr, nullptr, nullptr, true);
    ASSERT_TRUE(withNotes);
    EXPECT_EQ(withNotes->string(), "Test footnote.1 Test endnote.2\nLast line.\n1My note.\nThis is an endnote.");
    // The note is written inside the \super group of its reference, so it would inherit the raised
    // position unless \plain took effect. Both an absent value and zero count as not raised.
    EXPECT_LE(attributesOf(*withNotes, "My note").superscript.value_or(0), 0);
}

// Text in the Symbol font, as LibreOffice writes a bullet (a private-use \u with a fallback byte) or as bytes,
// becomes the characters the font shows; the same codes in another font stay as they are.
TEST(RTFReader, SymbolFontTextBecomesTheCharactersItShows) {
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\froman\\fcharset2 Symbol;}}\\pard "
                            "{\\f1 \\u61623\\'3f\\tab}Item {\\f1 a\\'a5}{\\f0 a\\u61623\\'3f}\\par}";
    auto text = RTFReader::read(Data(rtf));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "\u2022\tItem \u03B1\u221Ea\uF0B7\n");
}
