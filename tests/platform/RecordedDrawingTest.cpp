/*
 * Runs the same drawing function once straight into a bitmap and once into a RecordedDrawing,
 * replays the recording into a second bitmap and requires equal bytes in both. drawnDirectly gives
 * the expected pixels, recorded the recording, usedBitmap a target that is already painted, and
 * firstDifferingRow the comparison. The later tests change or release the images used after
 * recording and replay on other threads, so a recording must keep what it needs by itself. The
 * drawing functions run twice and must therefore do the same each time.
 */
#include "platform/graphics/RecordedDrawing.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// The direct bitmap, the recording and the replay target share this size, and firstDifferingRow
// walks both bitmaps by it without checking their own dimensions.
constexpr int kWidth = 120, kHeight = 90;

// A picture of four colours, one a quarter transparent.
std::shared_ptr<BitmapImageRep> quarteredPicture() {
    auto picture = BitmapImageRep::make(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            picture->setColorAtPixel(x, y, x < 8 ? (y < 6 ? Color::rgb(1, 0, 0) : Color::rgb(0, 0.6, 0))
                                                 : (y < 6 ? Color::rgb(0, 0, 1) : Color::rgb(0.9, 0.8, 0.1, 0.25)));
    return picture;
}

std::shared_ptr<BitmapImageRep> drawnDirectly(const std::function<void(Graphics&)>& draw) {
    auto bitmap = BitmapImageRep::make(kWidth, kHeight);
    auto graphics = Graphics::withBitmap(bitmap);
    {
        // Calls such as curve.stroke() and TextLayout's drawAtPoint are not given a context, so
        // the graphics has to be the current one while draw runs.
        Graphics::CurrentScope scope(*graphics);
        draw(*graphics);
    }
    // Drawing is finished before the bitmap is handed out, as the callers read its bytes directly.
    graphics->finish();
    return bitmap;
}

std::unique_ptr<RecordedDrawing> recorded(const std::function<void(Graphics&)>& draw) {
    auto recording = std::make_unique<RecordedDrawing>(kWidth, kHeight);
    // The graphics writes into the recording by reference. It and its scope end with this
    // function, while the recording moves out to the caller and is replayed without them.
    auto graphics = Graphics::withRecording(*recording);
    Graphics::CurrentScope scope(*graphics);
    draw(*graphics);
    return recording;
}

// A bitmap holding something already, which a replay replaces.
std::shared_ptr<BitmapImageRep> usedBitmap() {
    // The old pixels are half transparent and not blank, so a replay that painted over them
    // instead of replacing them would show wherever the drawing leaves a pixel uncovered.
    auto bitmap = BitmapImageRep::make(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            bitmap->setColorAtPixel(x, y, Color::rgb(0.3, 0.5, 0.7, 0.5));
    return bitmap;
}

// Rows of both bitmaps, compared byte for byte; the first row that differs, or -1.
int firstDifferingRow(const BitmapImageRep& a, const BitmapImageRep& b) {
    // Each bitmap steps by its own bytesPerRow, and only the 4 bytes of each of the 120 pixels are
    // compared, which leaves any padding at the row ends out of account.
    for (int y = 0; y < kHeight; ++y)
        if (std::memcmp(a.bitmapData() + size_t(y) * a.bytesPerRow(), b.bitmapData() + size_t(y) * b.bytesPerRow(),
                        size_t(kWidth) * 4) != 0)
            return y;
    return -1;
}

} // namespace

TEST(RecordedDrawing, ReplaysTheSamePixelsAsDrawingDirectly) {
    auto picture = quarteredPicture();
    // Gets a picture of its own, apart from the one drawn by the bitmap case. Both are captured by
    // reference in the drawing functions and so must outlive the loop below.
    Image tiled;
    tiled.addRepresentation(quarteredPicture());
    const std::pair<const char*, std::function<void(Graphics&)>> cases[] = {
        {"curves, dashes and fill rules off the pixel grid",
         [](Graphics& g) {
             BezierPath curve;
             curve.moveTo({3.3, 80.7});
             curve.curveTo({117.2, 5.1}, {20.4, -30}, {90.9, 120});
             curve.setLineWidth(2.6);
             curve.setLineDash({7, 3.5}, 1.25);
             g.setStrokeColor(Color::rgb(0.2, 0.4, 0.9));
             curve.stroke();
             BezierPath ovals = BezierPath::withOval({10.25, 10.5, 60.3, 40.1});
             ovals.appendPath(BezierPath::withOval({40.7, 25.2, 50, 50}));
             // The two ovals overlap, and under the even-odd rule the shared area stays empty; a
             // recording that lost the rule would fill it.
             ovals.setWindingRule(BezierPath::WindingRule::EvenOdd);
             g.setFillColor(Color::rgb(0.9, 0.3, 0.1, 0.7));
             ovals.fill();
             g.setShouldAntialias(false);
             BezierPath::strokeLine({0, 45}, {120, 46.5});
         }},
        {"text at a fractional point, scaled",
         [](Graphics& g) {
             // The scale makes the text's starting point even less regular: 4.37 * 1.3 is 5.681
             // and 30.6 * 1.3 is 39.78, so a rounded position in the replay could shift the glyph
             // edges.
             g.scale(1.3, 1.3);
             TextRunAttributes attributes;
             attributes.font = Font::withFamily("DejaVu Sans", 0, 5, 13);
             attributes.foregroundColor = Color::rgb(0.1, 0.2, 0.6);
             TextLayout("Band replay: Wg", attributes).drawAtPoint({4.37, 30.6});
         }},
        {"pictures drawn whole, scaled and faded",
         [&](Graphics& g) {
             g.drawBitmap(*picture, {5, 5, 16, 12}, {}, CompositingOperation::SourceOver, 1);
             // Changed between two draws on purpose, so the recording has to keep the
             // interpolation in force at each call and not just the last one.
             g.setImageInterpolation(ImageInterpolation::High);
             g.drawBitmap(*picture, {30.5, 20.25, 60.2, 45.1}, {}, CompositingOperation::SourceOver, 0.6);
             g.drawBitmap(*picture, {95, 60, 24, 24}, {2, 2, 8, 8}, CompositingOperation::Copy, 0.5);
         }},
        {"a pattern colour, a shadow and a clipped gradient",
         [&](Graphics& g) {
             g.setFillColor(Color::withPatternImage(tiled));
             // At 50 by 40 the area is a little over three tiles of 16 by 12 each way, so repeated
             // and cut tiles are both drawn.
             g.fillRect({0, 0, 50, 40});
             Shadow shadow;
             shadow.setShadowOffset({4, -6});
             shadow.setShadowBlurRadius(5);
             shadow.setShadowColor(Color::rgb(0, 0, 0, 0.6));
             g.setShadow(shadow);
             g.setFillColor(Color::rgb(0.95, 0.9, 0.2));
             BezierPath::withRoundedRect({60.5, 40.5, 40, 30}, 6, 6).fill();
             // Removes the shadow before the gradient is drawn, which shows that the reset is
             // recorded as well as the setting.
             g.setShadow(std::nullopt);
             g.clipToPath(BezierPath::withOval({5.5, 45.5, 50, 40}));
             g.drawLinearGradient({5, 50}, {55, 80}, Color::rgb(1, 0, 0), Color::rgb(0, 0, 1, 0.3), true, false);
         }},
        {"a half-transparent layer and compositing operations",
         [](Graphics& g) {
             g.setFillColor(Color::rgb(0, 0.5, 0.2));
             // Covers the whole area first, so that the Clear that follows has something to
             // remove. That rectangle ends at 40.5, halfway through a pixel.
             g.fillRect({0, 0, 120, 90});
             g.setCompositingOperation(CompositingOperation::Clear);
             g.fillRect({10, 10, 30.5, 30.5});
             g.setCompositingOperation(CompositingOperation::SourceOver);
             // The ovals in the layer overlap. Fading each oval instead of the finished layer
             // would make their common area denser than the rest.
             g.setAlpha(0.5);
             g.beginTransparencyLayer();
             g.setFillColor(Color::rgb(1, 0, 0));
             BezierPath::withOval({20, 20, 60, 50}).fill();
             BezierPath::withOval({40, 30, 60, 50}).fill();
             g.endTransparencyLayer();
         }},
    };
    for (const auto& [name, draw] : cases) {
        auto direct = drawnDirectly(draw);
        auto recording = recorded(draw);
        auto replayed = usedBitmap();
        recording->replayInto(*replayed);
        EXPECT_EQ(firstDifferingRow(*replayed, *direct), -1) << name;
    }
}

TEST(RecordedDrawing, ReplaysOnOtherThreadsWhatThePictureShowedWhenRecorded) {
    auto picture = quarteredPicture();
    const auto draw = [&](Graphics& g) {
        g.drawBitmap(*picture, {0, 0, 16, 12}, {}, CompositingOperation::SourceOver, 1);
        g.setImageInterpolation(ImageInterpolation::High);
        g.drawBitmap(*picture, {20, 10, 80, 60}, {}, CompositingOperation::SourceOver, 1);
    };
    // Drawn before the picture is changed, so this holds the pixels that the recordings are
    // expected to reproduce.
    auto expected = drawnDirectly(draw);
    // Recordings of the one picture, replayed at once on threads of their own after it changed and went.
    std::vector<std::unique_ptr<RecordedDrawing>> recordings;
    for (int i = 0; i < 8; ++i)
        recordings.push_back(recorded(draw));
    // Blackens the picture and then drops this test's hold on it. A recording that kept a
    // reference would replay black, and one with a bare pointer would read freed memory.
    for (int y = 0; y < picture->pixelsHigh(); ++y)
        for (int x = 0; x < picture->pixelsWide(); ++x)
            picture->setColorAtPixel(x, y, Color::rgb(0, 0, 0));
    picture.reset();
    std::vector<std::shared_ptr<BitmapImageRep>> bitmaps;
    std::vector<std::thread> threads;
    // The recordings vector no longer grows, so its elements can be captured by reference. The
    // bitmaps vector still does, and moves its elements, so each thread takes a copy of the shared
    // pointer.
    for (const auto& recording : recordings) {
        bitmaps.push_back(usedBitmap());
        threads.emplace_back([&recording, bitmap = bitmaps.back()] {
            // Repeating the replay makes it likelier that the threads overlap. As each replay
            // replaces the bitmap, twenty rounds leave the same pixels as one.
            for (int round = 0; round < 20; ++round)
                recording->replayInto(*bitmap);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (const auto& bitmap : bitmaps)
        EXPECT_EQ(firstDifferingRow(*bitmap, *expected), -1);
}

TEST(RecordedDrawing, KeepsTheTileOfAPatternColourThatWentWhileStillTheSource) {
    // A tile of more than two megabytes, whose pixels are mapped and unmapped with it.
    const auto draw = [](Graphics& g) {
        {
            auto tile = BitmapImageRep::make(1024, 640);
            // Writes whole pixels as 32-bit words for speed, so the row step in bytes is divided
            // by 4 to index them.
            auto* words = reinterpret_cast<uint32_t*>(tile->bitmapData());
            for (int y = 0; y < 640; ++y)
                for (int x = 0; x < 1024; ++x)
                    words[size_t(y) * size_t(tile->bytesPerRow() / 4) + size_t(x)] =
                        (x / 7 + y / 5) % 2 ? 0xff2060c0 : 0x80400000;
            // The words were written straight into memory, past setColorAtPixel, so the bitmap has
            // to be told that its pixels changed before it is used as a tile.
            tile->didChangeBitmapData();
            Image tiled;
            tiled.addRepresentation(tile);
            g.setFillColor(Color::withPatternImage(tiled));
            g.fillRect({3.5, 2, 100, 80});
        }
        // The tile's last holder goes here, while the context still paints with it.
        g.setFillColor(Color::rgb(0, 0.7, 0));
        // Lies inside the patterned rectangle, so the new colour must replace the pattern as the
        // source while the earlier fill keeps its tile pixels.
        g.fillRect({40, 30, 20.5, 20});
    };
    auto expected = drawnDirectly(draw);
    auto recording = recorded(draw);
    auto replayed = usedBitmap();
    // By now the tile of this recording has gone, so the replay, on a thread that never saw it,
    // depends on what the recording kept. Joining at once lets the lambda capture the locals by
    // reference.
    std::thread([&] { recording->replayInto(*replayed); }).join();
    EXPECT_EQ(firstDifferingRow(*replayed, *expected), -1);
}
