// Runs on a real X display (run-under-xvfb.sh with GFILTER=MediaLibraryGtkTest.*): the media library window in
// GTK, its thumbnails drawn by the loader thread and a search typed with real keys.
#ifdef PLEXMORA_HAS_GTK

#include "media/MediaTestSupport.h"
#include "support/TestSupport.h"

#include "media/QXMCMediaController.h"
#include "media/QXMCPictureGalleryView.h"
#include "media/QXMCSmartFolder.h"
#include "platform/UITestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"

#include <cstdio>
#include <cstdlib>

using namespace mediatest;

namespace {

// Puts a GtkBackend into the shared Application before the catalog is built and takes it out again
// afterwards. gtk does not own the backend; it stays null when SetUp skips, and TearDown, which
// googletest runs after a skip too, reads that as nothing to remove.
struct MediaLibraryGtkTest : CatalogFixture {
    platform::GtkBackend* gtk = nullptr;
    void SetUp() override {
        if (!std::getenv("PLEXMORA_UI_DISPLAY_TEST"))
            GTEST_SKIP() << "runs under run-under-xvfb.sh";
        auto backend = platform::GtkBackend::make();
        if (!backend)
            GTEST_SKIP() << "no display";
        // Taken before the move, which leaves backend empty.
        gtk = backend.get();
        platform::Application::shared().setBackend(std::move(backend));
        CatalogFixture::SetUp();
    }
    void TearDown() override {
        // Windows close while their backend is still installed; the catalog is taken down last.
        uitest::closeAllWindows();
        if (gtk)
            platform::Application::shared().setBackend(nullptr);
        CatalogFixture::TearDown();
    }
};

} // namespace

TEST_F(MediaLibraryGtkTest, ShowsThumbnailsAndSearchesTypedWords) {
    auto controller = std::make_shared<QXMCMediaController>();
    controller->showWindow();
    auto window = controller->window();
    ASSERT_TRUE(gtk->runUntil([&] { return gtk->screenPointOfWindowPoint(*window, {0, 0}).has_value(); }, uitest::hangBound));
    controller->selectCategory(storage().itemForId("ANIMALS"));
    // CAT, DOG, BIRD, ESCAPE and SOUND have ANIMALS as their parent.
    ASSERT_EQ(controller->countActiveItems(), 5u);

    // The loader delivers the thumbnails and the gallery draws them: the red fixture pictures show.
    auto& gallery = controller->mediaView();
    auto isRed = [&](size_t index) {
        window->displayIfNeeded();
        auto bitmap = window->backingBitmap();
        // Window y grows upwards while bitmap rows count from the top, so the row is the bitmap's
        // height less y. The sample lies half a cell width below the cell's top edge: with a
        // bitmap 300 high, a cell 64 wide and maxY 200 it is row 300 - (200 - 32) = 132.
        platform::Rect cell = gallery.convertRectToView(gallery.rectAtItemIndex(index), nullptr);
        auto colour =
            bitmap->colorAtPixel(int(cell.midX()), int(bitmap->pixelsHigh() - (cell.maxY() - cell.width() / 2)));
        return colour.redComponent() > 0.8 && colour.greenComponent() < 0.3;
    };
    EXPECT_TRUE(gtk->runUntil([&] { return isRed(4); }, uitest::hangBound)) << "the Wildcat thumbnail is drawn";

    // A keyword typed into the search field fills the Search folder.
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(&controller->searchField()));
    ASSERT_TRUE(uitest::waitUntilKeysReach(*gtk, *window)) << "the library's window did not take the keys";
    ASSERT_TRUE(testsupport::xdotool("type --delay 60 cat"));
    // Typed text may still sit in the window's field editor and not yet in the field's own value,
    // so either place counts.
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            return controller->searchField().stringValue() == "cat" ||
                   window->fieldEditor(false, nullptr)->string() == "cat";
        },
        5));
    ASSERT_TRUE(testsupport::xdotool("key Return"));
    // Wildcat matches by its name, Dog by its keyword "cats".
    EXPECT_TRUE(gtk->runUntil([&] { return storage().searchFolder()->subitems().size() == 2; }, uitest::hangBound));
    EXPECT_TRUE(gtk->runUntil([&] { return !controller->isSearching(); }, uitest::hangBound));
    EXPECT_EQ(controller->firstCategory(), storage().searchFolder());
    EXPECT_EQ(controller->countActiveItems(), 2u);
}

#endif
