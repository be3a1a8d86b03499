#include "platform/graphics/Graphics.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PangoSupport.h"
#include "platform/graphics/TextLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

using namespace platform;

namespace {

struct Canvas {
    std::shared_ptr<BitmapImageRep> bitmap;
    std::unique_ptr<Graphics> graphics;
    Canvas(int w, int h, bool flipped = false, Size points = {})
        : bitmap(BitmapImageRep::make(w, h, points)), graphics(Graphics::withBitmap(bitmap, flipped)) {}
    // Pixel at (x, y) counted from the top-left.
    uint32_t at(int x, int y) const { return bitmap->pixelValue(x, y); }
};

constexpr uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kClear = 0;

} // namespace

TEST(Graphics, FillsInYUpAndFlippedSpaces) {
    for (bool flipped : {false, true}) {
        Canvas c(20, 20, flipped);
        Graphics::CurrentScope scope(*c.graphics);
        Color::rgb(1, 0, 0).set();
        BezierPath::fillRect({0, 0, 10, 5});
        EXPECT_EQ(c.graphics->isFlipped(), flipped);
        int inside = flipped ? 0 : 19, outside = flipped ? 19 : 0;
        EXPECT_EQ(c.at(0, inside), kRed) << flipped;
        EXPECT_EQ(c.at(9, inside), kRed) << flipped;
        EXPECT_EQ(c.at(10, inside), kClear) << flipped;
        EXPECT_EQ(c.at(0, outside), kClear) << flipped;
    }
}

TEST(Graphics, CurrentContextAndStateAreRestored) {
    EXPECT_EQ(Graphics::current(), nullptr);
    Canvas c(4, 4);
    {
        Graphics::CurrentScope scope(*c.graphics);
        EXPECT_EQ(Graphics::current(), c.graphics.get());
        Color::rgb(0, 0, 1).set();
        {
            Graphics::StateGuard guard;
            Color::rgb(1, 0, 0).set();
            c.graphics->translate(2, 2);
            c.graphics->setShouldAntialias(false);
        }
        EXPECT_EQ(c.graphics->fillColor(), Color::rgb(0, 0, 1));
        EXPECT_TRUE(c.graphics->currentTransform().isIdentity());
        EXPECT_TRUE(c.graphics->shouldAntialias());
    }
    EXPECT_EQ(Graphics::current(), nullptr);
}

TEST(Graphics, ClippedStroke) {
    Canvas c(20, 20);
    Graphics::CurrentScope scope(*c.graphics);
    c.graphics->clipToRect({0, 0, 10, 20});
    Color::rgb(0, 0, 1).set();
    BezierPath line;
    line.moveTo({0, 10});
    line.lineTo({20, 10});
    line.setLineWidth(4);
    line.stroke();
    EXPECT_EQ(c.at(5, 9), kBlue);
    EXPECT_EQ(c.at(5, 11), kBlue);
    EXPECT_EQ(c.at(15, 9), kClear); // clipped away
    EXPECT_EQ(c.at(5, 4), kClear);  // outside the line's width
    EXPECT_EQ(c.graphics->clipBoundingBox(), Rect(0, 0, 10, 20));
}

TEST(Graphics, GradientEndsAndShadingCallback) {
    Canvas c(100, 10);
    Graphics::CurrentScope scope(*c.graphics);
    c.graphics->drawLinearGradient({0, 0}, {100, 0}, Color::rgb(1, 0, 0), Color::rgb(0, 0, 1));
    Color left = c.bitmap->colorAtPixel(0, 5), right = c.bitmap->colorAtPixel(99, 5);
    EXPECT_GT(left.redComponent(), 0.97);
    EXPECT_LT(left.blueComponent(), 0.03);
    EXPECT_GT(right.blueComponent(), 0.97);
    EXPECT_LT(right.redComponent(), 0.03);

    // A shading that is green in its first half and white after; not extended past its end.
    Canvas s(100, 10);
    Graphics::CurrentScope scope2(*s.graphics);
    s.graphics->drawAxialShading({0, 0}, {50, 0}, [](double t) {
        return t < 0.5 ? std::array<double, 4>{0, 1, 0, 1} : std::array<double, 4>{1, 1, 1, 1};
    });
    EXPECT_EQ(s.at(10, 5), 0xff00ff00u);
    EXPECT_EQ(s.at(40, 5), 0xffffffffu);
    EXPECT_EQ(s.at(80, 5), kClear);
}

TEST(Graphics, RadialGradientAndOneSidedExtension) {
    Canvas c(100, 100);
    Graphics::CurrentScope scope(*c.graphics);
    c.graphics->drawRadialGradient({50, 50}, 0, {50, 50}, 40, Color::rgb(1, 0, 0), Color::rgb(0, 0, 1), false, true);
    Color centre = c.bitmap->colorAtPixel(50, 50), outside = c.bitmap->colorAtPixel(2, 2);
    EXPECT_GT(centre.redComponent(), 0.95);
    EXPECT_GT(outside.blueComponent(), 0.97); // extended past the end circle
    Canvas axial(100, 10);
    Graphics::CurrentScope scope2(*axial.graphics);
    axial.graphics->drawLinearGradient({20, 0}, {80, 0}, Color::rgb(1, 0, 0), Color::rgb(0, 0, 1), true, false);
    EXPECT_EQ(axial.at(5, 5), kRed);    // the start extended
    EXPECT_EQ(axial.at(95, 5), kClear); // the end not
}

TEST(Graphics, ShadowFallsAtItsOffset) {
    Canvas c(60, 60);
    Graphics::CurrentScope scope(*c.graphics);
    Shadow shadow;
    shadow.setShadowOffset({10, -10}); // right and down
    shadow.setShadowColor(Color::rgb(0, 0, 1));
    shadow.set();
    Color::rgb(1, 0, 0).set();
    BezierPath::fillRect({10, 30, 20, 20}); // top-left rows 10..29, columns 10..29
    EXPECT_EQ(c.at(15, 15), kRed);
    EXPECT_EQ(c.at(35, 35), kBlue); // shadow only
    EXPECT_EQ(c.at(25, 25), kRed);  // the shape covers its shadow
    EXPECT_EQ(c.at(45, 45), kClear);

    // A blurred shadow fades across its edge.
    Canvas b(60, 60);
    Graphics::CurrentScope scope2(*b.graphics);
    Shadow blurred;
    blurred.setShadowOffset({0, -30});
    blurred.setShadowBlurRadius(6);
    blurred.setShadowColor(Color::gray(0));
    blurred.set();
    BezierPath::fillRect({20, 40, 20, 10});
    double mid = b.bitmap->colorAtPixel(30, 45).alphaComponent();
    double edge = b.bitmap->colorAtPixel(30, 50).alphaComponent();
    EXPECT_GT(mid, 0.8);
    EXPECT_GT(edge, 0.1);
    EXPECT_LT(edge, 0.9);
}

TEST(Graphics, CompositingAlphaAndLayers) {
    Canvas c(10, 10);
    Graphics::CurrentScope scope(*c.graphics);
    Color::rgb(1, 0, 0).set();
    BezierPath::fillRect({0, 0, 10, 10});
    c.graphics->setCompositingOperation(CompositingOperation::Clear);
    BezierPath::fillRect({0, 0, 5, 10});
    EXPECT_EQ(c.at(2, 2), kClear);
    EXPECT_EQ(c.at(7, 2), kRed);
    c.graphics->setCompositingOperation(CompositingOperation::DestinationOver);
    Color::rgb(0, 0, 1).set();
    BezierPath::fillRect({0, 0, 10, 10});
    EXPECT_EQ(c.at(2, 2), kBlue);
    EXPECT_EQ(c.at(7, 2), kRed);

    // Two overlapping fills in a half-transparent layer composite once at half opacity.
    Canvas l(10, 10);
    Graphics::CurrentScope scope2(*l.graphics);
    l.graphics->setAlpha(0.5);
    l.graphics->beginTransparencyLayer();
    Color::rgb(1, 0, 0).set();
    BezierPath::fillRect({0, 0, 10, 10});
    BezierPath::fillRect({0, 0, 10, 10});
    l.graphics->endTransparencyLayer();
    EXPECT_NEAR(l.bitmap->colorAtPixel(5, 5).alphaComponent(), 0.5, 0.01);
}

TEST(Graphics, PatternColourTilesFromTheOrigin) {
    auto tile = BitmapImageRep::make(2, 2);
    tile->setColorAtPixel(0, 1, Color::rgb(1, 0, 0)); // bottom-left of the tile
    Image image;
    image.addRepresentation(tile);
    Canvas c(8, 8);
    Graphics::CurrentScope scope(*c.graphics);
    Color::withPatternImage(image).set();
    BezierPath::fillRect({0, 0, 8, 8});
    EXPECT_EQ(c.at(0, 7), kRed);
    EXPECT_EQ(c.at(2, 5), kRed);
    EXPECT_EQ(c.at(1, 7), kClear);
    EXPECT_EQ(c.at(0, 6), kClear);
}

TEST(Graphics, ScaledBitmapReportsItsScale) {
    Canvas c(20, 20, false, {10, 10});
    Graphics::CurrentScope scope(*c.graphics);
    EXPECT_EQ(c.graphics->currentTransform(), AffineTransform::scaling(2, 2));
    Color::rgb(1, 0, 0).set();
    BezierPath::fillRect({0, 0, 1, 1});
    EXPECT_EQ(c.at(1, 18), kRed);
    EXPECT_EQ(c.at(2, 18), kClear);
}

TEST(Graphics, DrawsBitmapsWithOperationAndFraction) {
    auto source = BitmapImageRep::make(2, 2);
    source->setColorAtPixel(0, 0, Color::rgb(1, 0, 0)); // top-left
    Canvas c(4, 4);
    Graphics::CurrentScope scope(*c.graphics);
    c.graphics->setImageInterpolation(ImageInterpolation::None);
    c.graphics->drawBitmap(*source, {0, 0, 4, 4}, {}, CompositingOperation::SourceOver, 1);
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(1, 1), kRed);
    EXPECT_EQ(c.at(3, 3), kClear);
    c.graphics->drawBitmap(*source, {0, 0, 4, 4}, {}, CompositingOperation::Copy, 0.5);
    EXPECT_NEAR(c.bitmap->colorAtPixel(0, 0).alphaComponent(), 0.5, 0.01);
}

TEST(Graphics, VectorOutput) {
    auto pdf = Graphics::pdfWithData({100, 50});
    {
        Graphics::CurrentScope scope(*pdf);
        Color::rgb(1, 0, 0).set();
        BezierPath::fillRect({10, 10, 20, 20});
    }
    Data data = pdf->finish();
    ASSERT_GT(data.length(), 100u);
    EXPECT_EQ(data.string().substr(0, 5), "%PDF-");

    auto svg = Graphics::svgWithData({100, 50});
    {
        Graphics::CurrentScope scope(*svg);
        BezierPath::fillRect({10, 10, 20, 20});
    }
    std::string text = svg->finish().string();
    EXPECT_NE(text.find("<svg"), std::string::npos);

    Error error;
    EXPECT_EQ(Graphics::pdfWithFile("/nonexistent-folder/x.pdf", {10, 10}, &error), nullptr);
    EXPECT_FALSE(error.description.empty());
}

// A vector output into a file writes beside it while it is drawn and replaces the file only when finished (or ended),
// leaving no temporary file; finishing again answers the same bytes, as it does for data.
TEST(Graphics, VectorOutputReplacesItsFileOnlyWhenFinished) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Graphics>(const std::string&, Error*)> file;
        std::function<std::unique_ptr<Graphics>()> data;
        const char* start;
    };
    const Case cases[] = {
        {"pdf",
         [](const std::string& path, Error* e) {
             return Graphics::pdfWithFile(path, {100, 50}, e);
         },
         [] {
             return Graphics::pdfWithData({100, 50});
         },
         "%PDF-"},
        {"svg",
         [](const std::string& path, Error* e) {
             return Graphics::svgWithFile(path, {100, 50}, e);
         },
         [] {
             return Graphics::svgWithData({100, 50});
         },
         "<?xml"},
    };
    const auto draw = [](Graphics& graphics) {
        Graphics::CurrentScope scope(graphics);
        Color::rgb(1, 0, 0).set();
        BezierPath::fillRect({10, 10, 20, 20});
    };
    const auto contents = [](const std::string& path) { return Data::contentsOfFile(path).string(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TemporaryFolder folder;
        const std::string path = folder.file(std::string("picture.") + c.name);
        Data::fromString("the old picture").writeToFile(path);
        Error error;
        auto output = c.file(path, &error);
        ASSERT_TRUE(output) << error.localizedDescription();
        draw(*output);
        EXPECT_EQ(contents(path), "the old picture");
        const Data written = output->finish(&error);
        ASSERT_FALSE(written.empty()) << error.localizedDescription();
        EXPECT_EQ(contents(path), written.string());
        EXPECT_EQ(written.string().rfind(c.start, 0), 0u);
        EXPECT_EQ(output->finish(), written);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "no temporary file";

        auto ended = c.file(path, nullptr);
        ASSERT_TRUE(ended);
        draw(*ended);
        EXPECT_EQ(contents(path), written.string());
        Data::fromString("changed meanwhile").writeToFile(path);
        ended.reset();
        EXPECT_EQ(contents(path).rfind(c.start, 0), 0u);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

        auto data = c.data();
        draw(*data);
        const Data bytes = data->finish();
        EXPECT_EQ(bytes.string().rfind(c.start, 0), 0u);
        EXPECT_EQ(data->finish(), bytes);
    }
}

// Strokes of one opaque paint drawn into a vector output become one path there, across new transforms and restored
// states; another paint, another width or a fill they cross keeps them apart and in order.
TEST(Graphics, VectorStrokesOfOnePaintJoin) {
    const auto line = [](double y) {
        BezierPath path;
        path.moveTo({0, y});
        path.lineTo({100, y});
        path.setLineWidth(4);
        return path;
    };
    const Color red = Color::rgb(1, 0, 0), blue = Color::rgb(0, 0, 1);
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        size_t paths;
    };
    const Case cases[] = {
        {"one paint",
         [&](Graphics& g) {
             for (double y : {10, 20, 30}) {
                 g.setStrokeColor(red);
                 g.strokePath(line(y));
             }
         },
         1},
        {"two paints",
         [&](Graphics& g) {
             g.setStrokeColor(red);
             g.strokePath(line(10));
             g.setStrokeColor(blue);
             g.strokePath(line(20));
             g.strokePath(line(30));
         },
         2},
        {"another width",
         [&](Graphics& g) {
             g.setStrokeColor(red);
             g.strokePath(line(10));
             BezierPath wide = line(20);
             wide.setLineWidth(6);
             g.strokePath(wide);
         },
         2},
        {"translucent paint",
         [&](Graphics& g) {
             g.setStrokeColor(Color::rgb(1, 0, 0, 0.5));
             g.strokePath(line(10));
             g.strokePath(line(20));
         },
         2},
        {"a fill between",
         [&](Graphics& g) {
             g.setStrokeColor(red);
             g.strokePath(line(10));
             g.setFillColor(blue);
             g.fillRect({0, 0, 50, 40});
             g.strokePath(line(20));
         },
         3},
        {"a translated state between",
         [&](Graphics& g) {
             g.setStrokeColor(red);
             g.saveState();
             g.translate(0, 5);
             g.strokePath(line(10));
             g.restoreState();
             g.strokePath(line(20));
         },
         1},
        {"a fill apart between",
         [&](Graphics& g) {
             g.setStrokeColor(red);
             g.strokePath(line(10));
             g.setFillColor(blue);
             g.fillRect({0, 46, 50, 4});
             g.strokePath(line(20));
         },
         2},
        {"a clip between",
         [&](Graphics& g) {
             g.setStrokeColor(red);
             g.strokePath(line(10));
             g.saveState();
             g.clipToRect({0, 0, 50, 50});
             g.strokePath(line(20));
             g.restoreState();
             g.strokePath(line(30));
         },
         4}, // the clip's own path among them
    };
    for (const auto& c : cases) {
        auto svg = Graphics::svgWithData({100, 50});
        {
            Graphics::CurrentScope scope(*svg);
            c.draw(*svg);
        }
        const std::string text = svg->finish().string();
        size_t paths = 0;
        for (size_t at = text.find("<path"); at != std::string::npos; at = text.find("<path", at + 1))
            ++paths;
        EXPECT_EQ(paths, c.paths) << c.name << "\n" << text;
    }
    // Bitmaps stroke each path at once.
    Canvas canvas(20, 20);
    canvas.graphics->setStrokeColor(red);
    canvas.graphics->strokePath(line(5));
    EXPECT_EQ(canvas.at(10, 14), kRed);
}

namespace {
// The paths of an SVG drawn by `draw` into 200 by 100 points, with their fill colours in order.
std::vector<std::string> svgPathFills(const std::function<void(Graphics&)>& draw) {
    auto svg = Graphics::svgWithData({200, 100});
    {
        Graphics::CurrentScope scope(*svg);
        draw(*svg);
    }
    const std::string text = svg->finish().string();
    std::vector<std::string> fills;
    for (size_t at = text.find("<path"); at != std::string::npos; at = text.find("<path", at + 1)) {
        const size_t end = text.find('>', at);
        const size_t fill = text.find("fill:", at);
        fills.push_back(fill < end ? text.substr(fill + 5, text.find(';', fill) - fill - 5) : "");
    }
    return fills;
}
} // namespace

// Fills of one opaque paint drawn into a vector output become one path where that keeps every overlap in its order:
// a fill joins an earlier one of its paint only when it crosses nothing drawn since in another paint, nor another
// fill of its own (whose winding would change).
TEST(Graphics, VectorFillsOfOnePaintJoinWhereOrderAllows) {
    const Color red = Color::rgb(1, 0, 0), blue = Color::rgb(0, 0, 1);
    const std::string r = "rgb(100%,0%,0%)", b = "rgb(0%,0%,100%)";
    const auto fill = [](Graphics& g, const Color& c, const Rect& rect) {
        g.setFillColor(c);
        g.fillRect(rect);
    };
    struct Case {
        const char* name;
        std::function<void(Graphics&)> draw;
        std::vector<std::string> fills;
    };
    const Case cases[] = {
        {"apart",
         [&](Graphics& g) {
             for (double x : {0, 50, 100, 150})
                 fill(g, red, {x, 0, 40, 40});
         },
         {r}},
        {"overlapping one another",
         [&](Graphics& g) {
             fill(g, red, {0, 0, 40, 40});
             fill(g, red, {20, 20, 40, 40});
         },
         {r, r}},
        {"another paint between, apart",
         [&](Graphics& g) {
             fill(g, red, {0, 0, 40, 40});
             fill(g, blue, {20, 20, 40, 40});
             fill(g, red, {150, 0, 40, 40});
         },
         {r, b}},
        {"over another paint drawn between",
         [&](Graphics& g) {
             fill(g, red, {0, 0, 40, 40});
             fill(g, blue, {20, 20, 40, 40});
             fill(g, red, {50, 50, 40, 40});
         },
         {r, b, r}},
        {"across translated, restored states",
         [&](Graphics& g) {
             for (double x : {0, 50, 100}) {
                 Graphics::StateGuard guard(g);
                 g.translate(x, 0);
                 fill(g, red, {0, 0, 40, 40});
             }
         },
         {r}},
        {"translucent",
         [&](Graphics& g) {
             fill(g, Color::rgb(1, 0, 0, 0.5), {0, 0, 40, 40});
             fill(g, Color::rgb(1, 0, 0, 0.5), {100, 0, 40, 40});
         },
         {r, r}},
        {"a clip between",
         [&](Graphics& g) {
             fill(g, red, {0, 0, 40, 40});
             Graphics::StateGuard guard(g);
             g.clipToRect({50, 0, 150, 100});
             fill(g, red, {100, 0, 40, 40});
         },
         {r, r}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(svgPathFills(c.draw), c.fills) << c.name;
    }
}

// Framed, titled boxes as a map draws them (fill, outline, title) become one fill, one outline and one text layer
// in a PDF; the pixels keep every overlap's order: the titles above their boxes, a box drawn later over a title
// above it, and the titles still text.
TEST(Graphics, JoinedPDFDrawingKeepsTextOrderAndText) {
    if (!testsupport::hasTool("pdftoppm") || !testsupport::hasTool("pdftotext"))
        GTEST_SKIP() << "poppler tools missing";
    testsupport::TemporaryFolder folder;
    auto pdf = Graphics::pdfWithFile(folder.file("boxes.pdf"), {350, 100});
    ASSERT_TRUE(pdf);
    {
        Graphics::CurrentScope scope(*pdf);
        TextRunAttributes attributes;
        attributes.font = Font::withFamily("DejaVu Sans", 0, 5, 20);
        for (double x : {0, 150}) {
            Graphics::StateGuard guard(*pdf);
            pdf->translate(x, 0);
            pdf->setFillColor(Color::rgb(0, 1, 0));
            BezierPath box = BezierPath::withRect({10, 10, 80, 80});
            box.setLineWidth(4);
            box.fill();
            pdf->setStrokeColor(Color::rgb(0, 0, 1));
            box.stroke();
            TextLayout("WWWW", attributes).drawAtPoint({15, 70});
        }
        // Over the second title.
        pdf->setFillColor(Color::rgb(1, 0, 0));
        pdf->fillRect({150, 40, 100, 30});
    }
    Error error;
    ASSERT_FALSE(pdf->finish(&error).empty());
    const std::string file = testsupport::shellQuoted(folder.file("boxes.pdf"));
    bool ok = false;
    const std::string text = testsupport::commandOutput("pdftotext " + file + " -", &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(text.find("WWWW"), std::string::npos) << text;
    testsupport::commandOutput("pdftoppm -r 72 -png -singlefile " + file + " " +
                                   testsupport::shellQuoted(folder.file("boxes")),
                               &ok);
    ASSERT_TRUE(ok);
    auto image = Image::withContentsOfFile(folder.file("boxes.png"));
    ASSERT_TRUE(image && !image->representations().empty());
    const auto& bitmap = *image->representations().front();
    const auto rgb = [&](int x, int row) { return bitmap.pixelValue(x, row) & 0xffffff; };
    // Rows from the top: user y 70..50 is rows 30..50, where the titles' glyphs lie.
    const auto dark = [&](int x0, int x1) {
        int count = 0;
        for (int row = 30; row < 50; ++row)
            for (int x = x0; x < x1; ++x)
                count += (rgb(x, row) >> 16) < 0x40 && ((rgb(x, row) >> 8) & 0xff) < 0x40 && (rgb(x, row) & 0xff) < 0x40;
        return count;
    };
    EXPECT_GT(dark(15, 85), 50);  // the first title above its green box
    EXPECT_EQ(dark(165, 235), 0); // the second under the red fill drawn after it
    EXPECT_EQ(rgb(50, 80), 0x00ff00u);
    EXPECT_EQ(rgb(200, 80), 0x00ff00u);
    EXPECT_EQ(rgb(200, 45), 0xff0000u);
    EXPECT_EQ(rgb(10, 50), 0x0000ffu);
}

// What a joined stroke shows: each line under the clip and transform it was drawn with, and beneath what was
// drawn after it.
TEST(Graphics, JoinedStrokesKeepTheirClipAndOrderInThePDF) {
    if (!testsupport::hasTool("pdftoppm"))
        GTEST_SKIP() << "pdftoppm missing";
    testsupport::TemporaryFolder folder;
    auto pdf = Graphics::pdfWithFile(folder.file("strokes.pdf"), {100, 60});
    ASSERT_TRUE(pdf);
    {
        Graphics::CurrentScope scope(*pdf);
        const auto stroke = [&](double y) {
            BezierPath path;
            path.moveTo({0, y});
            path.lineTo({100, y});
            path.setLineWidth(6);
            pdf->strokePath(path);
        };
        pdf->setStrokeColor(Color::rgb(1, 0, 0));
        stroke(10); // full width, then half covered by the blue fill drawn after it
        pdf->setFillColor(Color::rgb(0, 0, 1));
        pdf->fillRect({50, 0, 50, 20});
        stroke(30); // full width
        pdf->saveState();
        pdf->clipToRect({0, 0, 50, 60});
        stroke(50); // left half only
        pdf->restoreState();
    }
    Error error;
    ASSERT_FALSE(pdf->finish(&error).empty());
    bool ok = false;
    testsupport::commandOutput("pdftoppm -r 72 -png -singlefile " +
                                   testsupport::shellQuoted(folder.file("strokes.pdf")) + " " +
                                   testsupport::shellQuoted(folder.file("strokes")),
                               &ok);
    ASSERT_TRUE(ok);
    auto image = Image::withContentsOfFile(folder.file("strokes.png"));
    ASSERT_TRUE(image && !image->representations().empty());
    const auto& bitmap = *image->representations().front();
    // Rows counted from the top: user y 10 is row 50, 30 is row 30, 50 is row 10.
    const auto rgb = [&](int x, int row) { return bitmap.pixelValue(x, row) & 0xffffff; };
    EXPECT_EQ(rgb(25, 50), 0xff0000u);
    EXPECT_EQ(rgb(75, 50), 0x0000ffu);
    EXPECT_EQ(rgb(25, 30), 0xff0000u);
    EXPECT_EQ(rgb(75, 30), 0xff0000u);
    EXPECT_EQ(rgb(25, 10), 0xff0000u);
    EXPECT_EQ(rgb(75, 10), 0xffffffu);
}

namespace {
// A one-page PDF drawn by `draw`, as poppler renders it at 144 dpi, and its text as pdftotext reads it.
struct RenderedPDF {
    std::shared_ptr<BitmapImageRep> bitmap;
    std::string text;
};

RenderedPDF renderPDF(testsupport::TemporaryFolder& folder, const std::string& name, Size size,
                      const std::function<void(Graphics&)>& draw) {
    auto pdf = Graphics::pdfWithFile(folder.file(name + ".pdf"), size);
    if (!pdf)
        return {};
    {
        Graphics::CurrentScope scope(*pdf);
        draw(*pdf);
    }
    Error error;
    if (pdf->finish(&error).empty())
        return {};
    const std::string file = testsupport::shellQuoted(folder.file(name + ".pdf"));
    bool ok = false;
    RenderedPDF rendered;
    rendered.text = testsupport::commandOutput("pdftotext " + file + " -", &ok);
    testsupport::commandOutput("pdftoppm -r 144 -png -singlefile " + file + " " +
                                   testsupport::shellQuoted(folder.file(name)),
                               &ok);
    auto image = Image::withContentsOfFile(folder.file(name + ".png"));
    if (ok && image && !image->representations().empty())
        rendered.bitmap = image->representations().front();
    return rendered;
}

int differingPixels(const BitmapImageRep& a, const BitmapImageRep& b) {
    if (a.pixelsWide() != b.pixelsWide() || a.pixelsHigh() != b.pixelsHigh())
        return -1;
    int count = 0;
    for (int y = 0; y < a.pixelsHigh(); ++y)
        for (int x = 0; x < a.pixelsWide(); ++x)
            count += a.pixelValue(x, y) != b.pixelValue(x, y);
    return count;
}

// A text as TextLayout draws it: runs, a width to wrap in, an alignment, and either a rect to draw in (clipped to it)
// or a top-left point.
struct TextSample {
    std::vector<std::pair<std::string, TextRunAttributes>> runs;
    TextAlignment alignment = TextAlignment::Natural;
    double width = 0;
    std::optional<Rect> rect;
    Point point;
};

TextLayout sampleLayout(const TextSample& sample) {
    TextLayout layout;
    for (const auto& [text, attributes] : sample.runs)
        layout.appendRun(text, attributes);
    layout.setParagraphStyle({sample.alignment});
    return layout;
}

// The same text drawn by pango itself, straight onto the output.
void drawWithPango(Graphics& g, const TextSample& sample) {
    PangoLayout* layout = pango_layout_new(pango_support::sharedContext());
    std::string text;
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& [run, attributes] : sample.runs) {
        PangoFontDescription* d = attributes.font->newPangoDescription();
        const auto channel = [](double v) { return guint16(std::lround(v * 65535)); };
        const Color& c = attributes.foregroundColor;
        for (PangoAttribute* a : {pango_attr_font_desc_new(d),
                                  pango_attr_foreground_new(channel(c.redComponent()), channel(c.greenComponent()),
                                                            channel(c.blueComponent()))}) {
            a->start_index = guint(text.size());
            a->end_index = guint(text.size() + run.size());
            pango_attr_list_insert(list, a);
        }
        pango_font_description_free(d);
        text += run;
    }
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
    if (sample.alignment == TextAlignment::Center)
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    const double width = sample.rect ? sample.rect->width() : sample.width;
    if (width > 0)
        pango_layout_set_width(layout, int(std::lround(width * PANGO_SCALE)));
    cairo_t* cr = g.cairo();
    cairo_save(cr);
    Point origin = sample.point;
    if (sample.rect) {
        const Rect& r = *sample.rect;
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        cairo_clip(cr);
        origin = {r.minX(), g.isFlipped() ? r.minY() : r.maxY()};
    }
    cairo_translate(cr, origin.x, origin.y);
    if (!g.isFlipped())
        cairo_scale(cr, 1, -1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}
} // namespace

// Titles drawn into a PDF show the pixels pango itself draws, in every font, colour, wrapping, clip and transform, and
// stay text.
TEST(Graphics, PDFTextShowsWhatPangoDraws) {
    if (!testsupport::hasTool("pdftoppm") || !testsupport::hasTool("pdftotext"))
        GTEST_SKIP() << "poppler tools missing";
    const auto font = [](uint32_t traits, int weight, double size) {
        return Font::withFamily("DejaVu Sans", traits, weight, size);
    };
    ASSERT_TRUE(font(0, 5, 12) && font(BoldFontMask | ItalicFontMask, 9, 16));
    const auto attributes = [&](std::optional<Font> f, Color color) {
        TextRunAttributes a;
        a.font = f;
        a.foregroundColor = color;
        return a;
    };
    const auto black = attributes(font(0, 5, 12), Color::blackColor());
    const std::string title = "Topic 12.3 with a title of some ordinary length";
    struct Case {
        const char* name;
        TextSample sample;
        bool flippedAndScaled = false;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"plain", {{{title, black}}, TextAlignment::Natural, 0, {}, {10, 290}}, false, {title}},
        {"coloured and bold",
         {{{"Fjord quay", attributes(font(BoldFontMask, 9, 16), Color::rgb(0.8, 0.1, 0.25))}},
          TextAlignment::Natural,
          0,
          {},
          {10, 290}},
         false,
         {"Fjord quay"}},
        {"runs of two fonts and colours",
         {{{"Area ", attributes(font(0, 5, 12), Color::rgb(0, 0, 1))},
           {"seven", attributes(font(BoldFontMask | ItalicFontMask, 9, 16), Color::rgb(0, 0.5, 0))}},
          TextAlignment::Natural,
          0,
          {},
          {10, 290}},
         false,
         {"Area seven"}},
        {"wrapped and centred in its rect",
         {{{title, black}}, TextAlignment::Center, 0, Rect{10, 200, 120, 90}, {}},
         false,
         {"Topic", "ordinary"}},
        {"cut by its rect",
         {{{title, black}}, TextAlignment::Natural, 0, Rect{10, 260, 120, 22}, {}},
         false,
         {"Topic"}},
        {"flipped and scaled", {{{title, black}}, TextAlignment::Natural, 150, {}, {10, 10}}, true, {"Topic"}},
    };
    testsupport::TemporaryFolder folder;
    for (const auto& c : cases) {
        // Three copies apart, so that texts are joined.
        const auto draw = [&](Graphics& g, bool withPango) {
            if (c.flippedAndScaled) {
                g.translate(0, 300);
                g.scale(1.25, -1.25);
                g.setFlipped(true);
            }
            for (int i = 0; i < 3; ++i) {
                Graphics::StateGuard guard(g);
                g.translate(i * 30, c.flippedAndScaled ? i * 60 : -i * 90);
                if (withPango)
                    drawWithPango(g, c.sample);
                else if (c.sample.rect)
                    sampleLayout(c.sample).drawInRect(*c.sample.rect);
                else
                    sampleLayout(c.sample).drawAtPoint(c.sample.point, c.sample.width);
            }
        };
        const auto drawn = renderPDF(folder, "drawn", {400, 300}, [&](Graphics& g) { draw(g, false); });
        const auto expected = renderPDF(folder, "expected", {400, 300}, [&](Graphics& g) { draw(g, true); });
        ASSERT_TRUE(drawn.bitmap && expected.bitmap) << c.name;
        EXPECT_EQ(differingPixels(*drawn.bitmap, *expected.bitmap), 0) << c.name;
        for (const auto& word : c.words)
            EXPECT_NE(drawn.text.find(word), std::string::npos) << c.name << ": " << drawn.text;
    }
}

// Overlapping titles of different colours show the one drawn last, however the texts are joined.
TEST(Graphics, PDFTextKeepsTheOrderOfOverlappingTitles) {
    if (!testsupport::hasTool("pdftoppm"))
        GTEST_SKIP() << "pdftoppm missing";
    const Color red = Color::rgb(1, 0, 0), blue = Color::rgb(0, 0, 1), green = Color::rgb(0, 0.5, 0);
    struct Case {
        std::vector<std::pair<Color, Point>> titles; // colour and top-left corner of each, in order
        uint32_t shown;                                // the colour left in the glyphs at (10, 90)
    };
    const Case cases[] = {
        {{{red, {10, 90}}, {blue, {10, 90}}}, 0x0000ff},
        {{{red, {10, 90}}, {blue, {10, 90}}, {red, {10, 90}}}, 0xff0000},
        {{{red, {10, 90}}, {blue, {200, 90}}, {red, {200, 40}}, {blue, {10, 90}}}, 0x0000ff},
        {{{red, {10, 90}}, {green, {200, 90}}, {blue, {10, 90}}, {red, {10, 90}}}, 0xff0000},
    };
    testsupport::TemporaryFolder folder;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto rendered = renderPDF(folder, "titles", {400, 100}, [&](Graphics&) {
            for (const auto& [color, point] : cases[i].titles) {
                TextRunAttributes a;
                a.font = Font::withFamily("DejaVu Sans", BoldFontMask, 9, 40);
                a.foregroundColor = color;
                TextLayout("MMM", a).drawAtPoint(point);
            }
        });
        ASSERT_TRUE(rendered.bitmap) << i;
        // Pure colours inside the glyphs at (10, 90): rows 20..100 at 144 dpi, columns 20..180.
        std::map<uint32_t, int> colours;
        for (int y = 20; y < 100; ++y)
            for (int x = 20; x < 180; ++x)
                ++colours[rendered.bitmap->pixelValue(x, y) & 0xffffff];
        EXPECT_GT(colours[cases[i].shown], 100) << i;
        for (uint32_t other : {0xff0000u, 0x0000ffu}) {
            if (other != cases[i].shown) {
                EXPECT_EQ(colours[other], 0) << i;
            }
        }
    }
}

TEST(Graphics, ColourBlending) {
    Color mixed = Color::rgb(1, 0, 0).blendedWithFraction(0.25, Color::gray(1, 0));
    EXPECT_DOUBLE_EQ(mixed.redComponent(), 1);
    EXPECT_DOUBLE_EQ(mixed.greenComponent(), 0.25);
    EXPECT_DOUBLE_EQ(mixed.alphaComponent(), 0.75);
    EXPECT_EQ(Color::rgb(0, 0, 1).blendedWithFraction(2, Color::rgb(1, 0, 0)), Color::rgb(1, 0, 0));
    Image tile({1, 1});
    tile.addRepresentation(BitmapImageRep::make(1, 1));
    Color pattern = Color::withPatternImage(tile);
    EXPECT_TRUE(pattern.isPattern());
    EXPECT_EQ(pattern.blendedWithFraction(0.5, Color::whiteColor()), pattern);
    EXPECT_NE(pattern, Color::blackColor());
}

// What drawing leaves out as changing no pixel must change none when drawn: black boxes and lines at any place
// within a pixel on a white bitmap, at scales around the bound. Vector output keeps everything.
TEST(Graphics, InkUnderTheUnseenCoverageChangesNoPixel) {
    struct Case {
        double scale;
        Size box; // a filled box, or a stroked line of width `box.width` and length `box.height`
        bool line;
    } cases[] = {
        {0.001, {300, 40}, false}, {0.001, {60, 60}, false},  {0.0005, {400, 45}, false},
        {0.01, {20, 10}, false},   {0.002, {1, 5000}, true},  {0.0006, {3, 20000}, true},
        {0.05, {2, 20}, false},    {0.001, {1, 900}, true},   {0.02, {0.05, 400}, true},
    };
    int leftOut = 0, shown = 0;
    for (const auto& c : cases)
        for (const Point offset : {Point{0, 0}, Point{0.37, 0.61}, Point{0.9, 0.05}}) {
            Canvas canvas(8, 8);
            Graphics::CurrentScope scope(*canvas.graphics);
            Color::whiteColor().set();
            BezierPath::fillRect({0, 0, 8, 8});
            canvas.graphics->translate(2 + offset.x, 2 + offset.y);
            canvas.graphics->scale(c.scale, c.scale);
            Color::blackColor().set();
            double coverage = 0;
            if (c.line) {
                // A line covers at most as much as a box three times its width, any length.
                coverage = canvas.graphics->largestPixelCoverage({3 * c.box.width, 1e9});
                BezierPath path;
                path.moveTo({0, 0});
                path.curveTo({c.box.height / 3, c.box.height / 4}, {c.box.height / 2, c.box.height}, {0, c.box.height});
                path.setLineWidth(c.box.width);
                path.stroke();
            } else {
                coverage = canvas.graphics->largestPixelCoverage(c.box);
                BezierPath::fillRect({{0, 0}, c.box});
            }
            bool changed = false;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    changed |= canvas.at(x, y) != 0xffffffff;
            if (coverage < Graphics::UnseenCoverage) {
                ++leftOut;
                EXPECT_FALSE(changed) << "scale " << c.scale << ", " << c.box.width << " by " << c.box.height
                                      << (c.line ? " line" : " box") << " at " << offset.x << "," << offset.y;
            } else {
                ++shown;
            }
        }
    // Both sides of the bound are met.
    EXPECT_GT(leftOut, 0);
    EXPECT_GT(shown, 0);
    auto pdf = Graphics::pdfWithData({100, 50});
    pdf->scale(0.0001, 0.0001);
    EXPECT_EQ(pdf->largestPixelCoverage({1, 1}), 1);
    EXPECT_EQ(pdf->pixelsPerUnit(), 0);
}

namespace {

// The scene drawn on white into a 60 by 60 bitmap, with repeated shapes reused or not.
std::shared_ptr<BitmapImageRep> drawnScene(const std::function<void(Graphics&, bool reuse)>& scene, bool reuse) {
    Canvas canvas(60, 60);
    Graphics::CurrentScope scope(*canvas.graphics);
    Color::whiteColor().set();
    BezierPath::fillRect({0, 0, 60, 60});
    canvas.graphics->setReusesRepeatedShapes(reuse);
    scene(*canvas.graphics, reuse);
    return canvas.bitmap;
}

BezierPath sweep(double width) {
    BezierPath path;
    path.moveTo({4.3, 3.7});
    path.curveTo({55.2, 51.6}, {12.1, 40.4}, {50.6, 8.2});
    path.setLineWidth(width);
    path.setLineCapStyle(BezierPath::LineCap::Round);
    return path;
}

void repeat(int times, const std::function<void()>& draw) {
    for (int i = 0; i < times; ++i)
        draw();
}

} // namespace

// A shape drawn again at the same place, under the same clip and settings, may be blended from the coverage kept
// for it: the picture stays within two levels of rasterising every drawing, wherever a repeat differs from the one
// kept in its clip, colour, transform, pen or compositing.
TEST(Graphics, RepeatedShapesReusedLookAsRasterised) {
    const struct {
        const char* name;
        std::function<void(Graphics&, bool reuse)> scene;
    } scenes[] = {
        {"one curve stroked thirty times",
         [](Graphics&, bool) {
             Color::rgb(0.3, 0.3, 0.3).set();
             repeat(30, [] { sweep(1.8).stroke(); });
         }},
        {"one curve under two clips and none",
         [](Graphics& g, bool) {
             Color::blackColor().set();
             g.saveState();
             g.clipToRect({0, 0, 30, 60});
             repeat(3, [] { sweep(3).stroke(); });
             g.restoreState();
             g.saveState();
             g.clipToPath(BezierPath::withOval({20, 10, 40, 40}));
             repeat(3, [] { sweep(3).stroke(); });
             g.restoreState();
             repeat(3, [] { sweep(3).stroke(); });
         }},
        {"one oval in three colours",
         [](Graphics&, bool) {
             for (const Color& color : {Color::rgb(1, 0, 0), Color::rgb(0, 0, 1), Color::rgb(0, 0.8, 0, 0.5)}) {
                 color.set();
                 repeat(3, [] { BezierPath::withOval({10.5, 12.25, 37, 29}).fill(); });
             }
         }},
        {"one device outline through two transforms, and a larger pen",
         [](Graphics& g, bool) {
             Color::rgb(0.1, 0.4, 0.2).set();
             repeat(2, [] { sweep(2).stroke(); });
             g.saveState();
             g.translate(3, 2);
             BezierPath moved = sweep(2);
             moved.transform(AffineTransform::translation(-3, -2));
             repeat(2, [&] { moved.stroke(); });
             g.restoreState();
             g.saveState();
             g.scale(2, 2);
             BezierPath halved = sweep(1);
             halved.transform(AffineTransform::scaling(0.5, 0.5));
             repeat(2, [&] { halved.stroke(); });
             g.restoreState();
         }},
        {"one curve in two widths and dashed",
         [](Graphics&, bool) {
             Color::blackColor().set();
             repeat(3, [] { sweep(1).stroke(); });
             repeat(3, [] { sweep(4).stroke(); });
             BezierPath dashed = sweep(4);
             dashed.setLineDash({6, 3}, 0);
             Color::rgb(1, 1, 0).set();
             repeat(3, [&] { dashed.stroke(); });
         }},
        {"half alpha, a shadow and a layer",
         [](Graphics& g, bool) {
             Color::rgb(0.5, 0, 0.5).set();
             g.saveState();
             g.setAlpha(0.5);
             repeat(3, [] { sweep(3).stroke(); });
             g.restoreState();
             g.saveState();
             Shadow shadow;
             shadow.setShadowOffset({2, -2});
             shadow.setShadowBlurRadius(2);
             shadow.setShadowColor(Color::gray(0, 0.5));
             g.setShadow(shadow);
             repeat(2, [] { BezierPath::withOval({10, 10, 20, 15}).fill(); });
             g.restoreState();
             g.beginTransparencyLayer();
             repeat(3, [] { sweep(2).stroke(); });
             g.endTransparencyLayer();
             repeat(3, [] { sweep(2).stroke(); });
         }},
        {"a small picture drawn again, under a clip and after its pixels changed",
         [](Graphics& g, bool) {
             auto pixels = BitmapImageRep::make(12, 16);
             for (int y = 0; y < 16; ++y)
                 for (int x = 0; x < 12; ++x)
                     pixels->setColorAtPixel(x, y, Color::rgb(x / 12.0, y / 16.0, 0.5, (x + y) % 3 ? 1 : 0.5));
             Image picture({12, 16});
             picture.addRepresentation(pixels);
             g.setImageInterpolation(ImageInterpolation::High);
             const Rect place{10.3, 20.6, 7, 9.5};
             repeat(3, [&] { picture.drawInRect(place); });
             g.saveState();
             g.clipToPath(BezierPath::withOval({8, 18, 9, 9}));
             repeat(2, [&] { picture.drawInRect(place); });
             g.restoreState();
             for (int x = 0; x < 12; ++x)
                 pixels->setColorAtPixel(x, 5, Color::blackColor());
             repeat(3, [&] { picture.drawInRect(place); });
             repeat(2, [&] { picture.drawInRect({30, 30, 24, 32}); });
         }},
        {"a clip set before repeats were reused",
         [](Graphics& g, bool reuse) {
             g.setReusesRepeatedShapes(false);
             Color::blackColor().set();
             g.saveState();
             g.clipToRect({0, 0, 25, 60});
             g.setReusesRepeatedShapes(reuse);
             repeat(3, [] { sweep(3).stroke(); });
             g.restoreState();
             repeat(3, [] { sweep(3).stroke(); });
         }},
    };
    for (const auto& [name, scene] : scenes) {
        const auto rasterised = drawnScene(scene, false);
        const auto reused = drawnScene(scene, true);
        int largest = 0, inked = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const uint32_t a = rasterised->pixelValue(x, y), b = reused->pixelValue(x, y);
                inked += a != 0xffffffff;
                for (int shift : {0, 8, 16, 24})
                    largest = std::max(largest, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
            }
        EXPECT_LE(largest, 2) << name;
        EXPECT_GT(inked, 100) << name;
    }
}

namespace {

// A bitmap whose pixels are each different, opaque and translucent, premultiplied.
std::shared_ptr<BitmapImageRep> mottledBitmap(int width, int height) {
    auto bitmap = BitmapImageRep::make(width, height);
    uint8_t* data = bitmap->bitmapData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = (x + y) % 3 ? 0xff : 0x40 + uint32_t(17 * x + 5 * y) % 0xbf;
            const auto channel = [&](uint32_t seed) { return (seed * 37 + 11) % (alpha + 1); };
            const uint32_t value = alpha << 24 | channel(uint32_t(x * 7 + y)) << 16 |
                                   channel(uint32_t(x + 3 * y + 1)) << 8 | channel(uint32_t(x * y + 2));
            std::memcpy(data + size_t(y) * size_t(bitmap->bytesPerRow()) + size_t(x) * 4, &value, 4);
        }
    bitmap->didChangeBitmapData();
    return bitmap;
}

} // namespace

TEST(Graphics, TinyRectanglesBlendAsCairoFillsThem) {
    const Color colours[] = {Color::rgb(0.9, 0.1, 0.3), Color::rgb(0.2, 0.6, 0.9, 0.37), Color::rgb(1, 1, 1, 0.002),
                             Color::rgb(0.05, 0.5, 0.95, 0.999), Color::rgb(0.3, 0.3, 0.3, 0.9961)};
    const struct {
        const char* name;
        std::function<void(Graphics&)> setUp;
    } settings[] = {
        {"unit scale", [](Graphics&) {}},
        {"scaled and moved",
         [](Graphics& g) {
             g.scale(0.37, 1.3);
             g.translate(2.1, -0.45);
         }},
        {"mirrored",
         [](Graphics& g) {
             g.scale(-0.8, -0.6);
             g.translate(-7, -5);
         }},
        {"rotated", [](Graphics& g) { g.rotateByDegrees(30); }},
        {"clipped",
         [](Graphics& g) {
             g.clipToRect({0, 0, 1.5, 2.5});
         }},
        {"half alpha", [](Graphics& g) { g.setAlpha(0.5); }},
        {"in a layer", [](Graphics& g) { g.beginTransparencyLayer(); }},
    };
    // Transforms a cell's rectangle is drawn under: concatenated to the state, or held apart from it by the blend
    // that leaves the state as it is (which answers false where the rectangle is to be filled under them as usual).
    const struct {
        const char* name;
        std::vector<AffineTransform> transforms;
    } withins[] = {
        {"", {}},
        {" within moved and scaled",
         {AffineTransform::translation(0.6, -0.35), AffineTransform(), AffineTransform::scaling(0.5, 1.5)}},
        {" within turned", {AffineTransform::rotationByRadians(0.3)}},
    };
    enum Way { Filled, Tiny, TinyWithin };
    const double sizes[] = {0.004, 0.3, 0.5, 1, 1.7, 3.9};
    const double places[] = {-0.6, 0, 0.25, 0.5, 0.999, 2.3, 5.8};
    for (bool flipped : {false, true})
        for (const auto& [name, setUp] : settings)
            for (const auto& within : withins)
                for (const Color& colour : colours)
                    for (double width : sizes)
                        for (double height : {0.02, 0.7, 1.0})
                            for (double x : places)
                                for (double y : places) {
                                    const Rect rect{x, y, width, height};
                                    const char* setting = name; // clang before 16 captures no structured binding
                                    const auto label = [&] {
                                        std::ostringstream out;
                                        out << setting << within.name << (flipped ? " flipped" : "") << " colour "
                                            << colour.alphaComponent() << " rect " << x << "," << y << " " << width
                                            << "x" << height;
                                        return out.str();
                                    };
                                    std::shared_ptr<BitmapImageRep> drawn[3];
                                    for (Way way : {Filled, Tiny, TinyWithin}) {
                                        drawn[way] = mottledBitmap(6, 5);
                                        auto graphics = Graphics::withBitmap(drawn[way], flipped);
                                        graphics->saveState();
                                        setUp(*graphics);
                                        const auto concatenate = [&] {
                                            for (const AffineTransform& t : within.transforms)
                                                graphics->concat(t);
                                        };
                                        if (way == TinyWithin) {
                                            // Blended in the colour given, not the state's.
                                            graphics->setFillColor(Color::blackColor());
                                            const AffineTransform before = graphics->currentTransform();
                                            const auto space = graphics->concatenated(within.transforms);
                                            if (space && graphics->blendTinyRect(rect, colour, *space)) {
                                                ASSERT_EQ(graphics->currentTransform(), before) << label();
                                                ASSERT_EQ(graphics->fillColor(), Color::blackColor()) << label();
                                            } else {
                                                concatenate();
                                                graphics->setFillColor(colour);
                                                graphics->fillTinyRect(rect);
                                            }
                                        } else {
                                            const auto space = graphics->concatenated(within.transforms);
                                            concatenate();
                                            ASSERT_TRUE(space) << label();
                                            ASSERT_EQ(space->pixelsPerUnit(), graphics->pixelsPerUnit()) << label();
                                            graphics->setFillColor(colour);
                                            way == Tiny ? graphics->fillTinyRect(rect) : graphics->fillRect(rect);
                                        }
                                        if (std::string(name) == "in a layer")
                                            graphics->endTransparencyLayer();
                                        graphics->restoreState();
                                    }
                                    for (Way way : {Tiny, TinyWithin})
                                        for (int py = 0; py < 5; ++py)
                                            for (int px = 0; px < 6; ++px)
                                                ASSERT_EQ(drawn[way]->pixelValue(px, py),
                                                          drawn[Filled]->pixelValue(px, py))
                                                    << label() << (way == TinyWithin ? " held apart" : "") << " pixel "
                                                    << px << "," << py;
                                }
}

TEST(Graphics, TinyRectanglesOnAClearBitmapAreWithinALevel) {
    for (const Color& colour : {Color::rgb(0.2, 0.6, 0.9, 0.37), Color::rgb(0.9, 0.1, 0.3)})
        for (double x : {0.0, 0.3, 0.85}) {
            const Rect rect{x, 0.4, 0.9, 0.45};
            std::shared_ptr<BitmapImageRep> drawn[2];
            for (int tiny = 0; tiny < 2; ++tiny) {
                drawn[tiny] = BitmapImageRep::make(3, 3);
                auto graphics = Graphics::withBitmap(drawn[tiny]);
                graphics->setFillColor(colour);
                tiny ? graphics->fillTinyRect(rect) : graphics->fillRect(rect);
            }
            for (int py = 0; py < 3; ++py)
                for (int px = 0; px < 3; ++px)
                    for (int shift : {0, 8, 16, 24})
                        EXPECT_NEAR(int(drawn[1]->pixelValue(px, py) >> shift & 0xff),
                                    int(drawn[0]->pixelValue(px, py) >> shift & 0xff), 1)
                            << x << " pixel " << px << "," << py;
        }
}

// A state reaches cairo only when something is drawn in it: a drawing made while every step was handed to cairo at
// once (as the context's user asks for it) and one made while the steps waited come out the same, to the pixel and to
// the bit of the transform.
TEST(Graphics, StatesWaitingForCairoDrawAsAtOnce) {
    using Step = std::function<void(Graphics&)>;
    const Step save = [](Graphics& g) { g.saveState(); };
    const Step restore = [](Graphics& g) { g.restoreState(); };
    const auto translate = [](double x, double y) { return Step([=](Graphics& g) { g.translate(x, y); }); };
    const auto scale = [](double x, double y) { return Step([=](Graphics& g) { g.scale(x, y); }); };
    const auto rotate = [](double degrees) { return Step([=](Graphics& g) { g.rotateByDegrees(degrees); }); };
    const auto concat = [](AffineTransform t) { return Step([=](Graphics& g) { g.concat(t); }); };
    const auto setTransform = [](AffineTransform t) { return Step([=](Graphics& g) { g.setCurrentTransform(t); }); };
    const auto clip = [](Rect r) { return Step([=](Graphics& g) { g.clipToRect(r); }); };
    const auto fill = [](Rect r, Color c) {
        return Step([=](Graphics& g) {
            g.setFillColor(c);
            g.fillRect(r);
        });
    };
    const auto tiny = [](Rect r, Color c) {
        return Step([=](Graphics& g) {
            g.setFillColor(c);
            g.fillTinyRect(r);
        });
    };
    const Step layer = [](Graphics& g) { g.beginTransparencyLayer(); };
    const Step endLayer = [](Graphics& g) { g.endTransparencyLayer(); };
    const Color red = Color::rgb(0.9, 0.1, 0.2), blue = Color::rgb(0.1, 0.3, 0.9, 0.6), green = Color::rgb(0, 0.7, 0.2);
    const struct {
        const char* name;
        std::vector<Step> steps;
    } scripts[] = {
        {"a state's transforms end with it",
         {save, translate(3, 2), save, scale(2, 2), restore, fill({0, 0, 5, 4}, red), save, rotate(15), save,
          concat(AffineTransform::translation(4, 1)), restore, restore, fill({6, 6, 3, 3}, blue), restore,
          fill({12, 2, 4, 4}, green)}},
        {"a clip inside moved states",
         {save, translate(2, 1), save, rotate(20), save, clip({0, 0, 9, 6}), fill({-5, -5, 30, 30}, red), restore,
          fill({8, 3, 4, 2}, blue), restore, restore, save, scale(1.5, 0.75), clip({1, 1, 12, 20}),
          fill({0, 0, 20, 20}, green), restore, fill({0, 15, 3, 3}, blue)}},
        {"tiny rectangles between fills",
         {save, translate(1.5, 2.25), tiny({0.2, 0.1, 1.3, 0.7}, red), fill({0.5, 0, 2, 2}, blue), save,
          scale(0.5, 0.5), tiny({3, 3, 2.5, 1.5}, green), tiny({3.4, 3.2, 1, 5}, blue), restore,
          tiny({1, 0.5, 2, 2}, blue), restore, tiny({10.3, 12.6, 3.5, 0.4}, red), fill({10, 12, 1, 1}, green),
          tiny({10.5, 12.5, 1, 1}, blue)}},
        {"a layer in moved states",
         {save, translate(2, 2), layer, scale(1.5, 1.5), fill({0, 0, 6, 5}, red), save, translate(3, 1),
          fill({0, 0, 4, 4}, blue), endLayer, fill({8, 8, 4, 4}, green), restore, fill({1, 1, 2, 2}, blue)}},
        {"a transform set and taken back",
         {save, translate(5, 5), save, setTransform(AffineTransform::translation(1, 3)), fill({0, 0, 3, 3}, red),
          restore, fill({0, 0, 3, 3}, blue), restore, save, setTransform(AffineTransform::scaling(2, 2)), restore,
          fill({14, 0, 4, 4}, green)}},
    };
    for (bool flipped : {false, true})
        for (const auto& [name, steps] : scripts) {
            std::shared_ptr<BitmapImageRep> drawn[2];
            std::vector<AffineTransform> transforms[2];
            for (int atOnce = 0; atOnce < 2; ++atOnce) {
                drawn[atOnce] = mottledBitmap(20, 18);
                auto graphics = Graphics::withBitmap(drawn[atOnce], flipped);
                for (const Step& step : steps) {
                    step(*graphics);
                    const AffineTransform t = graphics->currentTransform();
                    transforms[atOnce].push_back(t);
                    if (!atOnce)
                        continue;
                    // Handed to cairo, the transform is the one the state holds.
                    cairo_matrix_t m;
                    cairo_get_matrix(graphics->cairo(), &m);
                    EXPECT_TRUE(m.xx == t.m11 && m.yx == -t.m12 && m.xy == t.m21 && m.yy == -t.m22 && m.x0 == t.tX &&
                                m.y0 == graphics->deviceSize().height - t.tY)
                        << name << (flipped ? " flipped" : "") << " step " << transforms[1].size();
                }
                graphics->finish();
            }
            EXPECT_EQ(transforms[0], transforms[1]) << name << (flipped ? " flipped" : "");
            for (int py = 0; py < 18; ++py)
                for (int px = 0; px < 20; ++px)
                    ASSERT_EQ(drawn[0]->pixelValue(px, py), drawn[1]->pixelValue(px, py))
                        << name << (flipped ? " flipped" : "") << " pixel " << px << "," << py;
        }
}
