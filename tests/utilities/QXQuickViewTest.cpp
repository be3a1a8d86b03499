#include "utilities/QXQuickViewController.h"

#include "platform/UITestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Workspace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::Rect;
using platform::Size;

TEST(QuickViewTest, PicturesAreFittedCentredAndScrollWhenZoomed) {
    struct Case {
        const char* name;
        Size image, available;
        float scale;
        Size document;
        Rect frame;
    } cases[] = {
        // Small pictures are shown at most at their own size, centred.
        {"small", {100, 50}, {400, 300}, 1, {400, 300}, {150, 125, 100, 50}},
        {"tiny", {10, 10}, {400, 300}, 1, {400, 300}, {190, 140, 20, 20}},
        // A large one is scaled to 0.95 of the fit.
        {"large", {2000, 1000}, {400, 300}, 0.19f, {400, 300}, {10, 55, 380, 190}},
        // Zoomed beyond the area, the document grows and scrolls.
        {"zoomed", {400, 300}, {400, 300}, 2, {800, 600}, {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float scale =
            std::string(c.name) == "zoomed" ? 2.0f : QXQuickViewController::fittingScale(c.image, c.available);
        EXPECT_FLOAT_EQ(scale, c.scale);
        auto layout = QXQuickViewController::layoutForImage(c.image, c.available, scale);
        EXPECT_EQ(layout.documentSize, c.document);
        EXPECT_EQ(layout.imageFrame, c.frame);
    }
}

TEST(QuickViewTest, APictureFromAFileCanBeShownInItsFolder) {
    testsupport::TemporaryFolder folder;
    auto window = std::make_shared<platform::Window>(Rect{0, 0, 600, 500}, platform::Window::Titled);
    window->makeKeyAndOrderFront();
    auto& view = *window->contentView();
    auto image = platform::Image::withSize({60, 40}, false, [](const Rect&) {});
    const std::string path = folder.file("picture.png");
    image.pngRepresentation().writeToFile(path);
    std::vector<std::string> opened;
    platform::Workspace::shared().setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    auto& quick = QXQuickViewController::sharedController();
    ASSERT_TRUE(quick.showWithPath(path, view, {10, 10, 20, 20}));
    EXPECT_TRUE(quick.saveButton().isEnabled());
    EXPECT_EQ(quick.scale(), 1.0f);
    EXPECT_EQ(quick.imageView().frame().size, (Size{60, 40}));
    EXPECT_TRUE(quick.openInFinder());
    EXPECT_EQ(opened, std::vector<std::string>{"file://" + folder.path().string()});

    // A file that is no picture changes nothing.
    std::ofstream(folder.file("notes.txt")) << "text";
    EXPECT_FALSE(quick.showWithPath(folder.file("notes.txt"), view, {10, 10, 20, 20}));
    EXPECT_EQ(quick.path(), path);

    // A picture without a file forgets the path.
    quick.showWithImage(image, view, {10, 10, 20, 20});
    EXPECT_FALSE(quick.saveButton().isEnabled());
    EXPECT_FALSE(quick.openInFinder());
    quick.changeScale(3);
    EXPECT_EQ(quick.imageView().frame().size, (Size{180, 120}));
    platform::Workspace::shared().setOpener(nullptr);
    if (quick.popover())
        quick.popover()->close();
    uitest::closeAllWindows();
}
