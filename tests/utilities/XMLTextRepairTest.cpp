#include "utilities/XMLTextRepair.h"

#include <gtest/gtest.h>

TEST(XMLTextRepair, BytesThatAreNotUTF8BecomeReplacementCharacters) {
    const struct {
        std::string text, repaired;
        size_t repairs;
    } cases[] = {
        {"<a>caf\xC3\xA9</a>", "<a>caf\xC3\xA9</a>", 0},
        {"<a>caf\xE9</a>", "<a>caf\xEF\xBF\xBD</a>", 1},
        {"<a b=\"\xFF\xFE\"/>", "<a b=\"\xEF\xBF\xBD\xEF\xBF\xBD\"/>", 2},
        {"<a>\xEF\xBF\xBD</a>", "<a>\xEF\xBF\xBD</a>", 0},       // a replacement character already there
        {"<a>\xE2\x82</a>", "<a>\xEF\xBF\xBD\xEF\xBF\xBD</a>", 2}, // a sequence cut short: each byte
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", // left to the parser's decoder
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", 0},
    };
    for (const auto& c : cases) {
        size_t repairs = 99;
        EXPECT_EQ(repairedUTF8(platform::Data(c.text), repairs).string(), c.repaired) << c.text;
        EXPECT_EQ(repairs, c.repairs) << c.text;
    }
}

TEST(XMLTextRepair, ReferencesToCharactersXMLForbidsAreLeftOut) {
    const struct {
        std::string text, repaired;
        size_t removed;
    } cases[] = {
        {"<a t=\"x&#x0;y\"/>", "<a t=\"xy\"/>", 1},
        {"<a>&#0;&#1;&#x1F;&#xFFFE;&#xD800;&#x110000;&#99999999999;</a>", "<a></a>", 7},
        {"<a>&#9;&#xA;&#13;&#x20;&#xE9;&#x1F600;&amp;&#;&#x;&#12</a>",
         "<a>&#9;&#xA;&#13;&#x20;&#xE9;&#x1F600;&amp;&#;&#x;&#12</a>", 0},
        {"<a><!-- &#x0; --><![CDATA[&#0;]]>&#x0;</a>", "<a><!-- &#x0; --><![CDATA[&#0;]]></a>", 1},
    };
    for (const auto& c : cases) {
        size_t removed = 99;
        EXPECT_EQ(withoutInvalidCharacterReferences(platform::Data(c.text), removed).string(), c.repaired) << c.text;
        EXPECT_EQ(removed, c.removed) << c.text;
    }
}

TEST(XMLTextRepair, ATextInPartsIsRepairedAsAWhole) {
    const std::vector<std::vector<std::string>> cases = {
        {"<a>caf\xE9", "<b>\xC3\xA9</b>", "\xFF</a>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>", "\xE9</a>"},
        {"<a>\xE2\x82", "</a>"},
    };
    for (const auto& texts : cases) {
        std::vector<platform::Data> parts;
        std::string whole;
        for (const auto& text : texts) {
            parts.emplace_back(text);
            whole += text;
        }
        size_t wholeRepairs = 0;
        const std::string repaired = repairedUTF8(platform::Data(whole), wholeRepairs).string();
        size_t repairs = 99;
        repairUTF8Parts(parts, repairs);
        std::string joined;
        for (const auto& part : parts)
            joined += part.string();
        EXPECT_EQ(joined, repaired) << whole;
        EXPECT_EQ(repairs, wholeRepairs) << whole;
    }
}
