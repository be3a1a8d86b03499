#include "platform/graphics/CoverageCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

using namespace platform;

namespace {

struct Surface {
    explicit Surface(int side = 40) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side)) {}
    cairo_support::SurfacePtr surface;
    cairo_support::ContextPtr cr{cairo_create(surface.get())};

    uint32_t at(int x, int y) {
        cairo_surface_flush(surface.get());
        const auto* row =
            cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
};

void squareBox(cairo_t*, double box[4]) {
    box[0] = box[1] = 10.5;
    box[2] = box[3] = 30.5;
}

void square(cairo_t* cr) {
    cairo_new_path(cr);
    cairo_rectangle(cr, 10.5, 10.5, 20, 20);
    cairo_fill(cr);
}

} // namespace

// The first drawing of a key is left to the caller; from the second on the cache draws it, in each drawing's colour
// and within the clip it was kept under. Another key starts over.
TEST(CoverageCache, DrawsAShapeFromItsSecondDrawingOn) {
    Surface s;
    CoverageCache cache;
    const CoverageCache::Key key{1, 10.5, 10.5, 20, 20};
    const Color red = Color::rgb(1, 0, 0), blue = Color::rgb(0, 0, 1);
    EXPECT_FALSE(cache.draw(s.cr.get(), key, squareBox, square, red));
    EXPECT_EQ(s.at(20, 20), 0u) << "nothing drawn the first time";

    cairo_save(s.cr.get());
    cairo_rectangle(s.cr.get(), 0, 0, 20, 40);
    cairo_clip(s.cr.get());
    EXPECT_TRUE(cache.draw(s.cr.get(), key, squareBox, square, red));
    cairo_restore(s.cr.get());
    EXPECT_EQ(s.at(15, 20), 0xffff0000);
    EXPECT_EQ(s.at(25, 20), 0u) << "outside the clip it was kept under";
    const uint32_t edge = s.at(10, 20); // half covered
    EXPECT_NEAR(double(edge >> 24), 127.5, 1.5);
    EXPECT_EQ(edge >> 16 & 0xff, edge >> 24);

    // Unclipped, the kept coverage still holds that clip: a key names its clip.
    EXPECT_TRUE(cache.draw(s.cr.get(), key, squareBox, square, blue));
    EXPECT_EQ(s.at(15, 20), 0xff0000ff);
    EXPECT_EQ(s.at(25, 20), 0u);

    const CoverageCache::Key other{1, 10.5, 10.5, 20, 21};
    EXPECT_FALSE(cache.draw(s.cr.get(), other, squareBox, square, blue));
    EXPECT_EQ(s.at(25, 20), 0u);
}

// What is kept stays within its bound by the bytes it takes: a byte a pixel for a shape's mask, four for a picture's
// layer, and the key besides. A drawing that would pass the bound is left to the caller every time.
TEST(CoverageCache, KeepsNoMoreBytesThanItsBound) {
    constexpr int side = 2100; // a box of 2102 x 2102 pixels with its antialiasing margin
    Surface s(side + 8);
    const auto box = [](cairo_t*, double b[4]) {
        b[0] = b[1] = 1;
        b[2] = b[3] = 1 + side;
    };
    const auto paint = [](cairo_t* cr) {
        cairo_rectangle(cr, 1, 1, side, side);
        cairo_fill(cr);
    };
    const auto drawnTwice = [&](CoverageCache& cache, const CoverageCache::Key& key, std::optional<Color> color) {
        cache.draw(s.cr.get(), key, box, paint, color);
        return cache.draw(s.cr.get(), key, box, paint, color);
    };
    static_assert(size_t(side) * side * 4 * 2 > CoverageCache::MaximumMaskBytes);
    const Color black = Color::rgb(0, 0, 0);
    struct Case {
        const char* what;
        std::vector<std::optional<Color>> drawings; // one key each, drawn twice
        std::vector<bool> kept;
    };
    const Case cases[] = {
        {"shapes' masks", {black, black, black}, {true, true, true}},
        {"pictures' layers", {std::nullopt, std::nullopt}, {true, false}},
        {"a picture after shapes", {black, black, black, black, std::nullopt}, {true, true, true, true, false}},
    };
    for (const auto& c : cases) {
        CoverageCache cache;
        for (size_t i = 0; i < c.drawings.size(); ++i)
            EXPECT_EQ(drawnTwice(cache, {2, double(i)}, c.drawings[i]), c.kept[i]) << c.what << ", drawing " << i;
    }

    // A key as large as a small picture's pixels counts: a few of them fill the bound on their own.
    CoverageCache cache;
    const CoverageCache::Key large(CoverageCache::MaximumMaskBytes / sizeof(double) / 2, 0.5);
    auto first = large, second = large, third = large;
    second.back() = 1, third.back() = 2;
    const auto small = [](cairo_t*, double b[4]) { b[0] = b[1] = 1, b[2] = b[3] = 2; };
    for (const auto* key : {&first, &second})
        for (int i = 0; i < 2; ++i)
            cache.draw(s.cr.get(), *key, small, paint, black);
    cache.draw(s.cr.get(), third, small, paint, black);
    EXPECT_TRUE(cache.draw(s.cr.get(), first, small, paint, black));
    EXPECT_FALSE(cache.draw(s.cr.get(), second, small, paint, black)) << "a key half the bound fits once";
    EXPECT_FALSE(cache.draw(s.cr.get(), third, small, paint, black));
}
