/*
 * Checks how catalog items turn files on disk into previews, thumbnails and folder listings, and
 * how a leading tilde expands to the user's home. The picture tests write a real file of known
 * pixel size into the fixture's folder, link it through the shared storage and compare the pixel
 * size of the image that comes back. The folder test changes the disk and the folder's settings
 * step by step with reloads in between, so its later expectations depend on the earlier steps. The
 * home directory test stands apart and uses neither fixture nor storage.
 */
#include "media/MediaTestSupport.h"

#include "media/QXMCImage.h"
#include "media/QXMCMedia.h"
#include "media/QXMCSystemFolder.h"
#include "media/SBHomeDirectory.h"

#include <fstream>
#include <pwd.h>
#include <unistd.h>

using namespace mediatest;
using platform::Size;

namespace {

struct PreviewTest : CatalogFixture {
    QXMCStorage& storage = QXMCStorage::sharedInstance();
    // The file name is built from the size alone, so a second call with the same size in one test
    // writes to the same path. The extra attributes are set after linking but before the caller
    // can ask for a thumbnail.
    std::shared_ptr<QXMCImage> pictureOf(int w, int h, Dictionary extra = {}) {
        const std::string path = folder.file("p" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        writePicture(path, w, h);
        auto item = std::dynamic_pointer_cast<QXMCImage>(storage.addLinkToFile(path));
        for (const auto& [key, value] : extra)
            item->setAttributeValue(key, value);
        return item;
    }
    // Reads the first representation without a check, so the image must be present and have at
    // least one.
    static std::pair<int, int> pixels(const std::optional<platform::Image>& image) {
        auto rep = image->representations().front();
        return {rep->pixelsWide(), rep->pixelsHigh()};
    }
};

} // namespace

TEST_F(PreviewTest, PreviewsReduceLargePicturesAndKeepSmallOnes) {
    struct Case {
        int w, h;
        std::pair<int, int> expected;
    };
    // 1000 × 500 is scaled by 128 / 1000 = 0.128, giving 128 × 64. At 5000 × 10 the scale is
    // 0.0256 and the height would be a quarter of a pixel; the full 128 × 128 box is expected
    // there instead.
    const Case cases[] = {{100, 50, {100, 50}}, {1000, 500, {128, 64}}, {500, 1000, {64, 128}}, {5000, 10, {128, 128}}};
    for (const auto& c : cases) {
        auto preview = pictureOf(c.w, c.h)->previewWithSize(Size(128, 128));
        ASSERT_TRUE(preview) << c.w;
        EXPECT_EQ(pixels(preview), c.expected) << c.w << "x" << c.h;
    }
    auto r = QXMCImage::reductionForPixels(1000, 500, 128, 128);
    EXPECT_EQ(r.width, 128);
    EXPECT_EQ(r.height, 64);
    EXPECT_NEAR(r.scale, 0.128, 1e-6);
    // A target without area gives no image.
    EXPECT_FALSE(pictureOf(10, 10)->previewCIWithSize(Size(0, 0)));
}

TEST_F(PreviewTest, ProportionalScalingCentresThePicture) {
    // 60 × 40 into 128 × 128: 128 × 85.33 centred vertically; the bands above and below stay clear.
    auto fitted = pictureOf(60, 40)->imageByScalingProportionallyToSize(Size(128, 128));
    ASSERT_TRUE(fitted);
    auto rep = fitted->representations().front();
    EXPECT_EQ(rep->pixelsWide(), 128);
    // The scaled picture is 85.33 high, which leaves bands of 21.33 rows; it covers about rows 21
    // to 107, so rows 10 and 120 lie outside it and row 64 inside.
    EXPECT_EQ(rep->colorAtPixel(64, 10).alphaComponent(), 0);
    EXPECT_GT(rep->colorAtPixel(64, 64).alphaComponent(), 0.9);
    EXPECT_EQ(rep->colorAtPixel(64, 120).alphaComponent(), 0);
}

TEST_F(PreviewTest, ThumbnailsAreCachedStoredOrComputed) {
    auto item = pictureOf(300, 150);
    // Asking whether the thumbnail is loaded must not load it; only thumbnailImage() below does.
    EXPECT_FALSE(item->isThumbnailLoaded());
    auto thumbnail = item->thumbnailImage();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(pixels(thumbnail), (std::pair{128, 64}));
    EXPECT_TRUE(item->isThumbnailLoaded());
    // A stored thumbnail is taken as it is; a missing one falls back to the preview.
    writePicture(folder.file("thumb.png"), 12, 12);
    auto stored = pictureOf(200, 200, {{"Thumbnail", folder.file("thumb.png")}});
    // A preview of the 200 × 200 picture would be 128 × 128, so 12 × 12 can only come from the
    // stored file.
    EXPECT_EQ(pixels(stored->thumbnailImage()), (std::pair{12, 12}));
    auto missing = pictureOf(256, 256, {{"Thumbnail", folder.file("none.png")}});
    EXPECT_EQ(pixels(missing->thumbnailImage()), (std::pair{128, 128}));
}

TEST_F(PreviewTest, BrokenPicturesAreLoggedOnce) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the file is linked.
    std::ofstream(folder.file("bad.png")) << "not a picture";
    auto item = std::dynamic_pointer_cast<QXMCImage>(storage.addLinkToFile(folder.file("bad.png")));
    // Capturing has to start before the first image() call. The failed thumbnail request after it
    // must add no second line.
    testsupport::LogCapture log;
    EXPECT_FALSE(item->image());
    EXPECT_FALSE(item->thumbnailImage());
    EXPECT_TRUE(item->isBroken());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Broken image"));
}

TEST_F(PreviewTest, MediaItemsShareOneTypeThumbnail) {
    std::ofstream(folder.file("a.wav")) << "RIFF";
    std::ofstream(folder.file("b.wav")) << "RIFF";
    std::ofstream(folder.file("c.qqq")) << "x";
    auto a = std::dynamic_pointer_cast<QXMCMedia>(storage.addLinkToFile(folder.file("a.wav")));
    auto b = std::dynamic_pointer_cast<QXMCMedia>(storage.addLinkToFile(folder.file("b.wav")));
    auto first = a->thumbnailImage(), second = b->thumbnailImage();
    ASSERT_TRUE(first && second);
    // Compares the representation objects themselves, not their pixels: both items must hand out
    // the same one.
    EXPECT_EQ(first->representations().front(), second->representations().front());
    EXPECT_TRUE(a->isThumbnailLoaded());
    a->setAttributeValue("MediaFileType", "TEXT");
    EXPECT_FALSE(a->previewWithSize(Size(128, 128)));
    // A square icon fills the picture; a tall one is centred.
    EXPECT_EQ(QXMCMedia::iconRectInSize(Size(32, 32), Size(128, 128)), platform::Rect(0, 0, 128, 128));
    // 32 × 64 doubles to 64 × 128, and the 64 columns left over are split into 32 on each side.
    EXPECT_EQ(QXMCMedia::iconRectInSize(Size(32, 64), Size(128, 128)), platform::Rect(32, 0, 64, 128));
}

TEST_F(PreviewTest, ConnectedFoldersMirrorTheirFiles) {
    fs::path root = folder.path() / "pictures";
    writePicture(root / "a.png", 2, 2);
    writePicture(root / "b.PNG", 2, 2);
    writePicture(root / "c.jpg", 2, 2);
    writePicture(root / "sub" / "d.png", 2, 2);
    auto connected = storage.addLinkToFolder(root.string());
    connected->setFilterTypes({"png"});
    // Sorted, so the expectations do not depend on the order in which the files are listed.
    auto names = [&](QXMCFolder& f) {
        std::vector<std::string> result;
        for (const auto& item : f.subitems())
            result.push_back(item->name());
        std::sort(result.begin(), result.end());
        return result;
    };
    // The filter compares case, which keeps b.PNG out along with c.jpg; sub is absent while
    // loading is not recursive.
    EXPECT_EQ(names(*connected), std::vector<std::string>{"a.png"});
    EXPECT_TRUE(connected->isLoaded());
    connected->setRecursiveLoading(true);
    connected->reloadSubitems();
    EXPECT_EQ(names(*connected), (std::vector<std::string>{"a.png", "sub"}));
    // The two children, a.png and sub, come in no assumed order: if the second is not a folder,
    // the first must be.
    auto sub = std::dynamic_pointer_cast<QXMCSystemFolder>(storage.itemsForParent(connected.get())[1]->isFolder()
                                                               ? storage.itemsForParent(connected.get())[1]
                                                               : storage.itemsForParent(connected.get())[0]);
    ASSERT_TRUE(sub);
    // The sub-folder listed its files when it was added, before anyone opened it: the catalog walk finds them.
    ASSERT_EQ(storage.itemsForParent(sub.get()).size(), 1u);
    EXPECT_EQ(storage.itemsForParent(sub.get()).front()->name(), "d.png");
    EXPECT_TRUE(sub->isReadOnly());
    EXPECT_EQ(sub->stringAttribute("Icon"), "mmcatalog_linkedfolder");
    // The filter is passed down from the connected folder; nothing set it on sub.
    EXPECT_EQ(sub->filterTypes(), std::vector<std::string>{"png"});
    EXPECT_EQ(names(*sub), std::vector<std::string>{"d.png"});
    // Files that went are dropped; a folder no longer recursive drops its sub-folders.
    fs::remove(root / "a.png");
    connected->setRecursiveLoading(false);
    connected->reloadSubitems();
    // b.PNG and c.jpg are still on disk, but the filter hides them, so the list is empty.
    EXPECT_TRUE(names(*connected).empty());
    // A link back to a folder above is not followed.
    fs::create_directory_symlink(root, root / "sub" / "loop");
    connected->setRecursiveLoading(true);
    connected->reloadSubitems();
    // The reload above dropped the item behind sub, so the folder is looked up again among the new
    // children.
    std::shared_ptr<QXMCSystemFolder> again;
    for (const auto& item : storage.itemsForParent(connected.get()))
        if (auto found = std::dynamic_pointer_cast<QXMCSystemFolder>(item))
            again = found;
    ASSERT_TRUE(again);
    // If the link were followed, "loop" would be listed beside d.png, and the walk would enter the
    // same folders again.
    EXPECT_EQ(names(*again), std::vector<std::string>{"d.png"});
    // A folder that cannot be listed has no children.
    auto nowhere = storage.addLinkToFolder((folder.path() / "missing").string());
    nowhere->setFilterTypes({"png"});
    EXPECT_TRUE(nowhere->subitems().empty());
}

TEST(SBHomeDirectoryTest, ExpandsTildeAgainstTheUserDatabase) {
    testsupport::ScopedEnvironment home("HOME", "/somewhere/else");
    passwd* entry = getpwuid(getuid());
    ASSERT_TRUE(entry);
    // Copied at once, because getpwuid() may return static storage that a later lookup overwrites.
    const std::string real = entry->pw_dir;
    // HOME points elsewhere, so a result taken from the environment would differ from the user
    // database.
    EXPECT_EQ(SB_HomeDirectory(), real);
    EXPECT_EQ(SB_stringByExpandingTildeInPath("~"), real);
    EXPECT_EQ(SB_stringByExpandingTildeInPath("~/Library"), real + "/Library");
    // No user called "other" is looked up: the text after the tilde becomes a path below the
    // current user's home. A tilde further inside a path stays as it is.
    EXPECT_EQ(SB_stringByExpandingTildeInPath("~other/x"), real + "/other/x");
    EXPECT_EQ(SB_stringByExpandingTildeInPath("/a/~b"), "/a/~b");
    EXPECT_EQ(SB_LibraryDirectory(), real + "/Library");
    EXPECT_EQ(SB_DocumentsDirectory(), real + "/Documents");
}
