#include "utilities/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string hexOf(const unsigned char* digest) {
    char text[33];
    md5_sig_to_string(digest, text, sizeof text);
    return text;
}

} // namespace

TEST(MD5, RFC1321TestSuite) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, expected] : vectors) {
        unsigned char digest[MD5_SIZE];
        md5_buffer(input.data(), input.size(), digest);
        EXPECT_EQ(hexOf(digest), expected) << '"' << input << '"';

        unsigned char back[MD5_SIZE];
        ASSERT_TRUE(md5_sig_from_string(back, expected.c_str()));
        EXPECT_EQ(std::memcmp(back, digest, MD5_SIZE), 0);
    }
}

TEST(MD5, StreamingInPiecesMatchesOneCall) {
    // Lengths around the 56-byte padding boundary need one or two final blocks.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 200u}) {
        std::string input;
        for (size_t i = 0; i < length; ++i)
            input += static_cast<char>(i * 31 + 7);
        unsigned char whole[MD5_SIZE];
        md5_buffer(input.data(), input.size(), whole);

        md5_context context;
        md5_init(&context);
        size_t offset = 0;
        for (size_t piece : {1u, 63u, 136u}) {
            size_t take = std::min(piece, input.size() - offset);
            md5_process(&context, input.data() + offset, take);
            offset += take;
        }
        md5_process(&context, input.data() + offset, input.size() - offset);
        unsigned char pieces[MD5_SIZE];
        md5_finish(&context, pieces);
        EXPECT_EQ(hexOf(pieces), hexOf(whole)) << length;
    }
}

TEST(MD5, TextBuffersOfEveryLength) {
    unsigned char digest[MD5_SIZE];
    md5_buffer("abc", 3, digest);
    const std::string full = "900150983cd24fb0d6963f7d28e17f72";
    struct Case {
        int length;
        std::string text; // what the buffer holds, up to the first untouched byte
        bool terminated;
    };
    const Case cases[] = {
        {33, full, true},
        {40, full, true},
        {32, full, false},
        {31, full.substr(0, 30), true},
        {5, full.substr(0, 4), true},
        {2, full.substr(0, 2), false},
        {1, "", true},
    };
    for (const auto& c : cases) {
        char buffer[48];
        std::memset(buffer, '#', sizeof buffer);
        md5_sig_to_string(digest, buffer, c.length);
        EXPECT_EQ(std::string(buffer, c.text.size()), c.text) << c.length;
        EXPECT_EQ(buffer[c.text.size()], c.terminated ? '\0' : '#') << c.length;
    }
}

TEST(MD5, TextThatIsNotADigestIsRefused) {
    unsigned char digest[MD5_SIZE];
    EXPECT_FALSE(md5_sig_from_string(digest, "900150983cd24fb0"));
    EXPECT_FALSE(md5_sig_from_string(digest, "900150983cd24fb0d6963f7d28e17fzz"));
    EXPECT_EQ(hexOf(digest), std::string(32, '0'));
}
