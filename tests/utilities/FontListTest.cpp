#include "utilities/FontList.h"
#include "utilities/MacWinFontWeightConverting.h"
#include "utilities/QXFont.h"
#include "utilities/QXFontInfo.h"

#include <algorithm>
#include <gtest/gtest.h>

using platform::Font;

TEST(FontList, StoreAndSimilarFamilies) {
    loadFonts();
    auto names = availableAttributedFontFamilyNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Liberation Sans"), names.end());
    const FontFamilyEntry* entry = attributedFontFamilyName("Liberation Sans");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->attributedName.text, "Liberation Sans");
    EXPECT_EQ(entry->attributedName.font.familyName(), "Liberation Sans");
    EXPECT_EQ(entry->attributedName.font.pointSize(), Font::systemFontSize());
    EXPECT_EQ(entry->faceNames, (std::vector<std::string>{"Regular", "Italic", "Bold", "Bold Italic"}));
    ASSERT_EQ(entry->faceAttributedNames.size(), 4u);
    EXPECT_EQ(entry->faceAttributedNames[3].font.fontName(), "LiberationSans-BoldItalic");
    EXPECT_EQ(fontFacesForFamilyName("Nothing"), std::vector<std::string>());
    EXPECT_EQ(attributedFontFamilyName("Nothing"), nullptr);

    struct Case {
        const char* name;
        const char* family;
    } cases[] = {
        {"Liberation Serif", "Liberation Serif"},
        {"Liberation Serif.", "Liberation Serif"},
        {"Liberation Sans Narrow Special", "Liberation Sans Narrow"},
        {"Liberation Sans Special", "Liberation Sans"},
        {"  liberation sans Special", "liberation sans"},
        {"Unknown Family", "Helvetica"},
        {"", "Helvetica"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(similarFamilyForName(c.name), c.family) << c.name;
}

TEST(FontList, FacesTextFormsAndWeights) {
    Font regular = *Font::withName("Liberation Serif", 12);
    EXPECT_EQ(fontWithFamilyFaceSize(regular, std::nullopt, std::nullopt, 0), regular);
    auto bold = fontWithFamilyFaceSize(regular, std::nullopt, std::string("Bold"), 0);
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->fontName(), "LiberationSerif-Bold");
    EXPECT_EQ(bold->pointSize(), 12);
    auto sans = fontWithFamilyFaceSize(regular, std::string("Liberation Sans"), std::nullopt, 20);
    ASSERT_TRUE(sans);
    EXPECT_EQ(sans->fontName(), "LiberationSans");
    EXPECT_EQ(sans->pointSize(), 20);
    EXPECT_FALSE(fontWithFamilyFaceSize(regular, std::nullopt, std::string("Heavy"), 0));
    EXPECT_EQ(faceName(*bold), "Bold");

    auto arial = fontWithStringFontInfo("Arial\t12\t3");
    ASSERT_TRUE(arial);
    EXPECT_EQ(arial->familyName(), "Liberation Sans");
    EXPECT_EQ(arial->faceName(), "Bold Italic");
    EXPECT_EQ(arial->pointSize(), 12);
    EXPECT_EQ(fontWithStringFontInfo("Arial\t12\t2")->faceName(), "Italic");
    EXPECT_FALSE(fontWithStringFontInfo("Arial\t12"));

    struct Case {
        int64_t in, out;
    } toWindows[] = {{5, 500}, {12, 900}, {9, 900}, {0, 0}}, toMac[] = {{700, 7}, {950, 15}, {900, 9}, {0, 0}};
    for (const auto& c : toWindows)
        EXPECT_EQ(windowsFontWieghtFromMac(c.in), c.out) << c.in;
    for (const auto& c : toMac)
        EXPECT_EQ(macFontWieghtFromWindows(c.in), c.out) << c.in;
}

TEST(FontList, FamilyAndFaceMenus) {
    loadFonts();
    auto menu = fontsAttributedMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "");
    auto names = availableAttributedFontFamilyNames();
    ASSERT_EQ(menu->numberOfItems(), static_cast<int64_t>(names.size()));
    for (int64_t i = 1; i < menu->numberOfItems(); ++i)
        EXPECT_LT(menu->itemAtIndex(i - 1)->title(), menu->itemAtIndex(i)->title());
    auto sans = menu->itemWithTitle("Liberation Sans");
    ASSERT_TRUE(sans);
    EXPECT_EQ(sans->representedObject(), platform::PropertyValue("Liberation Sans"));
    ASSERT_TRUE(sans->attributedTitleFont());
    EXPECT_EQ(sans->attributedTitleFont()->familyName(), "Liberation Sans");
    EXPECT_EQ(sans->attributedTitleFont()->pointSize(), Font::systemFontSize());

    // Every call hands out a copy of its own.
    menu->removeAllItems();
    EXPECT_EQ(fontsAttributedMenu()->numberOfItems(), static_cast<int64_t>(names.size()));

    EXPECT_EQ(facesAttributedMenuForFamily("Nothing"), nullptr);
    EXPECT_FALSE(attributedFontFamilyName("Liberation Sans")->faceMenu);
    auto faces = facesAttributedMenuForFamily("Liberation Sans");
    ASSERT_TRUE(faces);
    EXPECT_TRUE(attributedFontFamilyName("Liberation Sans")->faceMenu);
    EXPECT_EQ(faces->title(), "Liberation Sans");
    struct Face {
        const char* name;
        const char* postScriptName;
    } expected[] = {{"Regular", "LiberationSans"},
                    {"Italic", "LiberationSans-Italic"},
                    {"Bold", "LiberationSans-Bold"},
                    {"Bold Italic", "LiberationSans-BoldItalic"}};
    ASSERT_EQ(faces->numberOfItems(), 4);
    for (int64_t i = 0; i < 4; ++i) {
        auto item = faces->itemAtIndex(i);
        EXPECT_EQ(item->title(), expected[i].name);
        EXPECT_EQ(item->representedObject(), platform::PropertyValue(expected[i].name));
        ASSERT_TRUE(item->attributedTitleFont());
        EXPECT_EQ(item->attributedTitleFont()->fontName(), expected[i].postScriptName);
    }
    faces->removeItemAtIndex(0);
    EXPECT_EQ(facesAttributedMenuForFamily("Liberation Sans")->numberOfItems(), 4);
}
