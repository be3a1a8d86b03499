#include "utilities/Hatch.h"

#include "platform/graphics/Graphics.h"

#include <cmath>
#include <cstring>
#include <numbers>

using platform::BezierPath;
using platform::BitmapImageRep;
using platform::Color;
using platform::Graphics;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

struct HatchSize {
    double width, height, lineWidth;
};

constexpr HatchSize kSizes[53] = {
    {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 5, 1}, {2, 2, 1},
    {4, 2, 1}, {4, 4, 1}, {8, 8, 1}, {8, 8, 1}, {4, 4, 1}, {4, 2, 1}, {4, 4, 1}, {8, 4, 1}, {8, 8, 1},
    {4, 4, 1}, {4, 4, 1}, {4, 4, 2}, {4, 4, 2}, {8, 8, 3}, {8, 8, 3}, {4, 4, 1}, {4, 4, 1}, {2, 2, 1},
    {2, 2, 1}, {4, 4, 2}, {4, 4, 2}, {4, 8, 1}, {4, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1},
    {8, 4, 1}, {8, 4, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1},
    {8, 8, 1}, {4, 4, 1}, {8, 8, 1}, {4, 4, 1}, {4, 4, 1}, {8, 8, 1}, {8, 8, 1}, {8, 8, 1},
};

bool hasTile(int32_t hatch) {
    return hatch >= 0 && hatch <= 52;
}

float half(double v) {
    return float(v / 2);
}

void setAntialias(bool on) {
    if (Graphics* g = Graphics::current())
        g->setShouldAntialias(on);
}

// The strokes of one family: one path, stroked again after every segment that is added.
struct Strokes {
    BezierPath path;
    explicit Strokes(double lineWidth) {
        path.setLineWidth(lineWidth);
        path.setLineCapStyle(BezierPath::LineCap::Square);
    }
    Strokes& add(Point a, Point b) {
        path.moveTo(a);
        path.lineTo(b);
        return *this;
    }
    void stroke() const { path.stroke(); }
};

enum class Extent { Square, Tile };

// Common start of a family: antialiasing, the background over the tile (or its w x w square), and
// the colour drawn with.
HatchSize setUp(int32_t hatch, bool antialias, const Color& background, Extent extent, const Color& pen) {
    HatchSize s = kSizes[hatch];
    setAntialias(antialias);
    drawBackgroundColorWidthHeight(background, s.width, extent == Extent::Square ? s.width : s.height);
    pen.set();
    return s;
}

void hatchHorizontal(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Square, fore);
    Strokes(lw).add({0, 0}, {w, 0}).stroke();
}

void hatchVertical(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Square, fore);
    Strokes(lw).add({0, 0}, {0, w}).stroke();
}

void hatchUpwardDiagonal(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, hatch == 2 || hatch == 3, back, Extent::Square, fore);
    Strokes s(1);
    s.add({0, 0}, {w, w});
    for (int i = 0; i < lw; ++i)
        s.add({double(i), 0}, {w, w - i}).stroke();
    for (int j = 1; j < lw; ++j)
        s.add({0, w - j}, {double(j - 1), w - 1}).stroke();
}

void hatchGrid(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Square, fore);
    double e = w - 0.5, s = hatch == 43 ? 1 : 0;
    Strokes strokes(lw);
    if (hatch == 43)
        strokes.path.setLineDash({1, 1}, 0);
    strokes.add({0, s}, {0, e}).stroke();
    strokes.add({0, e}, {e, e}).stroke();
}

void hatchDiagonalCross(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, true, back, Extent::Tile, fore);
    Strokes s(lw);
    s.add({0, 0}, {w, h}).stroke();
    s.add({w, 0}, {0, h}).stroke();
}

void hatchPercentage(int32_t hatch, const Color& fore, const Color& back) {
    bool inverse = hatch >= 11;
    auto [w, h, lw] = setUp(hatch, false, inverse ? fore : back, Extent::Square, inverse ? back : fore);
    switch (hatch) {
    case 10:
    case 13:
        for (auto [x, y] : {std::pair{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 3}, {3, 1}})
            drawPixelsXY(x, y);
        break;
    case 11:
    case 12:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x + y) % 2 == 1)
                    drawPixelsXY(x, y);
        if (hatch == 11) {
            drawPixelsXY(1, 1);
            drawPixelsXY(5, 5);
        }
        break;
    default:
        drawPixelsXY(0, std::trunc(h / 2));
        drawPixelsXY(std::trunc(w / 2), 0);
        break;
    }
}

void hatchDashedDiagonal(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    Strokes(lw).add({0, half(h)}, {w, h}).stroke();
}

void hatchDashedHorizontal(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    double m = half(h) - 1.0f;
    Strokes s(lw);
    s.add({m + 1, m}, {w - 1, m}).stroke();
    s.add({0, h - 1}, {m, h - 1}).stroke();
}

void hatchConfetti(int32_t hatch, const Color& fore, const Color& back) {
    setUp(hatch, false, back, Extent::Tile, fore);
    if (hatch == 35) {
        for (auto [x, y] : {std::pair{0, 0}, {2, 2}, {5, 1}, {6, 4}, {4, 6}, {1, 5}})
            drawPixelsRect({double(x), double(y), 2, 2});
    } else {
        for (auto [x, y] : {std::pair{0, 0}, {3, 1}, {6, 2}, {2, 3}, {7, 4}, {4, 5}, {1, 6}, {5, 7}})
            drawPixelsXY(x, y);
    }
}

void hatchZigZag(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    double m = half(w);
    Strokes s(lw);
    s.add({0, 0}, {m - 1, h - 1}).stroke();
    s.add({m + 1, h - 1}, {w, 0}).stroke();
}

void hatchWave(int32_t hatch, const Color& fore, const Color& back) {
    setUp(hatch, false, back, Extent::Tile, fore);
    for (auto [x, y] : {std::pair{1, 0}, {2, 0}, {0, 1}, {3, 1}, {6, 1}, {4, 2}, {5, 2}})
        drawPixelsXY(x, y);
}

void hatchDiagonalBrick(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    Strokes s(lw);
    s.add({0, 0}, {w - 1, h - 1}).stroke();
    s.add({0, h - 1}, {(w - 1) / 2, (h - 1) / 2}).stroke();
}

void hatchHorizontalBrick(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    Strokes s(lw);
    s.path.appendRect({0, 3, w, h - 4});
    s.add({w / 2, 0}, {w / 2, 3}).stroke();
}

void hatchWeave(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    Strokes s(lw);
    BezierPath& p = s.path;
    p.moveTo({0, 7.5});
    p.lineTo({3.5, 4});
    p.moveTo({0, 3.5});
    for (Point q : {Point{2, 1.5}, Point{6, 5.5}, Point{4, 7.5}, Point{3, 6}})
        p.lineTo(q);
    p.moveTo({5, 0});
    p.lineTo({8, 3.5});
    p.lineTo({7, 4.5});
    p.moveTo({7, 0});
    p.lineTo({7, 0});
    s.stroke();
}

void hatchPlaid(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    float g = half(w);
    for (int y = 0; y < g; ++y)
        for (int x = (y % 2 == 0) ? 1 : 0; x < w; x += 2)
            drawPixelsXY(x, y);
    drawPixelsRect({0, g, g, g});
}

void hatchDivot(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    double m = half(w);
    for (Point p : {Point{0, 0}, Point{1, 1}, Point{0, 2}, Point{m, m}, Point{m - 1, m + 1}, Point{m, m + 2}})
        drawPixelsXY(p.x, p.y);
}

void hatchDottedDiamond(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    double m = half(w);
    for (Point p :
         {Point{0, 0}, Point{0, m}, Point{m, m}, Point{m, 0}, Point{m / 2, m / 2}, Point{m / 2 + m, m / 2 + m}})
        drawPixelsXY(p.x, p.y);
}

void hatchShingle(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    double m = half(w);
    Strokes s(lw);
    s.path.moveTo({0, 0});
    s.path.lineTo({m, m - 0.5});
    s.path.lineTo({w, 0.5});
    s.stroke();
    s.add({m + 0.5, m}, {m + 0.5, m + 1}).stroke();
    for (Point p : {Point{1, h - 1}, Point{2, h - 1}, Point{3, h - 2}})
        drawPixelsXY(p.x, p.y);
}

void hatchTrellis(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, fore, Extent::Tile, back);
    drawPixelsRect({0, 0, 2, 1});
    drawPixelsRect({w / 2, h / 2, 2, 1});
}

void hatchSphere(int32_t hatch, const Color& fore, const Color& back) {
    setUp(hatch, false, fore, Extent::Square, back);
    drawPixelsRect({1, 1, 3, 3});
    drawPixelsRect({5, 5, 3, 3});
    Strokes s(1);
    for (Point p : {Point{0, 0}, Point{0, 4}, Point{4, 4}, Point{4, 0}})
        s.add(p, p);
    s.add({5, 3}, {6, 3});
    s.add({1, 7}, {2, 7});
    s.stroke();
}

void hatchCheckered(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    drawPixelsRect({0, 0, w / 2, h / 2});
    drawPixelsRect({w / 2, h / 2, w / 2, h / 2});
}

void hatchOutlinedDiamond(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    Strokes s(lw);
    s.add({0, 0}, {w, h}).stroke();
    s.add({1, h}, {w, 1}).stroke();
}

void hatchSolidDiamond(int32_t hatch, const Color& fore, const Color& back) {
    auto [w, h, lw] = setUp(hatch, false, back, Extent::Tile, fore);
    double m = half(w);
    BezierPath p;
    p.moveTo({-0.5, 0.5});
    p.lineTo({2.5, m - 0.5});
    p.lineTo({-0.5, h - 1.5});
    p.closePath();
    p.fill();
    p.moveTo({w, 0.5});
    p.lineTo({m + 0.5, m - 0.5});
    p.lineTo({w, h - 1.5});
    p.closePath();
    p.fill();
}

void drawPolkaDotPattern(int32_t, const Color&, const Color&) {
    Color::rgb(0.5, 0, 0.5).set();
    BezierPath::withOval({4, 4, 8, 8}).fill();
}

using Family = void (*)(int32_t, const Color&, const Color&);

Family familyOf(int32_t hatch) {
    switch (hatch) {
    case 0:
    case 25:
    case 27:
    case 29:
        return hatchHorizontal;
    case 1:
    case 24:
    case 26:
    case 28:
        return hatchVertical;
    case 2:
    case 3:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        return hatchUpwardDiagonal;
    case 4:
    case 43:
    case 48:
        return hatchGrid;
    case 5:
        return hatchDiagonalCross;
    case 30:
    case 31:
        return hatchDashedDiagonal;
    case 32:
    case 33:
        return hatchDashedHorizontal;
    case 34:
    case 35:
        return hatchConfetti;
    case 36:
        return hatchZigZag;
    case 37:
        return hatchWave;
    case 38:
        return hatchDiagonalBrick;
    case 39:
        return hatchHorizontalBrick;
    case 40:
        return hatchWeave;
    case 41:
        return hatchPlaid;
    case 42:
        return hatchDivot;
    case 44:
        return hatchDottedDiamond;
    case 45:
        return hatchShingle;
    case 46:
        return hatchTrellis;
    case 47:
        return hatchSphere;
    case 49:
    case 50:
        return hatchCheckered;
    case 51:
        return hatchOutlinedDiamond;
    case 52:
        return hatchSolidDiamond;
    default:
        break;
    }
    if (hatch >= 6 && hatch <= 17)
        return hatchPercentage;
    return drawPolkaDotPattern;
}

bool contextIsHighResolution() {
    Graphics* g = Graphics::current();
    if (!g)
        return false;
    auto t = g->currentTransform();
    return t.m11 > 1 || t.m22 > 1;
}

// The tile image: the 1x bitmap and, on high-resolution output, its pixels doubled.
Image tileImage(Size size, std::shared_ptr<BitmapImageRep> bitmap) {
    Image image(size);
    image.addRepresentation(bitmap);
    if (contextIsHighResolution()) {
        auto doubled = imageRepWithSizeScale(size, 2);
        auto g = Graphics::withBitmap(doubled);
        Graphics::CurrentScope scope(*g);
        g->setImageInterpolation(platform::ImageInterpolation::None);
        image.drawInRect({0, 0, size.width, size.height}, {}, platform::CompositingOperation::Copy, 1);
        image.addRepresentation(doubled);
    }
    return image;
}

// Draws into a cleared bitmap made the current context.
// The scope restores the bitmap's state and the previous current context, whose own state it leaves alone.
void drawInto(const std::shared_ptr<BitmapImageRep>& bitmap, const std::function<void()>& draw) {
    auto g = Graphics::withBitmap(bitmap);
    Graphics::CurrentScope scope(*g);
    draw();
}

} // namespace

double widthForHatch(int32_t hatch) {
    return hasTile(hatch) ? kSizes[hatch].width : 0;
}

double heightForHatch(int32_t hatch) {
    return hasTile(hatch) ? kSizes[hatch].height : 0;
}

double lineWidthForHatch(int32_t hatch) {
    return hasTile(hatch) ? kSizes[hatch].lineWidth : 0;
}

void drawHatchPatternForeColorBackColor(int32_t hatch, const Color& fore, const Color& back) {
    Graphics::StateGuard guard;
    Graphics* g = Graphics::current();
    if (!g)
        return;
    if (hatch == 2 || hatch == 18 || hatch == 20 || hatch == 22 || hatch == 30) {
        g->translate(kSizes[hatch].width, 0);
        g->scale(-1, 1);
    } else if (hatch == 33) {
        platform::AffineTransform t;
        t.translate(0, kSizes[hatch].height);
        t.rotateByRadians(-std::numbers::pi / 2);
        g->concat(t);
    }
    familyOf(hatch)(hatch, fore, back);
}

std::shared_ptr<BitmapImageRep> bitmapWithHatchPatternForeColorBackColor(int32_t hatch, const Color& fore,
                                                                         const Color& back) {
    if (!hasTile(hatch))
        return nullptr;
    auto bitmap = imageRepWithSizeScale({kSizes[hatch].width, kSizes[hatch].height}, 1);
    drawInto(bitmap, [&] { drawHatchPatternForeColorBackColor(hatch, fore, back); });
    return bitmap;
}

Image imageWithHatchPatternForeColorBackColor(int32_t hatch, const Color& fore, const Color& back) {
    auto bitmap = bitmapWithHatchPatternForeColorBackColor(hatch, fore, back);
    if (!bitmap)
        return Image();
    return tileImage({kSizes[hatch].width, kSizes[hatch].height}, bitmap);
}

Color colorWithHatchForeColorBackColor(int32_t hatch, const Color& fore, const Color& back) {
    if (!hasTile(hatch))
        return Color::clearColor();
    return Color::withPatternImage(imageWithHatchPatternForeColorBackColor(hatch, fore, back));
}

Color colorWithCustomHatchForeColorBackColor(int32_t hatch, const Color& fore, const Color& back) {
    auto bitmap = imageRepWithSizeScale({3, 3}, 1);
    if (hatch == 101) {
        drawInto(bitmap, [&] {
            setAntialias(false);
            fore.set();
            drawPixelsRect({0, 0, 3, 3});
            back.set();
            drawPixelsXY(1, 0);
            drawPixelsXY(0, 1);
            drawPixelsXY(2, 2);
        });
    }
    return Color::withPatternImage(tileImage({3, 3}, bitmap));
}

std::shared_ptr<BitmapImageRep> imageRepWithSizeScale(Size size, int scale) {
    return BitmapImageRep::make(int(size.width * scale), int(size.height * scale), size);
}

std::shared_ptr<BitmapImageRep> imageRepWith32bitBufferPixelsWidePixelsHighBytesPerRow(const uint8_t* buffer,
                                                                                       int pixelsWide, int pixelsHigh,
                                                                                       int bytesPerRow) {
    auto bitmap = BitmapImageRep::make(pixelsWide, pixelsHigh);
    if (buffer && bytesPerRow >= pixelsWide * 4) {
        uint8_t* data = bitmap->bitmapData();
        for (int y = 0; y < bitmap->pixelsHigh(); ++y)
            std::memcpy(data + size_t(y) * size_t(bitmap->bytesPerRow()), buffer + size_t(y) * size_t(bytesPerRow),
                        size_t(bitmap->pixelsWide()) * 4);
        bitmap->didChangeBitmapData();
    }
    return bitmap;
}

std::optional<Image> imageWithSizeRep1Rep2(Size size, std::shared_ptr<BitmapImageRep> rep1,
                                           std::shared_ptr<BitmapImageRep> rep2) {
    if (!rep1 || !rep2)
        return std::nullopt;
    rep1->setSize(size);
    rep2->setSize(size);
    Image image(size);
    image.addRepresentation(std::move(rep1));
    image.addRepresentation(std::move(rep2));
    return image;
}

void drawBackgroundColorWidthHeight(const Color& color, double width, double height) {
    // The rect (0.5, 0.5, W + 0.5, H + 0.5) was meant to cover every pixel of the tile; with cairo's
    // aliased sampling its edges through pixel centres would leave the bottom row out.
    color.set();
    BezierPath::fillRect({0, 0, width + 1, height + 1});
}

void drawPixelsRect(const Rect& rect) {
    BezierPath::fillRect(rect);
}

void drawPixelsXY(double x, double y) {
    drawPixelsRect({x, y, 1, 1});
}

void drawPixelsXYWidth(double x, double y, double width) {
    drawPixelsRect({x, y, width, width});
}
