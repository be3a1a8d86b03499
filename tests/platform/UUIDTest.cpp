#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>

#include <set>

using platform::UUID;

TEST(UUID, RandomIdentifiersAreUniqueAndUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        std::string text = UUID().string();
        EXPECT_EQ(text.size(), 36u);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << text;
        EXPECT_TRUE(seen.insert(text).second);
        // Version 4, RFC 4122 variant.
        EXPECT_EQ(text[14], '4');
    }
}

TEST(UUID, ParsesItsTextForm) {
    auto uuid = UUID::fromString("0123abcd-4567-89ef-0123-456789abcdef");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->string(), "0123ABCD-4567-89EF-0123-456789ABCDEF");
    EXPECT_EQ(uuid->bytes()[0], 0x01);
    EXPECT_EQ(UUID::fromString(uuid->string()), uuid);
    for (const char* bad : {"", "0123abcd-4567-89ef-0123-456789abcde", "0123abcd-4567-89ef-0123-456789abcdeg",
                            "{0123abcd-4567-89ef-0123-456789abcdef}"})
        EXPECT_FALSE(UUID::fromString(bad)) << bad;
}
