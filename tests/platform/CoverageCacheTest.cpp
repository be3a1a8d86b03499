#include "platform/graphics/CoverageCache.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace platform;

namespace {

struct Surface {
    cairo_support::SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40)};
    cairo_support::ContextPtr cr{cairo_create(surface.get())};

    uint32_t at(int x, int y) {
        cairo_surface_flush(surface.get());
        const auto* row = cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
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
