#include "support/GeneratedMaps.h"
#include "support/TestSupport.h"

#include "../model/CommandLineTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXTextMeasurer.h"
#include "exporting/QXExportRun.h"
#include "exporting/QXMapPreview.h"
#include "importexport/ExportOptions.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

// The export sheet's PNG, JPEG and TIFF are drawn a band of rows at a time; they must show what the whole picture
// shows.

namespace {

// A map several bands tall, on a page colour.
std::shared_ptr<QXDocumentNode> tallMap() {
    auto document = testsupport::tallMap(4, 60);
    QXLayoutContext::create(document, document->layoutForName("mindmap"))
        ->setDocumentPageColor(platform::Color::rgb(1, 0.95, 0.8));
    return document;
}

// How many pixels differ by more than `tolerance` in a channel.
int64_t differingPixels(const platform::BitmapImageRep& a, const platform::BitmapImageRep& b, int tolerance) {
    int64_t differing = 0;
    for (int y = 0; y < a.pixelsHigh(); ++y)
        for (int x = 0; x < a.pixelsWide(); ++x) {
            const uint32_t p = a.pixelValue(x, y), q = b.pixelValue(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int(p >> shift & 0xff) - int(q >> shift & 0xff)) > tolerance) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

std::shared_ptr<platform::BitmapImageRep> decoded(const platform::Data& png) {
    auto image = platform::Image::withData(png);
    return image && !image->representations().empty() ? image->representations().front() : nullptr;
}

TEST(MapPNGPicture, BandsShowWhatTheWholePictureShows) {
    auto document = tallMap();
    const std::string area = document->rootBranches().front()->branches()[2]->uniqueId();
    struct Case {
        const char* name;
        int32_t mask;
        platform::Size maximum;
        std::string root;
    };
    // At its natural size (several bands), fitted into a box (scaled down), one branch alone, without lines.
    for (const Case& c : {Case{"natural", QXMapPreview::AllIncluded, {-1, -1}, ""},
                          Case{"fitted", QXMapPreview::AllIncluded, {700, 2500}, ""},
                          Case{"branch", QXMapPreview::AllIncluded, {-1, -1}, area},
                          Case{"no lines", 1, {-1, -1}, ""}}) {
        auto whole = QXMapPreview::exportPicture(*document, "mindmap", c.mask, c.maximum, c.root);
        ASSERT_TRUE(whole) << c.name;
        auto expected = whole->representations().front();
        const platform::Data png = QXMapPreview::pngPicture(*document, "mindmap", c.mask, c.maximum, c.root);
        ASSERT_TRUE(png.view().starts_with("\x89PNG")) << c.name;
        auto bands = decoded(png);
        ASSERT_TRUE(bands) << c.name;
        ASSERT_EQ(bands->pixelsWide(), expected->pixelsWide()) << c.name;
        ASSERT_EQ(bands->pixelsHigh(), expected->pixelsHigh()) << c.name;
        if (std::string(c.name) == "natural") {
            ASSERT_GT(int64_t(bands->pixelsWide()) * bands->pixelsHigh(), int64_t(2) << 20) << "several bands";
        }
        EXPECT_EQ(differingPixels(*bands, *expected, 8), 0) << c.name;
        // The page colour fills the picture: an opaque file.
        EXPECT_EQ(bands->pixelValue(0, 0) >> 24, 0xffu) << c.name;
    }
}

TEST(MapPNGPicture, JPEGAndTIFFBandsShowWhatTheWholePictureShows) {
    auto document = tallMap();
    struct Case {
        platform::Image::FileType type;
        int64_t format; // the export sheet's
        int tolerance;  // JPEG rounds a little differently where a band's pixels differ by a level or two
    };
    for (const Case& c : {Case{platform::Image::FileType::TIFF, 0, 8}, Case{platform::Image::FileType::JPEG, 1, 16}}) {
        auto whole = QXMapPreview::exportPicture(*document, "mindmap", QXMapPreview::AllIncluded, {-1, -1});
        ASSERT_TRUE(whole);
        auto expected = decoded(whole->representationUsingType(c.type, 0.7));
        const platform::Data data =
            QXMapPreview::bandedPicture(*document, "mindmap", QXMapPreview::AllIncluded, {-1, -1}, c.type, 0.7);
        auto bands = decoded(data);
        ASSERT_TRUE(bands && expected) << c.format;
        ASSERT_EQ(bands->pixelsWide(), expected->pixelsWide()) << c.format;
        ASSERT_EQ(bands->pixelsHigh(), expected->pixelsHigh()) << c.format;
        ASSERT_GT(int64_t(bands->pixelsWide()) * bands->pixelsHigh(), int64_t(2) << 20) << "several bands";
        EXPECT_EQ(differingPixels(*bands, *expected, c.tolerance), 0) << c.format;
        // The export sheet writes the banded file, at its quality.
        ExportOptions options;
        options[kPictureExport_PictureFormat] = c.format;
        options[kPictureExport_PictureQuality] = 70.0;
        auto written = QXExportRun::pictureForExportOptions(*document, 0, options, {-1, -1});
        ASSERT_TRUE(written) << c.format;
        EXPECT_EQ(*written, data) << c.format;
    }
    // An empty map gives a small page of white in either.
    auto empty = std::make_shared<QXDocumentNode>();
    for (auto type : {platform::Image::FileType::TIFF, platform::Image::FileType::JPEG}) {
        auto page = decoded(QXMapPreview::bandedPicture(*empty, "mindmap", QXMapPreview::AllIncluded, {-1, -1}, type,
                                                        0.9));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pixelsWide(), 64);
        EXPECT_EQ(page->pixelValue(10, 10) | 0x00010101u, 0xffffffffu);
    }
}

TEST(MapPNGPicture, TheExportRunWritesTheBandedPNG) {
    auto document = tallMap();
    ExportOptions options;
    options[kPictureExport_PictureFormat] = int64_t(2);
    auto data = QXExportRun::pictureForExportOptions(*document, 0, options, {-1, -1});
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, QXMapPreview::pngPicture(*document, "mindmap", QXExportRun::drawMaskForOptions(options),
                                              {-1, -1}));
    // An empty map gives a small page of white.
    auto empty = std::make_shared<QXDocumentNode>();
    auto page = decoded(QXMapPreview::pngPicture(*empty, "mindmap", QXMapPreview::AllIncluded, {-1, -1}));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->pixelsWide(), 64);
    EXPECT_EQ(page->pixelsHigh(), 48);
    EXPECT_EQ(page->pixelValue(10, 10), 0xffffffffu);
}

// The pictures a save stores show what pictures of the map laid out with every title shaped show: text too small to
// show is measured from its characters' advances, which moves nothing by a visible amount.
TEST(MapPNGPicture, SavedPicturesShowWhatTheShapedLayoutShows) {
    struct Case {
        const char* name;
        int areas, topics;
        // Titles that only shaping measures right: letters beyond ASCII, and lines that wrap.
        bool shapedOnly = false;
    };
    for (const Case& c : {Case{"every title shows", 4, 10}, Case{"titles that show, shaped", 4, 10, true},
                          Case{"titles of a fifth of a pixel", 100, 30},
                          Case{"titles of a twentieth of a pixel", 100, 100}}) {
        auto document = testsupport::tallMap(c.areas, c.topics);
        if (c.shapedOnly)
            for (const auto branches = document->allBranches(); const auto& branch : branches)
                branch->setTitle(branch->title() + " Überprüfung 東京 ﬁnal, a title long enough to wrap over a line");
        QXMapPreview::storePreviewImages(*document);
        auto preview = document->dataNamed("preview");
        ASSERT_TRUE(preview) << c.name;
        auto shapedPreview = QXMapPreview::exportPicture(*document, "mindmap", QXMapPreview::AllIncluded,
                                                         {QXMapPreview::PreviewSide, QXMapPreview::PreviewSide});
        ASSERT_TRUE(shapedPreview) << c.name;
        auto expectedPreview = decoded(shapedPreview->jpegRepresentation(0.8));
        auto savedPreview = decoded(*preview);
        ASSERT_TRUE(expectedPreview && savedPreview) << c.name;
        ASSERT_EQ(savedPreview->pixelsWide(), expectedPreview->pixelsWide()) << c.name;
        ASSERT_EQ(savedPreview->pixelsHigh(), expectedPreview->pixelsHigh()) << c.name;
        EXPECT_EQ(differingPixels(*savedPreview, *expectedPreview, 24), 0) << c.name;
        if (c.topics == 10) { // the same file
            EXPECT_EQ(*preview, shapedPreview->jpegRepresentation(0.8)) << c.name;
        }
    }
}

// The preview's first layout measures ASCII text from advances and pair kernings as shaping measures it: in any
// number of paragraphs, at any length, with its pairs met for the first time or known, in a font size whose measures
// are whole text units or not.
TEST(MapPNGPicture, AdvanceMeasuringMeasuresASCIITextAsShaping) {
    const auto measurer = QXMapPreview::advanceMeasurer();
    std::string longText;
    while (longText.size() < 600)
        longText += "Avoid Tyre WAVE Yolk To wa, ";
    const std::string texts[] = {"Topic", "AVAWAY To Ty Yo", "Two\nparagraphs", "Trailing break\n", "\n\nTwo empty first",
                                 "x", longText, longText + "\n" + longText + "\nshort"};
    for (double size : {12.0, 12.3})
        for (int round = 0; round < 2; ++round)
            for (const std::string& text : texts) {
                QXTextAttributes attributes;
                attributes.font = platform::Font::withName("Helvetica", size);
                const auto glanced = measurer->layout(text, attributes, 0);
                const auto shaped = QXTextMeasurer::shared().layout(text, attributes, 0);
                const std::string name = text.substr(0, 24) + " at " + std::to_string(size) + ", round " +
                                         std::to_string(round);
                ASSERT_EQ(glanced.lines.size(), shaped.lines.size()) << name;
                for (size_t i = 0; i < shaped.lines.size(); ++i) {
                    const auto a = glanced.lines[i], b = shaped.lines[i];
                    EXPECT_EQ(a.start, b.start) << name << ", line " << i;
                    EXPECT_EQ(a.length, b.length) << name << ", line " << i;
                    EXPECT_EQ(a.y, b.y) << name << ", line " << i;
                    EXPECT_EQ(a.height, b.height) << name << ", line " << i;
                    EXPECT_EQ(a.usedWidth, b.usedWidth) << name << ", line " << i;
                }
            }
}

// The examples' previews are drawn again byte for byte; the thumbnails they were saved with stay until they are saved
// again, which stores their layout's picture.
TEST(MapPNGPicture, TheExamplesPreviewsAreDrawnAgainAsStored) {
    for (const char* path : {"examples/welcome.zvd", "examples/project.zvd"}) {
        platform::Error error;
        auto document = QXDocumentNode::withFilePath(path, &error);
        ASSERT_TRUE(document) << path << ": " << error.failureReason;
        auto stored = document->dataNamed("preview");
        auto storedThumbnail = document->dataNamed("thumbnail");
        ASSERT_TRUE(stored && storedThumbnail) << path;
        EXPECT_TRUE(document->thumbnail()) << path;
        const platform::Data kept = *stored;
        const platform::Data layoutThumbnail = QXMapPreview::layoutThumbnail(document->documentLayout());
        ASSERT_FALSE(layoutThumbnail.empty());
        EXPECT_NE(*storedThumbnail, layoutThumbnail) << path;
        auto reread = QXDocumentNode::withZipData(*document->zipData(&error), &error);
        ASSERT_TRUE(reread) << path;
        EXPECT_EQ(reread->dataNamed("thumbnail"), storedThumbnail) << path;
        QXMapPreview::storePreviewImages(*document);
        auto drawn = document->dataNamed("preview");
        ASSERT_TRUE(drawn) << path;
        EXPECT_EQ(*drawn, kept) << path;
        EXPECT_EQ(document->dataNamed("thumbnail"), layoutThumbnail) << path;
    }
}

// A map saved by the command line in each layout carries that layout's picture as its thumbnail, as unzip and an
// outside PNG decoder read it; a map nested too deeply for a preview still gets one.
TEST(MapPNGPicture, TheCommandLineSavesTheLayoutsPictureAsThumbnail) {
    const std::string plexmora = commandline::builtProgram("plexmora");
    if (!std::filesystem::exists(plexmora) || std::system("python3 -c '' && unzip -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs the built program, python3 and unzip";
    testsupport::TemporaryFolder folder;
    const std::string input = folder.file("in.zvd"), output = folder.file("out.zvd");
    auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto pixels = [&](const std::string& png) {
        const std::string ppm = folder.file("decoded.ppm");
        const std::string command = "python3 tests/window/png-to-ppm.py " + testsupport::shellQuoted(png) + " > " +
                                    testsupport::shellQuoted(ppm);
        return std::system(command.c_str()) == 0 ? contents(ppm) : std::string();
    };
    std::map<std::string, std::string> savedPictures;
    const struct {
        int layout;
        const char* picture;
        bool deep = false;
    } cases[] = {{0, "mindmap"}, {1, "mindmap"},  {2, "mindmap"}, {3, "outline"}, {4, "timeline"},
                 {5, "mindmap"}, {6, "mindmap"},  {7, "gantt"},   {8, "mindmap"}, {4, "timeline", true}};
    for (const auto& c : cases) {
        const std::string label = std::to_string(c.layout) + (c.deep ? " deep" : "");
        auto document = testsupport::tallMap(2, 3);
        if (c.deep) {
            auto branch = document->rootBranches().front();
            for (int level = 0; level < 1010; ++level) {
                auto child = testsupport::titledBranch("Level " + std::to_string(level));
                branch->insertBranchAtIndex(child, -1);
                branch = child;
            }
        }
        document->setDocumentLayout(c.layout);
        platform::Error error;
        auto data = document->zipData(&error);
        ASSERT_TRUE(data && data->writeToFile(input, true, &error)) << label;
        std::filesystem::remove(output);
        ASSERT_EQ(commandline::run(plexmora, {input, "--save-as", output}).status, 0) << label;
        const std::string thumbnail = folder.file("thumbnail.png");
        ASSERT_EQ(std::system(("unzip -p " + testsupport::shellQuoted(output) + " thumbnail > " +
                               testsupport::shellQuoted(thumbnail))
                                  .c_str()),
                  0)
            << label;
        const std::string bytes = contents(thumbnail);
        ASSERT_FALSE(bytes.empty()) << label;
        // Each picture is decoded once; the other saves of it carry the same bytes.
        auto [first, added] = savedPictures.try_emplace(c.picture, bytes);
        if (added) {
            const std::string expected = pixels("resources/images/doc_thumbnail_" + std::string(c.picture) + ".png");
            ASSERT_FALSE(expected.empty()) << label;
            EXPECT_EQ(pixels(thumbnail), expected) << label;
        }
        EXPECT_EQ(bytes, first->second) << label;
        auto reopened = QXDocumentNode::withFilePath(output, &error);
        ASSERT_TRUE(reopened) << label;
        EXPECT_EQ(reopened->documentLayout(), c.layout) << label;
        EXPECT_EQ(reopened->hasDataNamed("preview"), !c.deep) << label;
    }
}

} // namespace

namespace {

// The one size rule of raster pictures: the size asked, or a refusal saying the size and what to do instead.
TEST(PictureSize, TheSizeAskedOrARefusalWithWhatToDoInstead) {
    using Raster = QXMapPreview::Raster;
    using Type = platform::Image::FileType;
    struct Case {
        platform::Size points;
        double scale;
        Type type;
        Raster raster;
        int width; // 0: refused
        int height;
        const char* offered; // in the refusal
    };
    const Case cases[] = {
        {{1292, 324368}, 0.2, Type::PNG, Raster::Banded, 259, 64874, ""},
        {{1292.5, 100.1}, 1, Type::PNG, Raster::Banded, 1293, 101, ""},
        // Banded pictures have no bound on their pixels: millions of rows are made.
        {{1292, 324368}, 1, Type::PNG, Raster::Banded, 1292, 324368, ""},
        {{1292, 3243681}, 0.4, Type::PNG, Raster::Banded, 517, 1297473, ""},
        {{1292, 3243681}, 1, Type::TIFF, Raster::Banded, 1292, 3243681, ""},
        {{1292, 8000000}, 1, Type::PNG, Raster::Banded, 1292, 8000000, ""},
        // Beyond the drawing library's coordinates a page cannot hold the map either: only a smaller scale is offered.
        {{1292, 8000001}, 1, Type::PNG, Raster::Banded, 0, 0, "export it at a scale of 0.99 or less."},
        {{1292, 32436810}, 1, Type::PNG, Raster::Banded, 0, 0, "export it at a scale of 0.24 or less."},
        // Wider than a band.
        {{40000, 100}, 1, Type::TIFF, Raster::Banded, 0, 0, "as PDF, or at a scale of 0.81 or less."},
        // JPEG holds at most 65,500 rows.
        {{1000, 70000}, 1, Type::JPEG, Raster::Banded, 0, 0, "as PDF, or at a scale of 0.93 or less."},
        {{1000, 70000}, 1, Type::PNG, Raster::Banded, 1000, 70000, ""},
        // One bitmap: 32,767 a side and 120 million pixels.
        {{1000, 40000}, 1, Type::PNG, Raster::Whole, 0, 0, "as PDF, or at a scale of 0.81 or less."},
        {{20000, 20000}, 1, Type::PNG, Raster::Whole, 0, 0, "as PDF, or at a scale of 0.54 or less."},
        {{10000, 12000}, 1, Type::PNG, Raster::Whole, 10000, 12000, ""},
    };
    for (const Case& c : cases) {
        std::string refusal;
        const auto size = QXMapPreview::rasterSize(c.points, c.scale, c.type, c.raster, &refusal);
        const std::string what = std::to_string(c.points.width) + " x " + std::to_string(c.points.height);
        if (c.width == 0) {
            EXPECT_FALSE(size) << what;
            EXPECT_NE(refusal.find("too large to be made"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(c.offered), std::string::npos) << what << ": " << refusal;
            // The scale offered makes a picture.
            const std::string scale = refusal.substr(refusal.rfind("scale of ") + 9);
            EXPECT_TRUE(QXMapPreview::rasterSize(c.points, std::stod(scale), c.type, c.raster, nullptr)) << refusal;
            continue;
        }
        ASSERT_TRUE(size) << what << ": " << refusal;
        EXPECT_EQ(size->width, c.width) << what;
        EXPECT_EQ(size->height, c.height) << what;
    }
}

// The export sheet's run refuses a map too large for a picture with the reason, instead of shrinking it: a JPEG too
// high for the format, and a map wider than a band in every format.
TEST(PictureSize, TheExportRunRefusesATooLargeMapWithItsReason) {
    auto deep = std::make_shared<QXDocumentNode>();
    auto branch = testsupport::titledBranch("Level 0");
    deep->addRootBranch(branch);
    for (int level = 1; level < 400; ++level) {
        auto below = testsupport::titledBranch("Level " + std::to_string(level));
        branch->insertBranchAtIndex(below, -1);
        branch = below;
    }
    const auto tall = testsupport::tallMap(1, 3000);
    const std::pair<QXDocumentNode*, int64_t> cases[] = {{tall.get(), 1}, {deep.get(), 0}, {deep.get(), 1}, {deep.get(), 2}};
    for (const auto& [document, format] : cases) {
        ExportOptions options;
        options[kPictureExport_PictureFormat] = platform::PropertyValue(format);
        std::string reason;
        EXPECT_FALSE(QXExportRun::pictureForExportOptions(*document, -1, options, {-1, -1}, &reason)) << format;
        EXPECT_NE(reason.find("too large to be made"), std::string::npos) << format << ": " << reason;
    }
}

} // namespace
