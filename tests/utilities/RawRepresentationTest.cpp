#include "utilities/RawRepresentation.h"

#include <gtest/gtest.h>

using platform::Color;

TEST(RawRepresentation, PackedColorsRoundTrip) {
    const uint32_t values[] = {0x80FF0000, 0xFF000000, 0x00000000, 0xFF123456, 0x7F7F7F7F, 0xFFFFFFFF};
    for (uint32_t value : values) {
        Color color = colorWithRawARGB(value);
        EXPECT_EQ(color.space(), Color::Space::RGB);
        EXPECT_EQ(rawARGB(color), value) << std::hex << value;
        EXPECT_EQ(rawRGB(colorWithRawRGB(value)), value & 0xFFFFFF) << std::hex << value;
    }
    EXPECT_EQ(colorWithRawARGB(0x80FF0000).alphaComponent(), 128 / 255.0f);
    EXPECT_EQ(colorWithRawRGB(0x80FF0000).alphaComponent(), 1);
}

TEST(RawRepresentation, OtherSpacesAndRounding) {
    EXPECT_EQ(rawRGB(Color::gray(0.5)), 0x808080u); // 127.5 rounds away from zero
    EXPECT_EQ(rawARGB(Color::gray(1, 0.5)), 0x80FFFFFFu);
    EXPECT_EQ(rawRGB(Color::cmyk(0, 1, 1, 0)), 0xFF0000u);
    EXPECT_EQ(rawRGB(Color::rgb(0.1, 0.2, 0.3)), 0x1A334Du);
}
