/*
 * Checks by pixel colour that a branch's icons are drawn from images stored in the document. Two
 * plain PNG icons are registered, a branch names them with an unknown name between them, and the
 * laid-out cell is drawn into a bitmap of its own size. One pixel near the middle of each slot
 * then tells which image landed there.
 */
#include "canvas/QXIconsCell.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/QXBranchCell.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::Rect;

platform::Data solidPNG(const Color& color) {
    return platform::Image::withSize({16, 16}, false,
                                     [&](const Rect& rect) {
                                         platform::Graphics::current()->setFillColor(color);
                                         platform::Graphics::current()->fillRect(rect);
                                     })
        .pngRepresentation();
}

// Each channel may differ by just under 0.05, which leaves room for rounding between the PNG and
// the bitmap.
bool iconsCellNear(const Color& a, const Color& b) {
    return std::abs(a.redComponent() - b.redComponent()) < 0.05 &&
           std::abs(a.greenComponent() - b.greenComponent()) < 0.05 &&
           std::abs(a.blueComponent() - b.blueComponent()) < 0.05 &&
           std::abs(a.alphaComponent() - b.alphaComponent()) < 0.05;
}

} // namespace

// The icons come from the document's icon storage, in order from the top left; a name without an image
// leaves its slot empty.
TEST(QXIconsCell, DrawsTheDocumentsIconImagesInTheirSlots) {
    CanvasFixture fixture;
    auto root = fixture.root("Root");
    ASSERT_TRUE(fixture.document->addIconNameImageDataTypeInfo("red", solidPNG(Color::rgb(1, 0, 0)), "png"));
    ASSERT_TRUE(fixture.document->addIconNameImageDataTypeInfo("blue", solidPNG(Color::rgb(0, 0, 1)), "png"));
    root->setIcons({"red", "unknown", "blue"});
    auto context = fixture.context("mindmap");
    context->performLayoutIfNeeded();
    auto* cell = context->branchCellForNode(root.get())->iconsCell();
    ASSERT_NE(cell, nullptr);
    Rect frame = cell->convertRectToCell(cell->bounds(), nullptr);
    // Three slots of 17, a 16-unit icon and 1 of spacing: the unknown name takes up its width too.
    EXPECT_EQ(frame.width(), 51);
    EXPECT_EQ(frame.height(), 17);

    auto bitmap = platform::BitmapImageRep::make(int(frame.width()), int(frame.height()));
    {
        auto graphics = platform::Graphics::withBitmap(bitmap);
        platform::Graphics::CurrentScope scope(*graphics);
        // Moves the cell's corner to the bitmap's origin, as the frame is in canvas coordinates.
        graphics->translate(-frame.minX(), -frame.minY());
        context->drawRect(frame);
    }
    // Pixel rows count from the top of the bitmap; the icons sit in the top 16 rows.
    auto at = [&](int slot) { return bitmap->colorAtPixel(slot * 17 + 8, 8); };
    EXPECT_TRUE(iconsCellNear(at(0), Color::rgb(1, 0, 0)));
    // The middle slot must show neither colour, so blue may not move up into the gap.
    EXPECT_FALSE(iconsCellNear(at(1), Color::rgb(1, 0, 0)));
    EXPECT_FALSE(iconsCellNear(at(1), Color::rgb(0, 0, 1)));
    EXPECT_TRUE(iconsCellNear(at(2), Color::rgb(0, 0, 1)));
}
