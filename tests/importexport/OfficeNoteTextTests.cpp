/*
 * Checks how slide text markup becomes attributed strings, and how attributed strings and RTF
 * become Word documents, HTML and plain text. The first five tests wrap small pieces of markup in
 * a w:document, convert them through HSPowerPointUtility and compare the text and the attributes
 * found at given positions. The Word export test runs the other way: it builds an attributed
 * string, unpacks the exported archive to read its XML, then has LibreOffice convert the same
 * file. The last test sends its requests through ConvertHost and one shared context, which has to
 * stay alive until the last answer is read.
 */
#include "ConvertHost.h"
#include "converter/QXConverter.h"
#include "converter/QXCvt.h"
#include "importexport/HSPowerPointUtility.h"
#include "importexport/QXWordExport.h"
#include "platform/graphics/Font.h"
#include "platform/text/TextUtilities.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::MutableAttributedString;

namespace {

// The string begins with a space because wordML puts it directly after the tag name. The prefixes
// a, p and w must be declared on the root for the fragments below to parse as namespaced XML.
constexpr const char Namespaces[] = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                                    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
                                    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// A document as the converter wraps shape text: w:document / w:body / p:txBody.
platform::XMLDocument wordML(const std::string& body) {
    return platform::XMLDocument::withXMLString("<w:document" + std::string(Namespaces) + ">" + body + "</w:document>");
}

// A failed conversion is recorded as a test failure but doesn't stop here: the caller goes on with
// an empty string, so later checks may fail as a consequence.
MutableAttributedString paragraphs(const std::string& inner) {
    auto document = wordML("<w:body><p:txBody>" + inner + "</p:txBody></w:body>");
    auto text = HSPowerPointUtility::textFromWordMLDocument(document);
    EXPECT_TRUE(text);
    return text.value_or(MutableAttributedString());
}

// Looks up the attributes at the first occurrence of the fragment, so a fragment has to be unique
// in its text. The search gives a UTF-8 byte offset while attributes are indexed in UTF-16 units,
// so the text before the match is converted and its length taken. The result is a reference, which
// is why callers keep the string in a variable.
const platform::TextAttributes& at(const MutableAttributedString& text, const std::string& fragment) {
    const size_t byte = text.string().find(fragment);
    EXPECT_NE(byte, std::string::npos) << fragment;
    return text.attributesAtIndex(platform::utf8ToUtf16(text.string().substr(0, byte)).size());
}

} // namespace

TEST(OfficeNoteText, RunsTakeFontSizeBoldAndTheSmallestSize) {
    // The sz values are hundredths of a point: 1000 gives 10, while 200 would give 2 and is raised
    // to the minimum of 6. The run with empty text leaves no trace in the string, and the
    // paragraph adds the closing line feed.
    auto text = paragraphs("<a:p><a:r><a:rPr b=\"1\"/><a:t>Bold</a:t></a:r><a:r><a:rPr sz=\"1000\"/><a:t>Ten</a:t>"
                           "</a:r><a:r><a:rPr sz=\"200\" i=\"1\"/><a:t>Tiny</a:t></a:r><a:r><a:t></a:t></a:r>"
                           "<a:r><a:rPr><a:latin typeface=\"DejaVu Serif\"/></a:rPr><a:t>Face</a:t></a:r></a:p>");
    EXPECT_EQ(text.string(), "BoldTenTinyFace\n");
    const std::string system = platform::Font::systemFont().familyName();
    struct Case {
        const char* run;
        std::string family;
        double size;
        bool bold, italic;
    };
    // A run that sets just one property gets the rest from the system font, so "Bold" expects the
    // system family and size, and "Face" the system size.
    for (const Case& c : {Case{"Bold", system, platform::Font::systemFontSize(), true, false},
                          Case{"Ten", system, 10, false, false}, Case{"Tiny", system, 6, false, true},
                          Case{"Face", "DejaVu Serif", platform::Font::systemFontSize(), false, false}}) {
        SCOPED_TRACE(c.run);
        const auto& font = at(text, c.run).font;
        ASSERT_TRUE(font);
        EXPECT_EQ(font->family, c.family);
        EXPECT_EQ(font->size, c.size);
        EXPECT_EQ(font->bold, c.bold);
        EXPECT_EQ(font->italic, c.italic);
    }
    // A run without font properties has no font of its own.
    EXPECT_FALSE(paragraphs("<a:p><a:r><a:t>Plain</a:t></a:r></a:p>").attributesAtIndex(0).font);
}

TEST(OfficeNoteText, UnderlineValuesMapToPlatformStyles) {
    // The heavy variant of a dotted or dashed line is its plain value plus one, as in dotted 257
    // and dottedHeavy 258. "none" and the unlisted "wavy" both expect 0.
    const std::vector<std::pair<std::string, int64_t>> table = {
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
        {"none", 0},
        {"wavy", 0},
    };
    for (const auto& [value, style] : table) {
        SCOPED_TRACE(value);
        auto text = paragraphs("<a:p><a:r><a:rPr u=\"" + value + "\"/><a:t>x</a:t></a:r></a:p>");
        // A value outside the table still sets the attribute, to none.
        ASSERT_TRUE(text.attributesAtIndex(0).underlineStyle);
        // The attribute is optional, so 0 here means a style that was set to none, which differs
        // from no style at all.
        EXPECT_EQ(*text.attributesAtIndex(0).underlineStyle, style);
    }
}

TEST(OfficeNoteText, BaselineColourAndSpaces) {
    // Only the sign of the baseline survives: 30000 becomes 1 and -25000 becomes -1. The run
    // holding a single space guards against whitespace being dropped while the XML is read.
    auto text = paragraphs("<a:p><a:r><a:rPr baseline=\"30000\"/><a:t>up</a:t></a:r><a:r><a:t> </a:t></a:r>"
                           "<a:r><a:rPr baseline=\"-25000\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                           "</a:rPr><a:t>down</a:t></a:r><a:r><a:rPr><a:solidFill><a:srgbClr val=\"\"/>"
                           "</a:solidFill></a:rPr><a:t>odd</a:t></a:r></a:p>");
    EXPECT_EQ(text.string(), "up downodd\n");
    EXPECT_EQ(at(text, "up").superscript, 1);
    EXPECT_EQ(at(text, "down").superscript, -1);
    ASSERT_TRUE(at(text, "down").foregroundColor);
    EXPECT_EQ(at(text, "down").foregroundColor->redComponent(), 1.0);
    EXPECT_EQ(at(text, "down").foregroundColor->greenComponent(), 0.0);
    // An empty colour value leaves the attribute unset rather than falling back to some colour
    // such as black.
    EXPECT_FALSE(at(text, "odd").foregroundColor);
}

TEST(OfficeNoteText, BulletsStartTheParagraphWithTheirMarker) {
    struct Case {
        const char* properties;
        std::string text;
        const char* format; // empty: no list
    };
    // A bullet font without a character, or a bullet character without its value, falls back to
    // the circle marker. A paragraph with buNone or without properties gets neither marker nor
    // tabs.
    const std::vector<Case> cases = {
        {"<a:pPr><a:buFont typeface=\"Arial\"/></a:pPr>", "\t\u25E6\tItem\n", "{circle}"},
        {"<a:pPr><a:buChar char=\"\u2022\"/></a:pPr>", "\t\u2022\tItem\n", "\u2022"},
        {"<a:pPr><a:buChar/></a:pPr>", "\t\u25E6\tItem\n", "{circle}"},
        {"<a:pPr><a:buNone/></a:pPr>", "Item\n", ""},
        {"", "Item\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        // The first literal is made a std::string because two plain character pointers can't be
        // joined with +.
        auto text = paragraphs(std::string("<a:p>") + c.properties + "<a:r><a:t>Item</a:t></a:r></a:p>");
        EXPECT_EQ(text.string(), c.text);
        // The whole paragraph, marker and line feed included, carries the style.
        for (size_t i : {size_t(0), text.length() - 1}) {
            // For "Item\n" the two positions are 0 and 4, the last being the line feed.
            const auto& style = text.attributesAtIndex(i).paragraphStyle;
            ASSERT_TRUE(style);
            EXPECT_EQ(style->textLists.empty(), *c.format == 0);
            if (*c.format) {
                EXPECT_EQ(style->textLists.front().markerFormat, c.format);
            }
        }
    }
}

TEST(OfficeNoteText, DocumentsWithoutATextBodyGiveNothing) {
    EXPECT_FALSE(HSPowerPointUtility::textFromWordMLDocument(wordML("")));
    EXPECT_FALSE(HSPowerPointUtility::textFromWordMLDocument(wordML("<w:body><w:p/></w:body>")));
    // The last body counts; its text bodies follow one another.
    auto text = HSPowerPointUtility::textFromWordMLDocument(
        wordML("<w:body><p:txBody><a:p><a:r><a:t>old</a:t></a:r></a:p></p:txBody></w:body><w:body>"
               "<p:txBody><a:p><a:r><a:t>one</a:t></a:r></a:p><a:lstStyle/></p:txBody>"
               "<p:txBody><a:p><a:r><a:t>two</a:t></a:r></a:p></p:txBody><p:txBody/></w:body>"));
    ASSERT_TRUE(text);
    // The lstStyle element beside the paragraph and the empty text body add no lines of their own.
    EXPECT_EQ(text->string(), "one\ntwo\n");
}

TEST(OfficeNoteText, WordDocumentOfAttributedText) {
    MutableAttributedString text;
    platform::TextAttributes bold, underlined, raised, linked;
    bold.font = platform::FontDescriptor{"DejaVu Sans", "", 10, true, false};
    underlined.underlineStyle = 258;
    raised.superscript = 1;
    linked.link = platform::TextLink{"https://example.org/?a=1&b=2", true};
    // The runs are cut so that line feeds fall inside attributed text: the one before "Link"
    // belongs to the linked run, and the last has no attributes.
    text.appendString("Bold", bold);
    text.appendString(" and\tdotted", underlined);
    text.appendString(" x", raised);
    text.appendString("\nLink <here>", linked);
    text.appendString("\n", {});

    auto docx = QXWordExport::wordParagraphsFromAttributtedString(text);
    ASSERT_TRUE(docx);
    auto archive = HSZipArchive::withData(*docx);
    ASSERT_TRUE(archive);
    auto document = platform::XMLDocument::withData(*archive->dataByPath("word/document.xml"));
    ASSERT_FALSE(document.isNull());
    auto body = document.rootElement().firstElementForName("w:body");
    auto paragraphs = body.elementsForName("w:p");
    // The text has two line feeds, and the closing one ends the second paragraph without opening a
    // third.
    ASSERT_EQ(paragraphs.size(), 2u);
    const std::string first = paragraphs[0].XMLString();
    // Word counts font sizes in half-points, so the 10 point font is written as 20.
    EXPECT_NE(first.find("<w:rPr><w:rFonts w:ascii=\"DejaVu Sans\" w:hAnsi=\"DejaVu Sans\" w:cs=\"DejaVu Sans\"/>"
                         "<w:b/><w:sz w:val=\"20\"/></w:rPr><w:t xml:space=\"preserve\">Bold</w:t>"),
              std::string::npos)
        << first;
    // A tab can't stay inside the text element, so the run's text is split around a w:tab. Style
    // 258 is written back as dottedHeavy, the reverse of the underline table above.
    EXPECT_NE(first.find("<w:u w:val=\"dottedHeavy\"/></w:rPr><w:t xml:space=\"preserve\"> and</w:t><w:tab/>"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("<w:vertAlign w:val=\"superscript\"/>"), std::string::npos);
    // XMLString escapes the text again, so the quotes around the address and its ampersand are
    // compared in escaped form.
    EXPECT_NE(paragraphs[1].XMLString().find("HYPERLINK &quot;https://example.org/?a=1&amp;b=2&quot;"),
              std::string::npos)
        << paragraphs[1].XMLString();

    // The checks on the XML have already run by now; just the round trip through LibreOffice
    // depends on the tool.
    if (!testsupport::hasTool("soffice"))
        GTEST_SKIP() << "LibreOffice not installed";
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(docx->writeToFile(folder.file("note.docx")));
    bool ok = false;
    // The output goes to the folder of the input, where LibreOffice names it note.txt after
    // note.docx.
    testsupport::commandOutput(testsupport::libreOfficeCommand(folder.file("profile")) + " --convert-to txt:Text --outdir " +
                                   testsupport::shellQuoted(folder.path().string()) + " " +
                                   testsupport::shellQuoted(folder.file("note.docx")) + " 2>&1",
                               &ok);
    ASSERT_TRUE(ok);
    std::string plain = platform::Data::contentsOfFile(folder.file("note.txt")).string();
    // Drops the three-byte UTF-8 byte order mark when there is one, so that the comparison sees
    // text alone.
    if (plain.starts_with("\xEF\xBB\xBF"))
        plain.erase(0, 3);
    EXPECT_EQ(plain, "Bold and\tdotted x\nLink <here>\n");
}

// The converter's command-line host answers note-text requests with the classes above.
TEST(OfficeNoteText, ConverterHostAnswersThroughTheNoteTextClasses) {
    QXCvtContext* context = QXCvtContextCreate();
    ASSERT_TRUE(context);
    ConvertHost host({});
    // The question and its answer share one key: the host reads the property and the reply is
    // fetched from the same place. A failed read or a null pointer gives an empty string.
    auto ask = [&](int64_t request, const char* key, const std::string& question) {
        QXCvtSetPropertyData(context, key, question.data(), static_cast<uint32_t>(question.size()));
        host.answer(context, request);
        const void* bytes = nullptr;
        uint32_t length = 0;
        if (QXCvtGetPropertyData(context, key, &bytes, &length) != QXCVT_OK || !bytes)
            return std::string();
        // Copies by length, since a Word document is binary and may contain zero bytes.
        return std::string(static_cast<const char*>(bytes), length);
    };
    const std::string shape = "<w:document" + std::string(Namespaces) +
                              "><w:body><p:txBody><a:p><a:pPr><a:buFont/></a:pPr><a:r><a:rPr b=\"1\"/><a:t>Shape "
                              "text</a:t></a:r></a:p></p:txBody></w:body></w:document>";
    const std::string html = ask(QXCVT_REQUEST_WORDML2HTML, qxcvt::WordML2Html, shape);
    EXPECT_NE(html.find("Shape text"), std::string::npos) << html;
    EXPECT_NE(html.find("\u25E6"), std::string::npos) << html;

    // The field carries both an instruction and a result. The answers must show the result,
    // "(Smith, 12)", and the plain text must not contain the CITATION instruction.
    const std::string rtf = "{\\rtf1\\ansi As shown {\\field\\fldlock{\\*\\fldinst CITATION Smith2019 \\\\p 12}"
                            "{\\fldrslt (Smith, 12)}}.}";
    EXPECT_EQ(ask(QXCVT_REQUEST_RTF2UTF8, qxcvt::Rtf2UTF8, rtf), "As shown (Smith, 12).");
    const std::string docx = ask(QXCVT_REQUEST_RTF2WORDML, qxcvt::Rtf2WordML, rtf);
    auto archive = HSZipArchive::withData(platform::Data(docx));
    ASSERT_TRUE(archive);
    auto document = archive->dataByPath("word/document.xml");
    ASSERT_TRUE(document);
    EXPECT_NE(document->string().find("(Smith, 12)"), std::string::npos);
    QXCvtContextRelease(context);
}
