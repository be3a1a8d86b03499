#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

// The map as PNG, PDF and SVG from the command line, compared with reference pictures in tests/data/canvas.
// PLEXMORA_UPDATE_PICTURES=1 writes the references afresh.

namespace {

using testsupport::commandOutput;
using testsupport::fixturePath;
using testsupport::shellQuoted;

struct Difference {
    bool sameSize = false;
    double differing = 1; // the share of pixels with a channel off by more than a quarter
};

std::shared_ptr<platform::BitmapImageRep> load(const std::string& path) {
    auto image = platform::Image::withContentsOfFile(path);
    if (!image || image->representations().empty())
        return nullptr;
    return image->representations().front();
}

Difference compare(const std::string& actualPath, const std::string& expectedPath) {
    Difference result;
    auto actual = load(actualPath), expected = load(expectedPath);
    if (!actual || !expected || actual->pixelsWide() != expected->pixelsWide() ||
        actual->pixelsHigh() != expected->pixelsHigh())
        return result;
    result.sameSize = true;
    int64_t off = 0;
    for (int y = 0; y < actual->pixelsHigh(); ++y)
        for (int x = 0; x < actual->pixelsWide(); ++x) {
            // Compared over white, so that transparent and white agree.
            auto a = actual->colorAtPixel(x, y), b = expected->colorAtPixel(x, y);
            auto over = [](double c, double alpha) { return c * alpha + (1 - alpha); };
            double d = std::max(
                {std::fabs(over(a.redComponent(), a.alphaComponent()) - over(b.redComponent(), b.alphaComponent())),
                 std::fabs(over(a.greenComponent(), a.alphaComponent()) - over(b.greenComponent(), b.alphaComponent())),
                 std::fabs(over(a.blueComponent(), a.alphaComponent()) - over(b.blueComponent(), b.alphaComponent()))});
            if (d > 0.25)
                ++off;
        }
    result.differing = double(off) / (double(actual->pixelsWide()) * actual->pixelsHigh());
    return result;
}

struct PictureExportTest : ::testing::Test {
    testsupport::TemporaryFolder folder;

    bool exportPicture(const std::string& document, const std::string& out, const std::string& options) {
        bool ok = false;
        commandOutput(std::string(PLEXMORA_PROGRAM) + " " + shellQuoted(document) + " --export " + shellQuoted(out) +
                          " " + options + " >/dev/null 2>&1",
                      &ok);
        return ok;
    }
    void checkAgainstReference(const std::string& document, const std::string& name, const std::string& options) {
        const std::string out = folder.file(name + ".png");
        ASSERT_TRUE(exportPicture(document, out, options)) << name;
        const std::string reference = fixturePath("canvas/" + name + ".png");
        if (std::getenv("PLEXMORA_UPDATE_PICTURES"))
            std::filesystem::copy_file(out, reference, std::filesystem::copy_options::overwrite_existing);
        Difference d = compare(out, reference);
        EXPECT_TRUE(d.sameSize) << name;
        EXPECT_LT(d.differing, 0.002) << name;
    }
};

const char* const layouts[] = {"mindmap", "topdown", "topdownright", "leftright", "rightleft"};

TEST_F(PictureExportTest, FixtureMapInEveryLayout) {
    for (const char* layout : layouts)
        checkAgainstReference(fixturePath("canvas/pictures.opml"), std::string("pictures-") + layout,
                              std::string("--layout ") + layout);
}

TEST_F(PictureExportTest, WelcomeDocumentInEveryLayout) {
    for (const char* layout : layouts)
        checkAgainstReference(fixturePath("../../examples/welcome.zvd"), std::string("welcome-") + layout,
                              std::string("--layout ") + layout + " --scale 0.5");
}

TEST_F(PictureExportTest, DatedMapsAsTimeline) {
    checkAgainstReference(fixturePath("canvas/timeline.zvd"), "timeline", "--layout timeline");
    // Historic years before and after the common era, with a time break that the layout's own styles ask for.
    checkAgainstReference(fixturePath("canvas/timeline-historic.zvd"), "timeline-historic", "--layout timeline");
}

TEST_F(PictureExportTest, TimelineLayoutAsJSON) {
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    // Undated branches have no box; each branch with an end date has a bar below the ruler.
    const std::string check =
        "import json, sys\n"
        "d = json.load(sys.stdin)\n"
        "b = {x['title']: x['frame'] for x in d['branches']}\n"
        "assert d['layout'] == 'timeline'\n"
        "assert b['Undated'] is None and b['Leap day'] is not None, b\n"
        "assert len(d['bars']) == 4, d['bars']\n"
        "ruler = d['rulers'][0]\n"
        "assert all(bar['frame'][1] + bar['frame'][3] < ruler[1] for bar in d['bars'])\n"
        "assert all(b[t][1] > ruler[1] + ruler[3] for t in ('Plan', 'Build', 'Review', 'Launch'))\n"
        "assert b['Plan'][0] < b['Leap day'][0] < b['Build'][0] < b['Review'][0] < b['Launch'][0]\n"
        "print('ok')\n";
    const std::string script = folder.file("check.py");
    {
        std::ofstream out(script);
        out << check;
    }
    bool ok = false;
    const std::string output =
        commandOutput(std::string(PLEXMORA_PROGRAM) + " " + shellQuoted(fixturePath("canvas/timeline.zvd")) +
                          " --layout-json --layout timeline 2>/dev/null | python3 " + shellQuoted(script),
                      &ok);
    EXPECT_TRUE(ok) << output;
    EXPECT_EQ(output, "ok\n");
}

TEST_F(PictureExportTest, VectorPicturesRasteriseToTheSameMap) {
    if (!testsupport::hasTool("pdftoppm") || !testsupport::hasTool("rsvg-convert"))
        GTEST_SKIP() << "pdftoppm or rsvg-convert missing";
    const std::pair<const char*, const char*> maps[] = {{"canvas/pictures.opml", "--layout topdown"},
                                                        {"canvas/timeline.zvd", "--layout timeline"}};
    for (const auto& [file, options] : maps) {
        const std::string document = fixturePath(file);
        const std::string png = folder.file("map.png"), pdf = folder.file("map.pdf"), svg = folder.file("map.svg");
        ASSERT_TRUE(exportPicture(document, png, options));
        ASSERT_TRUE(exportPicture(document, pdf, options));
        ASSERT_TRUE(exportPicture(document, svg, options));
        bool ok = false;
        commandOutput("pdftoppm -r 72 -png -singlefile " + shellQuoted(pdf) + " " + shellQuoted(folder.file("pdf")),
                      &ok);
        ASSERT_TRUE(ok);
        commandOutput("rsvg-convert -d 72 -p 72 -o " + shellQuoted(folder.file("svg.png")) + " " + shellQuoted(svg),
                      &ok);
        ASSERT_TRUE(ok);
        for (const char* raster : {"pdf.png", "svg.png"}) {
            Difference d = compare(folder.file(raster), png);
            EXPECT_TRUE(d.sameSize) << file << " " << raster;
            EXPECT_LT(d.differing, 0.02) << file << " " << raster;
        }
    }
}

// A map's PDF keeps its titles as text on a page of the picture's size, and where the PNG shows ink (shapes, lines,
// titles) the rasterised PDF shows the same colour: by either way to it, a layout of its own or the export run.
TEST_F(PictureExportTest, PDFHoldsTheTitlesAsTextAndTheShapesOfThePNG) {
    if (!testsupport::hasTool("pdftoppm") || !testsupport::hasTool("pdftotext") || !testsupport::hasTool("pdfinfo"))
        GTEST_SKIP() << "poppler's tools missing";
    const std::string document = fixturePath("canvas/pictures.opml");
    const char* const titles[] = {"Garden", "Vegetables", "Beans", "Leeks", "Flowers", "Tools", "Spade", "Paths"};
    for (const char* options : {"--layout mindmap", ""}) {
        const std::string pdf = folder.file("map.pdf");
        ASSERT_TRUE(exportPicture(document, pdf, options)) << options;
        bool ok = false;
        const std::string text = commandOutput("pdftotext " + shellQuoted(pdf) + " -", &ok);
        ASSERT_TRUE(ok) << options;
        for (const char* title : titles)
            EXPECT_NE(text.find(title), std::string::npos) << options << ": " << title << " in\n" << text;
    }
    const std::string png = folder.file("map.png"), pdf = folder.file("map.pdf");
    ASSERT_TRUE(exportPicture(document, png, "--layout mindmap"));
    ASSERT_TRUE(exportPicture(document, pdf, "--layout mindmap"));
    auto picture = load(png);
    ASSERT_TRUE(picture);
    bool ok = false;
    const std::string info = commandOutput("pdfinfo " + shellQuoted(pdf), &ok);
    EXPECT_NE(info.find("Page size:       " + std::to_string(picture->pixelsWide()) + " x " +
                        std::to_string(picture->pixelsHigh()) + " pts"),
              std::string::npos)
        << info;
    commandOutput("pdftoppm -r 72 -png -singlefile " + shellQuoted(pdf) + " " + shellQuoted(folder.file("pdf")), &ok);
    ASSERT_TRUE(ok);
    auto raster = load(folder.file("pdf.png"));
    ASSERT_TRUE(raster && raster->pixelsWide() == picture->pixelsWide() &&
                raster->pixelsHigh() == picture->pixelsHigh());
    // Ink inside shapes, lines and glyphs (a pixel whose neighbours match it, unlike the page): the
    // two rasterisers differ only at edges.
    const auto over = [](double c, double alpha) { return c * alpha + (1 - alpha); };
    const auto rgb = [&](const platform::BitmapImageRep& bitmap, int x, int y) {
        const platform::Color c = bitmap.colorAtPixel(x, y);
        return std::array<double, 3>{over(c.redComponent(), c.alphaComponent()),
                                     over(c.greenComponent(), c.alphaComponent()),
                                     over(c.blueComponent(), c.alphaComponent())};
    };
    const auto near = [](const std::array<double, 3>& a, const std::array<double, 3>& b, double by) {
        return std::fabs(a[0] - b[0]) < by && std::fabs(a[1] - b[1]) < by && std::fabs(a[2] - b[2]) < by;
    };
    const auto page = rgb(*picture, 0, 0);
    int64_t ink = 0, same = 0;
    for (int y = 1; y + 1 < picture->pixelsHigh(); ++y)
        for (int x = 1; x + 1 < picture->pixelsWide(); ++x) {
            const auto a = rgb(*picture, x, y);
            if (near(a, page, 0.05))
                continue;
            bool inside = true;
            for (int dy = -1; dy <= 1 && inside; ++dy)
                for (int dx = -1; dx <= 1 && inside; ++dx)
                    inside = near(rgb(*picture, x + dx, y + dy), a, 0.02);
            if (!inside)
                continue;
            ++ink;
            same += near(rgb(*raster, x, y), a, 0.1);
        }
    ASSERT_GT(ink, 500);
    EXPECT_GT(double(same) / double(ink), 0.98) << same << " of " << ink;
}

TEST_F(PictureExportTest, RefusesBadScalesAndKeepsTheExistingFile) {
    const std::string document = fixturePath("canvas/pictures.opml");
    const std::string out = folder.file("kept.png");
    // Scaled pictures are drawn with a margin; a plain export goes through the export sheet's picture run.
    ASSERT_TRUE(exportPicture(document, out, "--scale 1"));
    const auto size = std::filesystem::file_size(out);
    for (const char* scale : {"0", "-1", "abc", "1e9", "nan"})
        EXPECT_FALSE(exportPicture(document, out, std::string("--scale ") + scale)) << scale;
    // Wider than a band's bitmap can be: refused with its reason before it is drawn, the file kept.
    const std::string wide = folder.file("wide.opml");
    {
        std::ofstream opml(wide);
        opml << "<?xml version=\"1.0\"?><opml version=\"2.0\"><body><outline text=\"Root\">";
        for (int i = 0; i < 400; ++i)
            opml << "<outline text=\"Topic " << i << "\"/>";
        opml << "</outline></body></opml>";
    }
    bool exported = true;
    const std::string said =
        commandOutput(std::string(PLEXMORA_PROGRAM) + " " + shellQuoted(wide) + " --layout topdown --export " +
                          shellQuoted(out) + " 2>&1 >/dev/null",
                      &exported);
    EXPECT_FALSE(exported);
    EXPECT_NE(said.find("too large to be made"), std::string::npos) << said;
    EXPECT_EQ(std::filesystem::file_size(out), size);
    // Layouts and scales only go with pictures.
    EXPECT_FALSE(exportPicture(document, folder.file("map.opml"), "--scale 2"));
    // Twice the scale, twice the size.
    ASSERT_TRUE(exportPicture(document, folder.file("double.png"), "--scale 2"));
    auto one = load(out), two = load(folder.file("double.png"));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(two->pixelsWide(), 2 * one->pixelsWide());
    EXPECT_EQ(two->pixelsHigh(), 2 * one->pixelsHigh());
}

// Reads a PNG as an outside program does (Python's zlib): every chunk's checksum, and the rows inflated from the image
// data, each a filter byte and the pixels. Says "whole W H" for a whole picture, else what is wrong.
constexpr const char* PNGReader = R"(
import struct, sys, zlib
f = open(sys.argv[1], 'rb')
assert f.read(8) == b'\x89PNG\r\n\x1a\n', 'not a PNG'
inflater, raw, width, height, channels = zlib.decompressobj(), 0, 0, 0, 0
while True:
    length, kind = struct.unpack('>I4s', f.read(8))
    data = f.read(length)
    assert zlib.crc32(kind + data) == struct.unpack('>I', f.read(4))[0], 'bad checksum in ' + str(kind)
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', data[:10])
        channels = {2: 3, 6: 4}[colour]
    elif kind == b'IDAT':
        while data:
            raw += len(inflater.decompress(data, 1 << 24))
            data = inflater.unconsumed_tail
    elif kind == b'IEND':
        break
raw += len(inflater.flush())
assert inflater.eof, 'the image data ends early'
assert raw == height * (1 + width * channels), 'rows missing: %d bytes for %d rows' % (raw, height)
print('whole', width, height)
)";

// Generated maps of 10,000, 100,000 and 1,000,000 branches (one root, 100 main branches, the rest below them) exported
// as PNG at --scale 1 and 0.2 and at the default scale (through the export sheet's run, which leaves out the command
// line's margin): each is either a whole picture, read back by an outside reader, of the size the scale gives, or
// refused with exit status 1, its size and a smaller scale to use, and no file. Never a picture shrunk to fit. The
// map's size comes from the refusal of --scale 64, which lays the map out and draws nothing. Rows marked slow (the
// 100,000-branch map at full size, 3,243,721 rows, about three minutes each on a loaded machine; the million-branch
// map, over ten minutes) run with PLEXMORA_TEST_LARGE_PICTURES set.
TEST_F(PictureExportTest, LargeMapsComeOutTheSizeAskedOrAreRefusedWithTheReason) {
    if (!testsupport::hasTool("python3"))
        GTEST_SKIP() << "python3 missing";
    const std::string reader = folder.file("png.py");
    std::ofstream(reader) << PNGReader;
    const auto writeMap = [&](size_t count, const std::string& path) {
        std::ofstream opml(path);
        opml << "<?xml version=\"1.0\"?><opml version=\"2.0\"><body><outline text=\"Generated map\">";
        for (size_t area = 0, per = (count - 101) / 100; area < 100; ++area) {
            opml << "<outline text=\"Area " << area << "\">";
            for (size_t i = 0; i < per; ++i)
                opml << "<outline text=\"Topic " << area << '.' << i << " with a title of some ordinary length\"/>";
            opml << "</outline>";
        }
        opml << "</outline></body></opml>";
    };
    struct Row {
        size_t branches;
        const char* scale; // empty: the default
        bool made;
        bool slow;
    };
    const Row rows[] = {
        {10'000, "64", false, false},    {10'000, "1", true, false},     {10'000, "", true, false},
        {10'000, "0.2", true, false},    {100'000, "64", false, false},  {100'000, "0.2", true, false},
        {100'000, "1", true, true},      {100'000, "", true, true},      {1'000'000, "64", false, true},
        {1'000'000, "1", false, true},   {1'000'000, "", false, true},   {1'000'000, "0.2", true, true},
    };
    const bool slow = std::getenv("PLEXMORA_TEST_LARGE_PICTURES") != nullptr;
    constexpr double Margin = 20; // the command line's room around the map
    std::map<size_t, std::pair<double, double>> points;
    for (const Row& row : rows) {
        if (row.slow && !slow)
            continue;
        const std::string scale = *row.scale ? row.scale : "default";
        const std::string what = std::to_string(row.branches) + " branches at scale " + scale;
        const std::string map = folder.file("map-" + std::to_string(row.branches) + ".opml");
        if (!std::filesystem::exists(map))
            writeMap(row.branches, map);
        const std::string out = folder.file("map.png");
        std::filesystem::remove(out);
        const std::string said = commandOutput(std::string(PLEXMORA_PROGRAM) + " " + shellQuoted(map) + " --export " +
                                               shellQuoted(out) + (*row.scale ? " --scale " + scale : "") +
                                               " 2>&1 >/dev/null; echo \"exit=$?\"");
        double width = 0, height = 0;
        if (!row.made) {
            EXPECT_NE(said.find("exit=1"), std::string::npos) << what << ": " << said;
            EXPECT_FALSE(std::filesystem::exists(out)) << what;
            std::smatch size;
            ASSERT_TRUE(std::regex_search(said, size, std::regex("would be (\\d+) by (\\d+) pixels, too large"))) << said;
            EXPECT_NE(said.find("at a scale of "), std::string::npos) << what << ": no smaller scale offered: " << said;
            width = std::stod(size[1]);
            height = std::stod(size[2]);
        } else {
            EXPECT_NE(said.find("exit=0"), std::string::npos) << what << ": " << said;
            const std::string read = commandOutput("python3 " + shellQuoted(reader) + " " + shellQuoted(out) + " 2>&1");
            std::smatch size;
            ASSERT_TRUE(std::regex_search(read, size, std::regex("^whole (\\d+) (\\d+)"))) << what << ": " << read;
            width = std::stod(size[1]);
            height = std::stod(size[2]);
            std::filesystem::remove(out);
        }
        if (scale == "64") {
            points[row.branches] = {width / 64, height / 64};
            continue;
        }
        ASSERT_TRUE(points.count(row.branches)) << what;
        const auto [pointsWide, pointsHigh] = points[row.branches];
        const double factor = scale == "default" ? 1 : std::stod(scale), margin = scale == "default" ? 2 * Margin : 0;
        EXPECT_NEAR(width, (pointsWide - margin) * factor, 1) << what;
        EXPECT_NEAR(height, (pointsHigh - margin) * factor, 1) << what;
    }
}

} // namespace
