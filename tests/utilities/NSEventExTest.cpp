#include "utilities/NSEventEx.h"

#include "platform/ui/KeyCodes.h"

#include <gtest/gtest.h>

TEST(NSEventEx, KeyNames) {
    int named = 0;
    for (int code = 0; code < 0x10000; ++code)
        named += nameForKeyCode(uint16_t(code)).has_value();
    EXPECT_EQ(named, 113);
    struct Case {
        uint16_t code;
        const char* name;
    } cases[] = {{0, "A"},  {43, ","}, {36, "RETURN"},   {117, "FORWARD DELETE"}, {50, "'"}, {54, "RIGHT COMMAND"},
                 {82, "0"}, {24, "="}, {126, "UP ARROW"}};
    for (const auto& c : cases)
        EXPECT_EQ(nameForKeyCode(c.code), c.name) << c.code;
    EXPECT_FALSE(nameForKeyCode(10));
    EXPECT_FALSE(nameForKeyCode(52));
    EXPECT_EQ(localizedNameForKeyCode(36), "RETURN");
    EXPECT_EQ(localizedNameForKeyCode(10), "");
}

TEST(NSEventEx, KeyEquivalentsAndModifiers) {
    EXPECT_EQ(keyEquivalentForCode(122), "\xEF\x9C\x84"); // U+F704
    EXPECT_EQ(keyEquivalentForCode(113), "\xEF\x9C\x92"); // F15, U+F712
    EXPECT_EQ(keyEquivalentForCode(0), "A");
    EXPECT_EQ(keyEquivalentForCode(36), "\r");
    EXPECT_EQ(keyEquivalentForCode(76), "\x03");
    EXPECT_EQ(keyEquivalentForCode(51), "\xEF\x9C\xA8"); // U+F728
    EXPECT_EQ(keyEquivalentForCode(10), "");

    EXPECT_EQ(flagForKeyCode(62), 8192u);
    EXPECT_EQ(flagForKeyCode(57), 0u);
    EXPECT_EQ(flagForKeyCode(0), 0u);

    EXPECT_EQ(carbonModifiersFromCocoa(platform::CommandKeyMask | platform::ShiftKeyMask | platform::FunctionKeyMask),
              0x300u);
    EXPECT_EQ(modifiersFromCarbon(0x1800 | 0x400), uint64_t(platform::ControlKeyMask | platform::AlternateKeyMask));
}
