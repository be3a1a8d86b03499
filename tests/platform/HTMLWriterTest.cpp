#include "platform/text/HTMLWriter.h"

#include "platform/text/HTMLReader.h"
#include "platform/text/RTFReader.h"

#include "AttributedStringTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using texttest::pngBytes;
using texttest::with;

namespace {

std::string html(const AttributedString& text, const DocumentAttributes& document = {}) {
    DocumentAttributes attributes = document;
    attributes.documentType = DocumentType::HTML;
    auto data = HTMLWriter::write(text, text.fullRange(), attributes);
    EXPECT_TRUE(data);
    return data ? data->string() : std::string();
}

MutableAttributedString readBack(const AttributedString& text, const DocumentAttributes& document = {}) {
    std::string written = html(text, document);
    auto read = HTMLReader::read(Data(written));
    EXPECT_TRUE(read) << written;
    return read ? *read : MutableAttributedString();
}

// HTML gives a paragraph's end no character attributes of its own; only its paragraph style.
MutableAttributedString withPlainNewlines(const std::string& text, const TextAttributes& attributes) {
    MutableAttributedString out(text, attributes);
    TextAttributes newline;
    newline.paragraphStyle = attributes.paragraphStyle;
    for (size_t i = 0; i < out.length(); ++i)
        if (out.utf16()[i] == u'\n')
            out.setAttributes(newline, {i, 1});
    return out;
}

} // namespace

TEST(HTMLWriter, WhatItWritesReadsBackEqual) {
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::Center;
    paragraph.headIndent = 36;
    paragraph.firstLineHeadIndent = 18;
    paragraph.tailIndent = -12.5;
    paragraph.paragraphSpacing = 6;
    paragraph.paragraphSpacingBefore = 3;
    paragraph.lineHeightMultiple = 1.5;
    ParagraphStyle natural;
    TextAttachment image = TextAttachment::withContents("chart.png", pngBytes());
    image.width = 40;
    image.height = 30;

    struct Case {
        const char* name;
        std::string text;
        TextAttributes attributes;
    } cases[] = {
        {"plain", "Line <one> & \"two\"\n", {}},
        {"spaces", "  two  spaces\tand a tab \n", {}},
        {"empty paragraphs", "a\n\n\nb\n", {}},
        {"line break",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA8\n",
         {}},
        {"unicode", "Caf\xC3\xA9 \xCE\xA9 \xF0\x9F\x98\x80 x\xC2\xA0y\n", {}},
        {"font", "Font\n", with(Attribute::Font, FontDescriptor{"Times New Roman", "", 13.5, false, false})},
        {"bold italic", "BI\n", with(Attribute::Font, FontDescriptor{"Helvetica", "", 12, true, true})},
        {"foreground", "Fore\n", with(Attribute::ForegroundColor, Color::rgb(0.2, 0.4, 0.6))},
        {"background", "Back\n", with(Attribute::BackgroundColor, Color::rgb(1, 1, 0))},
        {"underline", "U\n", with(Attribute::UnderlineStyle, UnderlineStyle::Single)},
        {"double underline", "U\n", with(Attribute::UnderlineStyle, UnderlineStyle::Double)},
        {"strike", "S\n", with(Attribute::StrikethroughStyle, UnderlineStyle::Single)},
        {"superscript", "2\n", with(Attribute::Superscript, int64_t(1))},
        {"subscript", "2\n", with(Attribute::Superscript, int64_t(-1))},
        {"raised", "r\n", with(Attribute::BaselineOffset, 3.5)},
        {"link", "site\n", with(Attribute::Link, TextLink{"https://example.com/a?b=1&c=\"2\"", true})},
        {"paragraph", "first\nsecond\n", with(Attribute::ParagraphStyle, paragraph)},
        {"natural paragraph", "first\n", with(Attribute::ParagraphStyle, natural)},
        {"picture", "\xEF\xBF\xBC\n", with(Attribute::Attachment, std::make_shared<TextAttachment>(image))},
    };
    for (const Case& c : cases) {
        for (bool xhtml : {false, true}) {
            DocumentAttributes document;
            if (!xhtml)
                document.excludedElements = {"XML"};
            MutableAttributedString alone = withPlainNewlines(c.text, c.attributes);
            EXPECT_EQ(readBack(alone, document), alone) << c.name << "\n" << html(alone, document);
            bool paragraphs = c.attributes.paragraphStyle.has_value();
            MutableAttributedString mixed(paragraphs ? "before\n" : "before ");
            mixed.appendAttributedString(alone);
            mixed.appendString(std::string_view(paragraphs ? "after\n" : "after\n"), {});
            EXPECT_EQ(readBack(mixed, document), mixed) << c.name << "\n" << html(mixed, document);
        }
    }
}

TEST(HTMLWriter, ExcludedElementsBecomeStyles) {
    MutableAttributedString text("under struck bold sup\n");
    text.addAttribute(Attribute::UnderlineStyle, UnderlineStyle::Single, {0, 5});
    text.addAttribute(Attribute::StrikethroughStyle, UnderlineStyle::Single, {6, 6});
    text.addAttribute(Attribute::Font, FontDescriptor{"Helvetica", "", 12, true, false}, {13, 4});
    text.addAttribute(Attribute::Superscript, int64_t(1), {18, 3});
    text.addAttribute(Attribute::ForegroundColor, Color::rgb(1, 0, 0), {0, 21});

    std::string plain = html(text);
    for (const char* element : {"<u>", "<s>", "<b>", "<sup>"})
        EXPECT_NE(plain.find(element), std::string::npos) << element;

    DocumentAttributes strict;
    strict.excludedElements = {"XML",  "APPLET", "BASEFONT", "CENTER", "DIR", "FONT", "ISINDEX",
                               "MENU", "S",      "STRIKE",   "U",      "B",   "SUP",  "STYLE"};
    std::string written = html(text, strict);
    for (const char* element : {"<u>", "<s>", "<strike", "<b>", "<sup>", "<font", "<style", "<?xml", "<center"})
        EXPECT_EQ(written.find(element), std::string::npos) << element << "\n" << written;
    EXPECT_NE(written.find("text-decoration: underline"), std::string::npos);
    EXPECT_NE(written.find("text-decoration: line-through"), std::string::npos);
    EXPECT_NE(written.find("font-weight: bold"), std::string::npos);
    EXPECT_NE(written.find("HTML 4.01//EN"), std::string::npos);
    EXPECT_EQ(*HTMLReader::read(Data(written)), text);
}

TEST(HTMLWriter, XHTMLEncodingAndIndentation) {
    AttributedString text("caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\xA8x\n");
    DocumentAttributes document;
    document.prefixSpaces = 2;
    document.title = "A & B";
    std::string xhtml = html(text, document);
    EXPECT_EQ(xhtml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u);
    EXPECT_NE(xhtml.find("<html xmlns=\"http://www.w3.org/1999/xhtml\">\n  <head>\n    <meta "), std::string::npos);
    EXPECT_NE(xhtml.find("    <title>A &amp; B</title>\n"), std::string::npos);
    EXPECT_NE(xhtml.find("\n  <body>\n    <p>caf\xC3\xA9 \xE2\x82\xAC<br />x</p>\n  </body>\n</html>\n"),
              std::string::npos)
        << xhtml;

    document.characterEncoding = StringEncoding::WindowsCP1252;
    document.excludedElements = {"XML"};
    std::string latin = html(text, document);
    EXPECT_NE(latin.find("charset=windows-1252\">"), std::string::npos);
    EXPECT_NE(latin.find("<p>caf&#233; &#8364;<br>x</p>"), std::string::npos) << latin;
    DocumentAttributes read;
    EXPECT_EQ(*HTMLReader::read(Data(latin), {}, &read), text);
    EXPECT_EQ(read.title, "A & B");

    document.characterEncoding = StringEncoding::UTF16LittleEndian;
    auto utf16 = HTMLWriter::write(text, text.fullRange(), document);
    ASSERT_TRUE(utf16);
    EXPECT_EQ(*HTMLReader::read(*utf16, {std::nullopt, StringEncoding::UTF16LittleEndian}), text);
}

TEST(HTMLWriter, DocumentsFromOtherWritersSurviveARoundTrip) {
    for (const char* name : {"formatting", "colours", "hyperlink", "picture", "table", "unicode"}) {
        auto rtf = RTFReader::read(
            Data::contentsOfFile(testsupport::fixturePath(std::string("rtf/libreoffice-") + name + ".rtf")));
        ASSERT_TRUE(rtf);
        auto first = HTMLReader::read(*HTMLWriter::write(*rtf, rtf->fullRange(), {}));
        ASSERT_TRUE(first) << name;
        EXPECT_EQ(first->string(), rtf->string()) << name;
        auto second = HTMLReader::read(*HTMLWriter::write(*first, first->fullRange(), {}));
        ASSERT_TRUE(second) << name;
        EXPECT_EQ(*second, *first) << name;
    }
}
