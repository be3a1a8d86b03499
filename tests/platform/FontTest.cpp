#include "platform/graphics/Font.h"

#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace platform;

TEST(Font, ClassicNamesResolveToMetricCompatibleFamilies) {
    struct Case {
        const char* name;
        const char* family;
        const char* face;
    } cases[] = {
        {"Helvetica", "Liberation Sans", "Regular"},
        {"Helvetica Neue", "Liberation Sans", "Regular"},
        {"Arial", "Liberation Sans", "Regular"},
        {"Lucida Grande", "Liberation Sans", "Regular"},
        {"Times", "Liberation Serif", "Regular"},
        {"Times New Roman", "Liberation Serif", "Regular"},
        {"Courier", "Liberation Mono", "Regular"},
        {"Helvetica-Bold", "Liberation Sans", "Bold"},
        {"Helvetica-BoldOblique", "Liberation Sans", "Bold Italic"},
        {"Times-Italic", "Liberation Serif", "Italic"},
        {"LiberationSans-Bold", "Liberation Sans", "Bold"},
        {"DejaVu Sans", "DejaVu Sans", "Book"},
    };
    for (const auto& c : cases) {
        auto font = Font::withName(c.name, 12);
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(font->familyName(), c.family) << c.name;
        EXPECT_EQ(font->faceName(), c.face) << c.name;
        EXPECT_EQ(font->pointSize(), 12);
    }
    EXPECT_FALSE(Font::withName("No Such Font Family", 12));
    EXPECT_EQ(Font::substituteFamily("Courier New"), "Liberation Mono");
    EXPECT_EQ(Font::substituteFamily("Liberation Sans"), "Liberation Sans");
}

TEST(Font, TraitsWeightsAndMembers) {
    auto bold = Font::withFamily("Liberation Sans", BoldFontMask | ItalicFontMask, 0, 14);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->fontName(), "LiberationSans-BoldItalic");
    EXPECT_EQ(bold->traits() & (BoldFontMask | ItalicFontMask), BoldFontMask | ItalicFontMask);
    EXPECT_EQ(bold->weight(), 9);
    EXPECT_EQ(bold->displayName(), "Liberation Sans Bold Italic");
    auto mono = Font::withName("Courier", 10);
    EXPECT_TRUE(mono->isFixedPitch());

    auto families = FontManager::shared().availableFontFamilies();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_NE(std::find(families.begin(), families.end(), "Liberation Serif"), families.end());
    auto members = FontManager::shared().availableMembersOfFontFamily("Liberation Serif");
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].faceName, "Regular");
    EXPECT_EQ(members[0].postScriptName, "LiberationSerif");
    EXPECT_EQ(members[3].faceName, "Bold Italic");
    EXPECT_TRUE(FontManager::shared().availableMembersOfFontFamily("Nothing").empty());
}

TEST(Font, MeasuresTheSameEverywhere) {
    // Widths come from the font files alone: unhinted metrics at 72 dpi.
    auto helvetica = Font::withName("Helvetica", 12);
    ASSERT_TRUE(helvetica);
    TextRunAttributes attributes;
    attributes.font = *helvetica;
    Size size = TextLayout("The quick brown fox", attributes).exactSizeWithWidth();
    // Helvetica's own advances give 107.38 for this text at 12 points.
    EXPECT_NEAR(size.width, 107.385, 0.01);
    EXPECT_NEAR(size.height, 13.406, 0.01);
    EXPECT_NEAR(helvetica->ascender(), 10.863, 0.01);
    EXPECT_NEAR(helvetica->descender(), -2.543, 0.01);
}
