#include "platform/graphics/CoverageCache.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace platform {

namespace {

uint64_t digestOf(const CoverageCache::Key& key) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(key.data()), key.size() * sizeof(double)));
}

// The whole device pixels that the user-space box reaches, one more on each side for antialiasing; empty (x0 >= x1)
// when none.
struct PixelBox {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return !(x0 < x1) || !(y0 < y1); }
};

PixelBox deviceBoxOf(cairo_t* cr, double ux0, double uy0, double ux1, double uy1) {
    double xs[4] = {ux0, ux1, ux0, ux1}, ys[4] = {uy0, uy0, uy1, uy1};
    PixelBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        box = {std::min(box.x0, xs[i]), std::min(box.y0, ys[i]), std::max(box.x1, xs[i]), std::max(box.y1, ys[i])};
    }
    return {std::floor(box.x0) - 1, std::floor(box.y0) - 1, std::ceil(box.x1) + 1, std::ceil(box.y1) + 1};
}

void blend(cairo_t* cr, cairo_pattern_t* layer, const std::optional<Color>& color) {
    cairo_save(cr);
    // The clip is in the layer already.
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (color) {
        cairo_support::setSourceColor(cr, *color);
        cairo_mask(cr, layer);
    } else {
        cairo_set_source(cr, layer);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

} // namespace

bool CoverageCache::draw(cairo_t* cr, const Key& key, const std::function<void(cairo_t*, double box[4])>& extents,
                         const std::function<void(cairo_t*)>& paint, const std::optional<Color>& color) {
    const uint64_t digest = digestOf(key);
    if (const auto found = m_masks.find(digest); found != m_masks.end()) {
        if (found->second.key != key)
            return false;
        blend(cr, found->second.pattern.get(), color);
        return true;
    }
    // Drawn for the first time (or too many noted to tell): rasterised as it is.
    if (!m_noted.contains(digest)) {
        if (m_noted.size() < MaximumNoted)
            m_noted.insert(digest);
        return false;
    }
    if (m_maskBytes >= MaximumMaskBytes)
        return false;

    // The drawing's box within the clip and the output.
    double user[4] = {0, 0, 0, 0};
    extents(cr, user);
    PixelBox box = deviceBoxOf(cr, user[0], user[1], user[2], user[3]);
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    const PixelBox clip = deviceBoxOf(cr, cx0, cy0, cx1, cy1);
    cairo_surface_t* target = cairo_get_target(cr);
    const double width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    box = {std::max({box.x0, clip.x0, 0.0}), std::max({box.y0, clip.y0, 0.0}), std::min({box.x1, clip.x1, width}),
           std::min({box.y1, clip.y1, height})};
    if (box.isEmpty())
        return false;
    // A shape's mask takes a byte a pixel, a picture's layer four; the kept key counts too.
    const size_t bytes =
        size_t(box.x1 - box.x0) * size_t(box.y1 - box.y0) * (color ? 1 : 4) + key.size() * sizeof(double);
    if (m_maskBytes + bytes > MaximumMaskBytes)
        return false;

    // Rasterised once into a layer of the box, within the clip as the output would clip it.
    cairo_save(cr);
    cairo_matrix_t transform;
    cairo_get_matrix(cr, &transform);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    cairo_clip(cr);
    cairo_set_matrix(cr, &transform);
    cairo_push_group_with_content(cr, color ? CAIRO_CONTENT_ALPHA : CAIRO_CONTENT_COLOR_ALPHA);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    paint(cr);
    cairo_support::PatternPtr pattern(cairo_pop_group(cr));
    cairo_restore(cr);
    if (cairo_pattern_status(pattern.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    // The group keeps the output's device space: its pattern is used with no transform of its own.
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_pattern_set_matrix(pattern.get(), &identity);

    m_maskBytes += bytes;
    m_noted.erase(digest);
    auto& mask = m_masks[digest];
    mask.key = key;
    mask.pattern = std::move(pattern);
    blend(cr, mask.pattern.get(), color);
    return true;
}

} // namespace platform
