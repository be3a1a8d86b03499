#include "platform/foundation/Bundle.h"

#include <gtest/gtest.h>

using platform::Bundle;

TEST(Bundle, ParsesStringsFiles) {
    auto entries = Bundle::parseStringsFile("/* comment */\n"
                                            "\"Branch Title\" = \"Branch Title\";\n"
                                            "// line comment\n"
                                            "\"quote\" = \"say \\\"hi\\\"\\n\";\n"
                                            "\"unicode\"=\"\\U00e9\";");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries["Branch Title"], "Branch Title");
    EXPECT_EQ(entries["quote"], "say \"hi\"\n");
    EXPECT_EQ(entries["unicode"], "\xC3\xA9");
}

TEST(Bundle, MissingKeyAnswersTheKey) {
    EXPECT_FALSE(Bundle::main().resourcePath().empty());
    EXPECT_EQ(platform::localizedString("No Such Key 123"), "No Such Key 123");
    EXPECT_EQ(Bundle::main().localizedString("No Such Key", "Fallback"), "Fallback");
}
