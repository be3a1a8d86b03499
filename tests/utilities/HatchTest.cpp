#include "utilities/Hatch.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace platform;

namespace {
const Color kFore = Color::rgb(0, 0, 0);
const Color kBack = Color::rgb(1, 1, 1);

// Rows from the top: '#' fore, '.' back, ' ' transparent, '+' anything else.
std::string tile(const BitmapImageRep& b) {
    std::string out;
    for (int y = 0; y < b.pixelsHigh(); ++y) {
        if (y)
            out += '|';
        for (int x = 0; x < b.pixelsWide(); ++x) {
            uint32_t v = b.pixelValue(x, y);
            out += v == 0xff000000u ? '#' : v == 0xffffffffu ? '.' : v == 0 ? ' ' : '+';
        }
    }
    return out;
}

std::string hatchTile(int id) {
    auto bitmap = bitmapWithHatchPatternForeColorBackColor(id, kFore, kBack);
    return bitmap ? tile(*bitmap) : std::string("none");
}

std::string mirrored(const std::string& t) {
    std::string out;
    size_t start = 0;
    while (start <= t.size()) {
        size_t end = t.find('|', start);
        std::string row = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += std::string(row.rbegin(), row.rend());
        if (end == std::string::npos)
            break;
        out += '|';
        start = end + 1;
    }
    return out;
}
} // namespace

TEST(Hatch, SizeTable) {
    struct Case {
        int id;
        double w, h, lw;
    } cases[] = {{0, 8, 8, 1},  {7, 8, 5, 1},  {8, 2, 2, 1},  {9, 4, 2, 1},  {20, 4, 4, 2}, {22, 8, 8, 3},
                 {30, 4, 8, 1}, {36, 8, 4, 1}, {46, 4, 4, 1}, {52, 8, 8, 1}, {53, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(widthForHatch(c.id), c.w) << c.id;
        EXPECT_EQ(heightForHatch(c.id), c.h) << c.id;
        EXPECT_EQ(lineWidthForHatch(c.id), c.lw) << c.id;
    }
}

TEST(Hatch, PixelTilesMatchTheirDefinitions) {
    struct Case {
        int id;
        const char* rows;
    } cases[] = {
        {12, ".#.#.#.#|#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#|#.#.#.#."},
        {11, ".#.#.#.#|#.#.#.#.|.#.#...#|#.#.#.#.|.#.#.#.#|#.#.#.#.|...#.#.#|#.#.#.#."},
        {6, "........|........|........|#.......|........|........|........|....#..."},
        {7, "........|........|#.......|........|....#..."},
        {8, "#.|.#"},
        {10, ".#..|#.#.|...#|#.#."},
        {13, "#.##|.#.#|###.|.#.#"},
        {34, ".....#..|.#......|....#...|.......#|..#.....|......#.|...#....|#......."},
        {35, "....##..|.##.##..|.##...##|......##|..##....|..##.##.|##...##.|##......"},
        {37, "........|....##..|#..#..#.|.##....."},
        {41, "####....|####....|####....|####....|#.#.#.#.|.#.#.#.#|#.#.#.#.|.#.#.#.#"},
        {42, "........|....#...|...#....|....#...|........|#.......|.#......|#......."},
        {44, "........|......#.|........|#...#...|........|..#.....|........|#...#..."},
        {46, "####|##..|####|..##"},
        {49, "..##|..##|##..|##.."},
        {50, "....####|....####|....####|....####|####....|####....|####....|####...."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hatchTile(c.id), c.rows) << c.id;
}

TEST(Hatch, LineTilesAndTransforms) {
    // One line of the fore colour along the bottom (horizontal) or left (vertical) edge.
    EXPECT_EQ(hatchTile(0), "........|........|........|........|........|........|........|########");
    EXPECT_EQ(hatchTile(1), "#.......|#.......|#.......|#.......|#.......|#.......|#.......|#.......");
    EXPECT_EQ(hatchTile(4), "########|#.......|#.......|#.......|#.......|#.......|#.......|#.......");
    EXPECT_EQ(hatchTile(27), "..|##");
    // The light diagonals are aliased; the plain ones antialiased.
    EXPECT_EQ(hatchTile(19), "...#|..#.|.#..|#...");
    EXPECT_EQ(hatchTile(21), "...#|..##|.##.|##..");
    EXPECT_NE(hatchTile(3).find('+'), std::string::npos);
    EXPECT_EQ(hatchTile(19).find('+'), std::string::npos);
    // Mirrored ids.
    for (auto [mirror, plain] : {std::pair{2, 3}, {18, 19}, {20, 21}, {22, 23}, {30, 31}})
        EXPECT_EQ(hatchTile(mirror), mirrored(hatchTile(plain))) << mirror;
    // Id 43 is id 4 with a dashed vertical line starting one pixel up.
    EXPECT_NE(hatchTile(43), hatchTile(4));
    EXPECT_EQ(hatchTile(43).substr(hatchTile(43).rfind('|') + 1), "........");
    // Every standard tile is opaque: the background covers it.
    for (int id = 0; id <= 52; ++id)
        EXPECT_EQ(hatchTile(id).find(' '), std::string::npos) << id;
    EXPECT_EQ(hatchTile(53), "none");
}

TEST(Hatch, CustomHatchAndPatternColours) {
    auto drawTile = [](const Color& pattern, int w, int h) {
        auto bitmap = BitmapImageRep::make(w, h);
        auto g = Graphics::withBitmap(bitmap);
        Graphics::CurrentScope scope(*g);
        pattern.set();
        BezierPath::fillRect({0, 0, double(w), double(h)});
        return tile(*bitmap);
    };
    EXPECT_EQ(drawTile(colorWithCustomHatchForeColorBackColor(101, kFore, kBack), 3, 3), "##.|.##|#.#");
    EXPECT_EQ(drawTile(colorWithCustomHatchForeColorBackColor(102, kFore, kBack), 3, 3), "   |   |   ");
    // The pattern repeats from the origin.
    EXPECT_EQ(drawTile(colorWithHatchForeColorBackColor(49, kFore, kBack), 8, 4),
              "..##..##|..##..##|##..##..|##..##..");
    EXPECT_EQ(colorWithHatchForeColorBackColor(60, kFore, kBack), Color::clearColor());
    EXPECT_FALSE(imageWithSizeRep1Rep2({8, 8}, nullptr, BitmapImageRep::make(1, 1)));
}

TEST(Hatch, DoubleResolutionTileDoublesEachPixel) {
    auto target = BitmapImageRep::make(16, 16, {8, 8});
    auto g = Graphics::withBitmap(target);
    Graphics::CurrentScope scope(*g);
    Image image = imageWithHatchPatternForeColorBackColor(34, kFore, kBack);
    ASSERT_EQ(image.representations().size(), 2u);
    EXPECT_EQ(image.size(), (Size{8, 8}));
    const auto& one = *image.representations()[0];
    const auto& two = *image.representations()[1];
    EXPECT_EQ(two.pixelsWide(), 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(two.pixelValue(x, y), one.pixelValue(x / 2, y / 2)) << x << "," << y;

    auto plain = BitmapImageRep::make(8, 8);
    auto g1 = Graphics::withBitmap(plain);
    Graphics::CurrentScope scope1(*g1);
    EXPECT_EQ(imageWithHatchPatternForeColorBackColor(34, kFore, kBack).representations().size(), 1u);
}

// Writes every hatch in a grid, labelled, for a person to look at.
TEST(Hatch, WritesTheHatchSheet) {
    const int columns = 9, cell = 64, label = 16;
    std::vector<int> ids;
    for (int id = 0; id <= 52; ++id)
        ids.push_back(id);
    ids.push_back(101);
    const int rows = int(ids.size() + columns - 1) / columns;
    const int width = columns * (cell + 8) + 8, height = rows * (cell + label + 8) + 8;
    auto sheet = BitmapImageRep::make(width, height);
    auto g = Graphics::withBitmap(sheet, true);
    {
        Graphics::CurrentScope scope(*g);
        Color::whiteColor().set();
        BezierPath::fillRect({0, 0, double(width), double(height)});
        TextRunAttributes attributes;
        attributes.font = Font::withName("Helvetica", 11);
        for (size_t i = 0; i < ids.size(); ++i) {
            double x = 8 + double(i % columns) * (cell + 8), y = 8 + double(i / columns) * (cell + label + 8);
            Color fore = Color::rgb(0.1, 0.2, 0.6), back = Color::rgb(1, 0.95, 0.8);
            Color pattern = ids[i] > 52 ? colorWithCustomHatchForeColorBackColor(ids[i], fore, back)
                                        : colorWithHatchForeColorBackColor(ids[i], fore, back);
            pattern.set();
            BezierPath::fillRect({x, y, double(cell), double(cell)});
            TextLayout(std::to_string(ids[i]), attributes, {TextAlignment::Center})
                .drawInRect({x, y + cell, double(cell), double(label)});
        }
    }
    auto path = std::filesystem::temp_directory_path() / "hatches.png";
    Image image;
    image.addRepresentation(sheet);
    ASSERT_TRUE(image.pngRepresentation().writeToFile(path.string()));
    std::cout << "hatch sheet: " << path.string() << "\n";
}
