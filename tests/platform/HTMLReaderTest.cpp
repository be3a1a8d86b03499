#include "platform/text/HTMLReader.h"

#include "AttributedStringTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

MutableAttributedString readHTML(const std::string& html, DocumentAttributes* document = nullptr) {
    Error error;
    auto text = HTMLReader::read(Data(html), {}, document, &error);
    EXPECT_TRUE(text) << html << ": " << error.localizedDescription();
    return text ? *text : MutableAttributedString();
}

size_t indexOf(const AttributedString& text, const std::string& word) {
    size_t byte = text.string().find(word);
    EXPECT_NE(byte, std::string::npos) << word;
    return AttributedString(text.string().substr(0, byte)).length();
}

} // namespace

TEST(HTMLReader, TextOfOrdinaryPages) {
    struct Case {
        std::string html;
        std::string text;
    } cases[] = {
        {"<p>one   two\n three </p><p> four</p>", "one two three\nfour\n"},
        {"<div>a<div>b</div>c</div>", "a\nb\nc\n"},
        {"a<br>b<br/>", "a\xE2\x80\xA8"
                        "b\n"},
        {"<p><br></p><p>x<br></p>", "\nx\n"},
        {"<p>&lt;&amp;&gt; &nbsp;&eacute;&#8364;&#x1F600;</p>", "<&> \xC2\xA0\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n"},
        {"<pre>  keep\n  lines</pre>", "  keep\n  lines\n"},
        {"<p style='white-space: pre-wrap'>a  \tb</p>", "a  \tb\n"},
        {"<ul><li>one</li><li>two<ol><li>x</li></ol></li></ul>", "\t\xE2\x80\xA2\tone\n\t\xE2\x80\xA2\ttwo\n\t1\tx\n"},
        {"<table><tr><td>A1</td><td>B1</td></tr><tr><th>A2</th><td>B2</td></tr></table>", "A1\tB1\t\nA2\tB2\t\n"},
        {"<head><title>T</title><style>p{}</style><script>x()</script></head><body>shown</body>", "shown\n"},
        {"<h1>Head</h1>text", "Head\ntext\n"},
        {"plain words", "plain words\n"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readHTML(c.html).string(), c.text) << c.html;
}

TEST(HTMLReader, Formatting) {
    DocumentAttributes document;
    MutableAttributedString text =
        readHTML("<html><head><title> Notes </title></head><body>"
                 "<p style=\"text-align: right; margin-left: 20pt; text-indent: -10pt; line-height: 1.5\">"
                 "<b>bold</b> <i>italic</i> <u>under</u> <strike>gone</strike> <sup>up</sup>"
                 " <font face=\"Courier, monospace\" color=\"#00ff00\" size=\"5\">green</font>"
                 " <span style=\"font-size: 2em; color: rgb(255, 0, 0); background-color: #ff0; "
                 "text-decoration: underline; text-decoration-style: double\">big</span>"
                 " <a href=\"http://example.com/\">link</a></p><center>mid</center></body></html>",
                 &document);
    EXPECT_EQ(document.title, "Notes");
    EXPECT_EQ(document.documentType, DocumentType::HTML);
    EXPECT_TRUE(text.attributesAtIndex(indexOf(text, "bold")).font->bold);
    EXPECT_TRUE(text.attributesAtIndex(indexOf(text, "italic")).font->italic);
    EXPECT_EQ(text.attributesAtIndex(indexOf(text, "under")).underlineStyle, UnderlineStyle::Single);
    EXPECT_EQ(text.attributesAtIndex(indexOf(text, "gone")).strikethroughStyle, UnderlineStyle::Single);
    EXPECT_EQ(text.attributesAtIndex(indexOf(text, "up")).superscript, 1);
    const TextAttributes& green = text.attributesAtIndex(indexOf(text, "green"));
    EXPECT_EQ(green.font, (FontDescriptor{"Courier", "", 18, false, false}));
    EXPECT_EQ(green.foregroundColor, Color::rgb(0, 1, 0));
    const TextAttributes& big = text.attributesAtIndex(indexOf(text, "big"));
    EXPECT_EQ(big.font->size, 24);
    EXPECT_EQ(big.foregroundColor, Color::rgb(1, 0, 0));
    EXPECT_EQ(big.backgroundColor, Color::rgb(1, 1, 0));
    EXPECT_EQ(big.underlineStyle, UnderlineStyle::Double);
    EXPECT_EQ(text.attributesAtIndex(indexOf(text, "link")).link, (TextLink{"http://example.com/", true}));
    const ParagraphStyle& paragraph = *text.attributesAtIndex(0).paragraphStyle;
    EXPECT_EQ(paragraph.alignment, TextAlignment::Right);
    EXPECT_EQ(paragraph.headIndent, 20);
    EXPECT_EQ(paragraph.firstLineHeadIndent, 10);
    EXPECT_EQ(paragraph.lineHeightMultiple, 1.5);
    EXPECT_EQ(text.attributesAtIndex(indexOf(text, "mid")).paragraphStyle->alignment, TextAlignment::Center);
}

TEST(HTMLReader, PicturesComeOnlyFromTheDocument) {
    MutableAttributedString text =
        readHTML("<p><img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"dot.png\" width=\"8\" height=\"6\">"
                 "<img src=\"data:image/gif,GIF89a\">"
                 "<img src=\"http://127.0.0.1:9/never.png\"><img src=\"file:///etc/passwd\"></p>");
    ASSERT_EQ(text.string(), "\xEF\xBF\xBC\xEF\xBF\xBC\xEF\xBF\xBC\xEF\xBF\xBC\n");
    AttachmentRef png = text.attributesAtIndex(0).attachment;
    EXPECT_EQ(png->fileName, "dot.png");
    EXPECT_EQ(png->type, "image/png");
    EXPECT_EQ(png->contents.string(), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png->width, 8);
    EXPECT_EQ(text.attributesAtIndex(1).attachment->contents.string(), "GIF89a");
    for (size_t i : {2, 3}) {
        AttachmentRef outside = text.attributesAtIndex(i).attachment;
        EXPECT_TRUE(outside->contents.empty()); // kept by name, never loaded
        EXPECT_FALSE(outside->fileName.empty());
    }
}

TEST(HTMLReader, MalformedHTMLGivesAResult) {
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<div><span>";
    deep += "deep";
    const std::string cases[] = {
        "<p>unclosed <b>bold <i>both",
        "</p></div></body>text after closings",
        "<p <b>>broken tag</p>",
        "<!DOCTYPE html><html><body><table><tr><td>cell",
        "<img src=\"data:image/png;base64,@@@@\"><img src=\"data:\">",
        "<span style=\"color: #zzzzzz; font-size: -4pt; margin-left: pt; line-height: x\">x</span>",
        "<!ENTITY x \"y\"><p>&x; &#99999999; &#0;</p>",
        std::string("\0\xFF\xFE<p>\x80\x81</p>", 9),
        deep,
    };
    for (const std::string& html : cases) {
        auto text = HTMLReader::read(Data(html));
        EXPECT_TRUE(text) << html.substr(0, 40);
    }
}
