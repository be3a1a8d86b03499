/*
 * Draws the canvas into a small bitmap and checks the colours of chosen pixels. Each test sets
 * styles, brings the canvas up to date, calls draw with a mask and reads the result through at, in
 * canvas coordinates. Drawing adds to what the bitmap already holds, so a test that draws more
 * than once installs a new bitmap in between. Pixels that nothing has painted stay fully
 * transparent, which is how the tests show that something was left out.
 */
#include "canvas/CanvasTestSupport.h"
#include "model/QXCommentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapImageRep.h"
#include "support/TestSupport.h"

#include "platform/graphics/Graphics.h"
#include <filesystem>

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::Rect;

// An off-screen context drawing the canvas into a bitmap whose bottom-left is the canvas point `origin`.
struct DrawingTest : ::testing::Test {
    CanvasFixture fixture;
    std::shared_ptr<QXBranchNode> root = fixture.root("Root");
    std::shared_ptr<QXBranchNode> sub = CanvasFixture::child(root, "Sub");
    std::shared_ptr<QXLayoutContext> context = fixture.context("leftright");
    std::shared_ptr<platform::BitmapImageRep> bitmap = platform::BitmapImageRep::make(300, 200);
    platform::Point origin{-150, -100};

    // The translation moves the canvas point -150, -100 to the bitmap's corner, so x from -150 to
    // 150 and y from -100 to 100 can be sampled. The scope keeps the graphics current until the
    // method returns.
    void draw(int32_t mask) {
        context->setDrawMask(mask);
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->translate(-origin.x, -origin.y);
        context->drawRect({origin.x, origin.y, 300, 200});
    }
    // The colour at a canvas point.
    Color at(double x, double y) const {
        // Pixel rows count from the top while canvas y grows upwards, hence the flip: canvas -140,
        // -90 is column 10 and row 200 - 10 - 1 = 189.
        return bitmap->colorAtPixel(int(x - origin.x), int(200 - (y - origin.y)) - 1);
    }
};

// Alpha is compared as well, so a transparent pixel does not pass for black.
bool near(const Color& a, const Color& b) {
    return std::abs(a.redComponent() - b.redComponent()) < 0.02 &&
           std::abs(a.greenComponent() - b.greenComponent()) < 0.02 &&
           std::abs(a.blueComponent() - b.blueComponent()) < 0.02 &&
           std::abs(a.alphaComponent() - b.alphaComponent()) < 0.02;
}

TEST_F(DrawingTest, PageColourAndFrameShapesInCanvasSpace) {
    context->setDocumentPageColor(Color::rgb(1, 0, 0));
    auto style = context->styleForNode(sub.get());
    style->setBranchFrameType(1);
    style->setBranchFrameFillColor(Color::rgb(0, 0, 1));
    style->setBranchFrameLineColor(Color::rgb(0, 1, 0));
    style->setBranchFrameLineWidth(2);
    context->performLayoutIfNeeded();
    auto* cell = context->branchCellForNode(sub.get());
    Rect box = cell->convertRectToCell(cell->boxFrame(), nullptr);
    draw(QXDrawMaskAll);
    EXPECT_TRUE(near(at(box.minX() - 20, box.midY()), Color::rgb(1, 0, 0)));
    // This sample sits 4 above the bottom edge, beyond the 2-wide line; the next one sits 0.5
    // inside the left edge, on the line.
    EXPECT_TRUE(near(at(box.midX(), box.minY() + 4), Color::rgb(0, 0, 1)));
    EXPECT_TRUE(near(at(box.minX() + 0.5, box.midY()), Color::rgb(0, 1, 0)));
    // The print mask leaves the page colour out.
    bitmap = platform::BitmapImageRep::make(300, 200);
    draw(QXDrawMaskPrint);
    EXPECT_EQ(at(box.minX() - 20, box.midY()).alphaComponent(), 0);
    EXPECT_TRUE(near(at(box.midX(), box.minY() + 4), Color::rgb(0, 0, 1)));
}

} // namespace

namespace {

TEST_F(DrawingTest, BackgroundTileIsDrawnWhateverTheMask) {
    testsupport::TemporaryFolder folder;
    std::filesystem::create_directories(folder.file("Backgrounds"));
    auto tileBitmap = platform::BitmapImageRep::make(8, 8);
    {
        auto graphics = platform::Graphics::withBitmap(tileBitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        graphics->setFillColor(Color::rgb(0, 0.5, 0));
        graphics->fillRect({0, 0, 8, 8});
    }
    platform::Image tile(platform::Size{8, 8});
    tile.addRepresentation(tileBitmap);
    ASSERT_TRUE(tile.pngRepresentation().writeToFile(folder.file("Backgrounds/grass.png"), true));
    // The resource path belongs to the whole process, so the old one is kept and put back after
    // the lookups.
    std::string previous = platform::Bundle::main().resourcePath();
    platform::Bundle::main().setResourcePath(folder.path().string());
    EXPECT_FALSE(context->backgroundForName("missing"));
    ASSERT_TRUE(context->backgroundForName("grass"));
    platform::Bundle::main().setResourcePath(previous);
    // The tile has to appear in the drawing below although the resource path no longer points to
    // the folder.
    fixture.document->style()->setDocumentPageTile(std::string("grass"));
    context->performLayoutIfNeeded();
    draw(QXDrawMaskPrint);
    EXPECT_TRUE(near(at(-140, -90), Color::rgb(0, 0.5, 0)));
}

} // namespace

namespace {

TEST_F(DrawingTest, FloatingCommentFillsByType) {
    auto comment = std::make_shared<QXCommentNode>();
    fixture.document->addComment(comment);
    comment->setTitle("Note");
    auto style = context->styleForNode(comment.get());
    style->setFloatingTargetOffset({-140, -90});
    style->setFloatingFrameBackgroundColor(Color::rgb(0, 0, 1));
    style->setFloatingFrameBackgroundAltColor(Color::rgb(1, 1, 0));
    style->setFloatingFrameWidth(0);
    style->setFloatingTextIconShow(false);
    struct Case {
        int32_t type, pattern;
        std::optional<Color> inside;
    };
    // No colour means the pixel must stay fully transparent; the print mask paints no page colour
    // behind the comment.
    const Case cases[] = {
        {1, 0, Color::rgb(0, 0, 1)},
        {3, 53, std::nullopt},
        {0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        style->setFloatingFillType(c.type);
        style->setFloatingFillPattern(c.pattern);
        CanvasFixture::runPass();
        // Blue left over from type 1 would make the transparent cases fail, so each drawing starts
        // on a new bitmap.
        bitmap = platform::BitmapImageRep::make(300, 200);
        draw(QXDrawMaskPrint);
        Color pixel = at(-140 + 3, -90 + 2);
        if (c.inside)
            EXPECT_TRUE(near(pixel, *c.inside)) << "type " << c.type;
        else
            EXPECT_EQ(pixel.alphaComponent(), 0) << "type " << c.type;
    }
}

} // namespace
