/*
 * Checks the background chooser from the files on disk to the style of the document. The fixture
 * fills a temporary folder with pictures at two scales. One test scans it into entries, another
 * hands those entries to the chooser, selects cells and reads the resulting page tile back through
 * the layout context, and the last scans the application's own folder.
 */
#include "InspectorTestSupport.h"
#include "support/TestSupport.h"

#include "inspectors/QXBackgroundInspector.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Matrix.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The drawing callback paints nothing, since only the size and the name of a picture matter here.
// A failed write ends this helper alone; the calling test goes on.
void writePicture(const std::string& path, double width, double height) {
    auto image = platform::Image::withSize({width, height}, false, [](const platform::Rect&) {});
    ASSERT_TRUE(image.pngRepresentation().writeToFile(path, true));
}

class QXBackgroundInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.root("Root");
        // Gives Back10 to Back20, each plain and as @2x. A scan takes one of the two sets, so it
        // yields 11 pictures plus the no-background entry, 12 in all.
        for (int i = 0; i < 11; ++i) {
            writePicture(folder.file("Back" + std::to_string(10 + i) + ".png"), 40, 40);
            writePicture(folder.file("Back" + std::to_string(10 + i) + "@2x.png"), 80, 80);
        }
        // Only Back10 gets a picture in bgicons, so the size checks on drawn previews look at
        // entry 1 and not at entry 0.
        std::filesystem::create_directories(folder.file("bgicons"));
        writePicture(folder.file("bgicons/Back10.tiff"), 64, 48);
        chooser->setController(&window);
    }
    // Rebuilds the grid first, so the cell is selected in the current matrix, and then calls the
    // action directly in place of a click. The backgrounds must have been set before.
    void choose(int64_t row, int64_t column) {
        chooser->reconstruct();
        chooser->matrix()->selectCellAtRowColumn(row, column);
        chooser->toggleIcon(*chooser->matrix());
    }
    std::optional<std::string> pageTile() {
        return window.layoutContext()->styleForNode(window.document.get())->documentPageTile();
    }

    testsupport::TemporaryFolder folder;
    TestWindow window;
    std::shared_ptr<QXBackgroundInspector> chooser = std::make_shared<QXBackgroundInspector>();
};

} // namespace

TEST_F(QXBackgroundInspectorTest, ScanningListsThePicturesOfTheScreensScaleAndTheNoBackgroundEntry) {
    for (double scale : {1.0, 2.0}) {
        auto entries = QXBackgroundInspector::scanBackgrounds(folder.path().string(), scale);
        ASSERT_EQ(entries.size(), 12u) << scale;
        EXPECT_EQ(entries.front().name, scale > 1 ? "Back10@2x.png" : "Back10.png");
        EXPECT_EQ(entries.back().name, "");
        for (size_t i = 0; i + 1 < entries.size(); ++i) {
            EXPECT_EQ(entries[i].name.find("@2x") != std::string::npos, scale > 1);
            ASSERT_TRUE(entries[i].preview);
        }
        // Drawn previews are 64 x 48 points, twice that on a high-resolution screen.
        EXPECT_EQ(entries[1].preview->size().width, 64 * scale);
        EXPECT_EQ(entries[1].preview->size().height, 48 * scale);
    }
}

TEST_F(QXBackgroundInspectorTest, GridHasFiveColumnsAndChoicesSetThePageTile) {
    chooser->setBackgrounds(QXBackgroundInspector::scanBackgrounds(folder.path().string(), 1));
    chooser->reconstruct();
    ASSERT_TRUE(chooser->view());
    EXPECT_EQ(chooser->view()->frame().width(), 306);
    EXPECT_EQ(chooser->view()->frame().height(), 144);
    // Twelve entries in rows of five need three rows, the last holding two entries and three empty
    // cells.
    EXPECT_EQ(chooser->matrix()->numberOfRows(), 3);
    EXPECT_EQ(chooser->matrix()->numberOfColumns(), 5);
    EXPECT_EQ(chooser->matrix()->frame().origin.x, 6);

    choose(0, 2);
    EXPECT_EQ(pageTile(), std::optional<std::string>("Back12.png"));
    // Index 2 * 5 + 4 = 14 lies past the last entry, 11, so the earlier choice must survive.
    choose(2, 4); // an empty cell of the last row
    EXPECT_EQ(pageTile(), std::optional<std::string>("Back12.png"));
    // Index 2 * 5 + 1 = 11 is the last entry, the one with the empty name; choosing it removes the
    // tile instead of storing an empty name.
    choose(2, 1); // the no-background tile
    EXPECT_EQ(pageTile(), std::nullopt);
}

TEST_F(QXBackgroundInspectorTest, TheApplicationsOwnBackgroundsLoad) {
    auto entries = QXBackgroundInspector::scanBackgrounds(
        (std::filesystem::path(platform::Bundle::main().resourcePath()) / "Backgrounds").string(), 1);
    ASSERT_GE(entries.size(), 2u);
    EXPECT_TRUE(entries.back().preview); // bgtilenone.tiff
    for (const auto& entry : entries)
        EXPECT_EQ(entry.name.find("@2x"), std::string::npos);
}
