#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Base64, EncodesAndDecodesTheRfcVectors) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(Data(std::string_view(plain))), encoded);
        auto decoded = base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(decoded->string(), plain);
    }
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(base64Decode(base64Encode(Data(all))), Data(all));
}

TEST(Base64, RefusesBadTextAndSkipsWhitespaceOnlyWhenAsked) {
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zm=v", "Zm 9v", "Zm9v\n"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
    auto wrapped = base64Decode(" Zm9v\n\tYmFy\r\n", true);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->string(), "foobar");
}
