#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <uuid/uuid.h>

using platform::UUID;

TEST(UUID, RandomIdentifiersAreUniqueAndUpperCase) {
    std::set<std::string> seen;
    // Enough to draw several times on the system's generator.
    for (int i = 0; i < 1000; ++i) {
        const UUID identifier;
        std::string text = identifier.string();
        EXPECT_EQ(text.size(), 36u);
        // The system library's form of the same bytes.
        char unparsed[37];
        uuid_unparse_upper(identifier.bytes().data(), unparsed);
        EXPECT_EQ(text, unparsed);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << text;
        EXPECT_TRUE(seen.insert(text).second);
        // Version 4, RFC 4122 variant.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
    }
}

// A child process never repeats the identifiers its parent makes next.
TEST(UUID, ChildProcessesMakeTheirOwn) {
    UUID();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string text = UUID().string();
        _exit(write(pipeEnds[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
    }
    close(pipeEnds[1]);
    char buffer[36] = {};
    ASSERT_EQ(read(pipeEnds[0], buffer, sizeof buffer), ssize_t(sizeof buffer));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_NE(std::string(buffer, sizeof buffer), UUID().string());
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
