#include "ControlTestSupport.h"
#include "support/TestSupport.h"

#include "utilities/DragDropImageView.h"
#include "utilities/HSIKImageView.h"
#include "utilities/HSIKScrollView.h"

#include "platform/graphics/BitmapImageRep.h"
#include "platform/ui/DraggingInfo.h"

#include <fstream>
#include <numbers>

using namespace platform;
using controltest::ControlWindowTest;

namespace {

struct Delegate : DragDropImageViewDelegate {
    void dropComplete(const std::string& path) override { paths.push_back(path); }
    std::vector<std::string> paths;
};
struct SilentDelegate : DragDropImageViewDelegate {};

Image picture(int width, int height) {
    Image image(Size{double(width), double(height)});
    image.addRepresentation(std::make_shared<BitmapImageRep>(width, height));
    return image;
}

std::string head(const std::string& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), std::streamsize(count));
    return bytes.substr(0, size_t(in.gcount()));
}

struct DragDropImageViewTest : ControlWindowTest {
    void SetUp() override {
        ControlWindowTest::SetUp();
        well = add(std::make_shared<DragDropImageView>(), {100, 100, 160, 120});
        well->setDelegate(&delegate);
    }
    // A drag pasteboard holding a picture file's name, as the file manager gives it.
    std::shared_ptr<Pasteboard> fileDrag(const std::string& path) {
        auto pasteboard = Pasteboard::pasteboardWithUniqueName();
        pasteboard->declareTypes({PasteboardTypeFileNames}, nullptr);
        pasteboard->writeFileNames({path});
        return pasteboard;
    }
    std::shared_ptr<DragDropImageView> well;
    Delegate delegate;
    std::string gif = testsupport::fixturePath("tiny.gif");
};

TEST_F(DragDropImageViewTest, EnteringDragsAreTakenOnlyWhenTheyCanBeDropped) {
    auto files = fileDrag(gif);
    auto text = Pasteboard::pasteboardWithUniqueName();
    text->declareTypes({PasteboardTypeString}, nullptr);
    text->setStringForType("words", PasteboardTypeString);
    const struct {
        const char* name;
        Pasteboard* pasteboard;
        bool allowDrop, enabled;
        uint64_t mask, answer;
    } cases[] = {
        {"a picture file", files.get(), true, true, DragOperationEvery, DragOperationCopy},
        {"drops not allowed", files.get(), false, true, DragOperationEvery, DragOperationNone},
        {"disabled", files.get(), true, false, DragOperationEvery, DragOperationNone},
        {"the source cannot copy", files.get(), true, true, DragOperationMove, DragOperationNone},
        {"no picture", text.get(), true, true, DragOperationEvery, DragOperationNone},
    };
    for (const auto& c : cases) {
        DragDropImageView view;
        view.setAllowDrop(c.allowDrop);
        view.setEnabled(c.enabled);
        DraggingInfo info(*c.pasteboard, window.get(), {10, 10}, c.mask);
        EXPECT_EQ(view.draggingEntered(info), c.answer) << c.name;
        EXPECT_EQ(view.isHighlighted(), c.answer != DragOperationNone) << c.name;
        view.draggingExited(&info);
        EXPECT_FALSE(view.isHighlighted());
    }
}

TEST_F(DragDropImageViewTest, DroppingAFileSetsPictureTitleAndPath) {
    auto files = fileDrag(gif);
    DraggingInfo info(*files, window.get(), {150, 150}, DragOperationEvery);
    EXPECT_EQ(well->draggingEntered(info), DragOperationCopy);
    EXPECT_TRUE(well->prepareForDragOperation(info));
    EXPECT_FALSE(well->isHighlighted());
    EXPECT_TRUE(well->performDragOperation(info));
    ASSERT_TRUE(well->image());
    EXPECT_EQ(well->path(), gif);
    EXPECT_EQ(window->title(), "tiny.gif");
    EXPECT_EQ(delegate.paths, std::vector<std::string>{gif});

    // Picture data without a file: no path, no name, and the delegate hears nothing.
    auto data = Pasteboard::pasteboardWithUniqueName();
    data->declareTypes({PasteboardTypePNG}, nullptr);
    data->setDataForType(picture(4, 4).pngRepresentation(), PasteboardTypePNG);
    DraggingInfo dataInfo(*data, window.get(), {150, 150}, DragOperationCopy);
    EXPECT_TRUE(well->performDragOperation(dataInfo));
    EXPECT_EQ(well->image()->size(), (Size{4, 4}));
    EXPECT_EQ(well->path(), std::nullopt);
    EXPECT_EQ(window->title(), "(no name)");
    EXPECT_EQ(delegate.paths.size(), 1u);

    // A delegate without dropComplete is simply not told; a drag from the view itself changes nothing.
    SilentDelegate silent;
    well->setDelegate(&silent);
    EXPECT_TRUE(well->performDragOperation(info));
    DraggingInfo own(*data, window.get(), {150, 150}, DragOperationCopy, well.get());
    EXPECT_TRUE(well->performDragOperation(own));
    EXPECT_EQ(well->path(), gif);
    well->setEnabled(false);
    EXPECT_FALSE(well->performDragOperation(info));
}

TEST_F(DragDropImageViewTest, AnEmptyEnabledWellAsksForMedia) {
    auto darkPixels = [&] {
        window->display();
        const auto& bitmap = *window->backingBitmap();
        int count = 0;
        // The well spans x 100 .. 260 and y 100 .. 220 (y up), rows 80 .. 200 from the top.
        for (int y = 80; y < 200; ++y)
            for (int x = 100; x < 260; ++x)
                count += bitmap.colorAtPixel(x, y).whiteComponent() < 0.6;
        return count;
    };
    int enabled = darkPixels();
    EXPECT_GT(enabled, 40);
    // Grey 0.4 text at the top of the drawn rect less 10, centred between its sides.
    int left = 1000, right = -1, top = 1000;
    const auto& bitmap = *window->backingBitmap();
    for (int y = 80; y < 200; ++y)
        for (int x = 100; x < 260; ++x)
            if (bitmap.colorAtPixel(x, y).whiteComponent() < 0.6) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y);
                EXPECT_GT(bitmap.colorAtPixel(x, y).whiteComponent(), 0.35);
            }
    EXPECT_NEAR((left + right) / 2.0, 180, 3);
    EXPECT_NEAR(top, 92, 3);
    well->setEnabled(false);
    EXPECT_EQ(darkPixels(), 0);
    well->setEnabled(true);
    well->setImage(picture(8, 8)); // transparent: nothing dark, and no message
    EXPECT_EQ(darkPixels(), 0);
}

TEST_F(DragDropImageViewTest, DraggedOutPicturesBecomeFiles) {
    testsupport::TemporaryFolder folder;
    well->setImage(picture(5, 3));
    EXPECT_EQ(well->namesOfPromisedFilesDroppedAtDestination(folder.path().string()),
              std::vector<std::string>{"test.png"});
    EXPECT_EQ(head(folder.file("test.png"), 8), "\x89PNG\r\n\x1a\n");
    well->setPath("/somewhere/holiday.jpg");
    EXPECT_EQ(well->namesOfPromisedFilesDroppedAtDestination(folder.path().string()),
              std::vector<std::string>{"holiday.jpg"});
    EXPECT_EQ(head(folder.file("holiday.jpg"), 4), "\x89PNG");
    auto tiff = well->dataForType(PasteboardTypeTIFF);
    ASSERT_TRUE(tiff);
    std::string magic(reinterpret_cast<const char*>(tiff->bytes()), 4);
    EXPECT_TRUE(magic == std::string("II*\0", 4) || magic == std::string("MM\0*", 4));
    EXPECT_FALSE(well->dataForType(PasteboardTypePNG));
    EXPECT_EQ(well->windowWillUseStandardFrame(*window, {}), (Rect{window->frame().origin, {5, 3}}));
}

TEST_F(DragDropImageViewTest, APictureDraggedToAnotherWellGoesAsTIFF) {
    auto target = add(std::make_shared<DragDropImageView>(), {280, 100, 100, 100});
    well->setImage(picture(6, 4));
    auto dragTo = [&](Point from, Point to) { press(from, {drag({(from.x + to.x) / 2, to.y}), drag(to), up(to)}); };
    // Not allowed: nothing leaves the well.
    well->setAllowDrag(false);
    dragTo({180, 160}, {330, 150});
    EXPECT_FALSE(target->image());

    well->setAllowDrag(true);
    dragTo({180, 160}, {330, 150});
    ASSERT_TRUE(target->image());
    EXPECT_EQ(target->image()->size(), (Size{6, 4}));
    EXPECT_EQ(target->path(), std::nullopt);
    EXPECT_FALSE(target->isHighlighted());
    // A drag that ends on the well itself changes nothing there.
    well->setPath("/pictures/own.png");
    dragTo({180, 160}, {200, 150});
    EXPECT_EQ(well->path(), "/pictures/own.png");
}

// Notes the image a drag shows while it enters.
class DragImageRecorder : public View {
public:
    using View::View;
    uint64_t draggingEntered(DraggingInfo& info) override {
        if (const Image* image = info.draggedImage())
            sizes.push_back(image->size());
        return DragOperationNone;
    }
    std::vector<Size> sizes;
};

TEST_F(DragDropImageViewTest, TheDragShowsThePictureFittedToTheWell) {
    auto target = std::make_shared<DragImageRecorder>(Rect{280, 100, 100, 100});
    window->contentView()->addSubview(target);
    target->registerForDraggedTypes({PasteboardTypeTIFF});
    // 6 x 4 is wider than the 160 x 120 well: scaled by its width; 2 x 4 is taller: scaled by its height.
    const struct {
        Image image;
        Size shown;
    } cases[] = {{picture(6, 4), {160, 160.0 * 4 / 6}}, {picture(2, 4), {60, 120}}};
    for (const auto& c : cases) {
        target->sizes.clear();
        well->setImage(c.image);
        press({180, 160}, {drag({250, 150}), drag({330, 150}), up({330, 150})});
        ASSERT_FALSE(target->sizes.empty());
        EXPECT_NEAR(target->sizes.front().width, c.shown.width, 0.01);
        EXPECT_NEAR(target->sizes.front().height, c.shown.height, 0.01);
    }
}

TEST(HSIKImageViewTest, QuarterTurnsAndZoomToFit) {
    const double pi = std::numbers::pi;
    const struct {
        double from;
        bool left;
        double to;
    } turns[] = {{0, true, pi / 2},      {pi / 2, true, pi},         {0, false, 3 * pi / 2}, {pi / 2, false, 0},
                 {2 * pi, true, pi / 2}, {3 * pi / 2, true, 2 * pi}, {pi, false, pi / 2}};
    for (const auto& t : turns) {
        HSIKImageView view;
        view.setRotationAngle(t.from);
        t.left ? view.rotateImageLeft() : view.rotateImageRight();
        EXPECT_NEAR(view.rotationAngle(), t.to, 1e-5) << t.from << (t.left ? " left" : " right");
    }

    HSIKScrollView scroll(Rect{0, 0, 100, 100});
    auto view = std::make_shared<HSIKImageView>();
    view->setImage(picture(200, 100));
    scroll.setDocumentView(view);
    EXPECT_EQ(view->frame().size, (Size{200, 100}));
    EXPECT_FALSE(view->autohidesScrollers());
    view->zoomImageToFit();
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 0.5);
    EXPECT_EQ(view->frame().size, (Size{100, 50}));
    EXPECT_TRUE(view->autohidesScrollers());
    // A quarter turn shows it 50 wide and 100 high: it fits, and zooming to fit leaves it.
    view->rotateImageLeft();
    EXPECT_NEAR(view->frame().width(), 50, 1e-6);
    view->zoomImageToFit();
    EXPECT_NEAR(view->zoomFactor(), 0.5, 1e-6);
    view->setZoomFactor(2);
    EXPECT_FALSE(view->autohidesScrollers());
}

} // namespace
