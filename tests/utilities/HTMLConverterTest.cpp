#include "utilities/HTMLConverter.h"

#include "platform/text/MutableAttributedString.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

MutableAttributedString formatted() {
    MutableAttributedString text("under struck plain\n");
    text.addAttribute(Attribute::UnderlineStyle, UnderlineStyle::Single, {0, 5});
    text.addAttribute(Attribute::StrikethroughStyle, UnderlineStyle::Single, {6, 6});
    text.addAttribute(Attribute::Font, FontDescriptor{"Georgia", "", 14, false, false}, {13, 5});
    text.addAttribute(Attribute::ForegroundColor, Color::rgb(0, 0, 1), {13, 5});
    return text;
}

} // namespace

TEST(HTMLConverter, StrictRulesAndXHTML) {
    MutableAttributedString text = formatted();
    struct Case {
        bool xhtml;
        bool strict;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {false,
         false,
         {"<u>", "<s>", "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional"},
         {"<?xml", "<style"}},
        {false,
         true,
         {"text-decoration: underline", "text-decoration: line-through", "HTML 4.01//EN"},
         {"<u>", "<s>", "<strike", "<font", "<?xml", "<style", "<center"}},
        {true, false, {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "XHTML 1.0 Transitional", "<u>"}, {"<style"}},
        {true, true, {"<?xml", "XHTML 1.0 Strict", "text-decoration: underline"}, {"<u>", "<s>", "<font", "<style"}},
    };
    for (const Case& c : cases) {
        std::optional<Data> html = htmlWithEncoding(text, StringEncoding::UTF8, c.xhtml, c.strict);
        ASSERT_TRUE(html);
        std::string written = html->string();
        for (const std::string& fragment : c.present)
            EXPECT_NE(written.find(fragment), std::string::npos) << c.xhtml << c.strict << " " << fragment << "\n"
                                                                 << written;
        for (const std::string& fragment : c.absent)
            EXPECT_EQ(written.find(fragment), std::string::npos) << c.xhtml << c.strict << " " << fragment << "\n"
                                                                 << written;
        // Nested elements are indented by two spaces.
        EXPECT_NE(written.find("\n  <body>\n    <p>"), std::string::npos) << written;
    }
}

TEST(HTMLConverter, BodyExtraction) {
    struct Case {
        std::string text;
        StringEncoding encoding;
        std::string body;
    } cases[] = {
        {"one\ntwo\n", StringEncoding::UTF8, "\n    <p>one</p>\n    <p>two</p>\n  "},
        {"", StringEncoding::UTF8, "\n  "},
        {"caf\xC3\xA9 <b>\n", StringEncoding::UTF8, "\n    <p>caf\xC3\xA9 &lt;b&gt;</p>\n  "},
        {"caf\xC3\xA9\n", StringEncoding::WindowsCP1252, "\n    <p>caf&#233;</p>\n  "},
        {"</body>\n", StringEncoding::UTF8, "\n    <p>&lt;/body&gt;</p>\n  "},
    };
    for (const Case& c : cases) {
        std::string body = htmlStringWithEncoding(AttributedString(c.text), c.encoding, false, true);
        EXPECT_EQ(body, c.body) << c.text;
        EXPECT_EQ(body.find("<body"), std::string::npos);
    }
}
