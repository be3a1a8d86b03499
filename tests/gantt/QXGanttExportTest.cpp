// The command line's Gantt pictures: the bars, links and today's line lie where the chart laid out in this process
// puts them.
#include "GanttTestSupport.h"

#include "gantt/QXGanttPicture.h"
#include "gantt/QXGanttTaskRelationCell.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "platform/foundation/Data.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using platform::Point;
using platform::Rect;

namespace {

// Reads a document in the program's own zipped form or through an importer. Null means that the
// file gave no data, that no importer took it or that no document could be made from it.
std::shared_ptr<QXDocumentNode> openFile(const std::string& path) {
    QXProjectModelGlue::install();
    platform::Data data = platform::Data::contentsOfFile(path);
    if (data.empty())
        return nullptr;
    // These four bytes open a ZIP archive that has entries; anything else is offered to the
    // importers.
    if (data.view().starts_with("PK\x03\x04"))
        return QXDocumentNode::withZipData(data, nullptr);
    registerImporters();
    auto importer = QXDocumentImporter::importerWithDocumentData(data, QXXMLDocument, nullptr);
    return importer ? importer->generateDocumentNode() : nullptr;
}

// What the command line does before drawing: plan the project.
void schedule(QXDocumentNode& document) {
    document.updateTaskDependencies();
    platform::RunLoop::main().runUntilIdle();
}

// The mean of the three components, from 0 for black to 1 for white.
double lightness(const platform::Color& color) {
    return (color.redComponent() + color.greenComponent() + color.blueComponent()) / 3;
}

struct Marks {
    std::vector<Point> bars;  // inside a standard bar, above its completion strip
    std::vector<Point> links; // on a vertical run of a link
    // Empty when today falls outside the chart's width.
    std::optional<Point> today;
};

// Points of the picture (top-left origin, in points) where the chart draws a bar, a link and today's line.
Marks marksOf(QXGanttPicture& picture) {
    Marks marks;
    auto& view = picture.view();
    const double header = view.headerHeight();
    for (int64_t row = 0; row < view.numberOfRows(); ++row) {
        auto* cell = view.cellAtRow(row);
        auto* task = cell->task();
        // Only rows whose bar is drawn with the standard fill can be compared with its grey.
        if (!task || !task->isStandard() || task->hidden() || cell->taskFrame().isEmpty())
            continue;
        const Rect bar = view.convertBoundsForRow(cell->taskFrame(), row);
        marks.bars.push_back({std::floor(bar.midX()), header + bar.minY() + 1.5});
    }
    for (const auto& link : view.relationCells()) {
        // The path is read from the cell, so the cell is constructed first; a link without a path
        // has nothing to look for.
        link->constructCell();
        if (!link->path())
            continue;
        const auto& elements = link->path()->elements();
        // With 8 elements i runs from 1 to 4, leaving out 5, 6 and 7. Adding 3 on the left keeps a
        // path shorter than that from wrapping the unsigned size below zero.
        for (size_t i = 1; i + 3 < elements.size(); ++i) { // the last three points are the arrow head
            const Point a = elements[i - 1].points[0], b = elements[i].points[0];
            // A run of at least 6 points keeps its middle clear of the bends at both ends. From y
            // 10 to 21 the mark lies at 15.5, the centre of a pixel row.
            if (a.x == b.x && std::abs(b.y - a.y) >= 6) {
                marks.links.push_back({a.x, header + std::floor((a.y + b.y) / 2) + 0.5});
                break;
            }
        }
    }
    const double x = std::lrint(view.positionForTime(HSDateTime::systemDate()));
    if (x >= 1 && x < view.frame().size.width)
        marks.today = Point{x, header + view.rowHeight() - 3.5};
    return marks;
}

// Converts points to pixels by the scale and cuts off the fraction: 10.5 is pixel 10 at scale 1
// and pixel 21 at scale 2.
platform::Color pixel(const platform::BitmapImageRep& bitmap, Point at, double scale = 1) {
    return bitmap.colorAtPixel(int(at.x * scale), int(at.y * scale));
}

struct QXGanttExportTest : ::testing::Test {
    testsupport::TemporaryFolder folder;

    // Runs the command line; true when it succeeded.
    bool exportChart(const std::string& document, const std::string& out, const std::string& extra = "") {
        // The paths are quoted for the shell, but extra goes in as it is, so it can hold several
        // options.
        const std::string command = testsupport::shellQuoted(PLEXMORA_PROGRAM) + " " +
                                    testsupport::shellQuoted(document) + " --export " + testsupport::shellQuoted(out) +
                                    " --layout gantt " + extra + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // Exports the document as PNG and PDF and finds the marks in both.
    void checkPictures(const std::string& path, bool expectToday) {
        auto document = openFile(path);
        ASSERT_TRUE(document) << path;
        schedule(*document);
        auto picture = QXGanttPicture::withDocument(document);
        ASSERT_TRUE(picture);
        const Marks marks = marksOf(*picture);
        // With no bars or links the loops below would pass without having looked at a single
        // pixel.
        ASSERT_FALSE(marks.bars.empty()) << path;
        ASSERT_FALSE(marks.links.empty()) << path;
        ASSERT_EQ(marks.today.has_value(), expectToday) << path;

        const std::string png = folder.file("chart.png");
        ASSERT_TRUE(exportChart(path, png)) << path;
        auto image = platform::Image::withContentsOfFile(png);
        ASSERT_TRUE(image);
        auto bitmap = image->bestRepresentationForScale(1);
        // A part of a point takes a whole pixel, so a width of 800.2 gives 801.
        EXPECT_EQ(bitmap->pixelsWide(), int(std::ceil(picture->size().width)));
        EXPECT_EQ(bitmap->pixelsHigh(), int(std::ceil(picture->size().height)));
        auto check = [&](const platform::BitmapImageRep& b, double scale, const char* kind) {
            for (const auto& at : marks.bars) // light grey fill
                EXPECT_NEAR(lightness(pixel(b, at, scale)), 2.0 / 3, 0.08) << kind << " bar at " << at.x << "," << at.y;
            // The limit lies below the darkest grey accepted for a bar, about 0.59, so a bar's
            // fill cannot pass for a link.
            for (const auto& at : marks.links) // a dark line on a light ground
                EXPECT_LT(lightness(pixel(b, at, scale)), 0.55) << kind << " link at " << at.x << "," << at.y;
            if (marks.today) {
                auto red = pixel(b, *marks.today, scale);
                EXPECT_GT(red.redComponent(), 0.8) << kind;
                EXPECT_LT(red.greenComponent(), 0.3) << kind;
            }
        };
        check(*bitmap, 1, "png");

        // Without the converter only the PNG is checked.
        if (!testsupport::hasTool("pdftoppm"))
            return;
        const std::string pdf = folder.file("chart.pdf");
        ASSERT_TRUE(exportChart(path, pdf)) << path;
        const std::string raster = folder.file("chart-pdf");
        // A PDF point is 1/72 inch, so 144 dots per inch give two pixels a point, the scale passed
        // to the check below. With -singlefile the output name gets .png and no page number.
        ASSERT_EQ(std::system(("pdftoppm -r 144 -png -singlefile " + testsupport::shellQuoted(pdf) + " " +
                               testsupport::shellQuoted(raster))
                                  .c_str()),
                  0);
        auto pdfImage = platform::Image::withContentsOfFile(raster + ".png");
        ASSERT_TRUE(pdfImage);
        auto pdfBitmap = pdfImage->bestRepresentationForScale(1);
        check(*pdfBitmap, 2, "pdf");
    }
};

} // namespace

TEST_F(QXGanttExportTest, TheProjectExampleAsPNGAndPDF) {
    checkPictures("examples/project.zvd", false);
}

TEST_F(QXGanttExportTest, AProjectXMLFileAsPNGAndPDF) {
    const std::string path = testsupport::sharedDataPath("mspdi/mpxj/mspdirelations.xml");
    if (path.empty())
        GTEST_SKIP() << "the shared sample files are not here";
    checkPictures(path, false);
}

TEST_F(QXGanttExportTest, TodaysLineInAProjectAroundToday) {
    GanttFixture f;
    const HSDateTime today = *HSDateTime::systemDate().dateWithResolution(2);
    auto day = [&](int offset) { return *today.timeByIncreasingOnSeconds(int64_t(offset) * 86400); };
    // The project reaches 20 days back and 30 ahead, which puts today inside the chart on whatever
    // day the test runs.
    f.project->setProjectStartDate(day(-20));
    f.project->setProjectFinishDate(day(30));
    auto before = f.addTask("Before", *day(-10).timeByIncreasingOnSeconds(8 * 3600), 8);
    auto after = f.addTask("After", *day(3).timeByIncreasingOnSeconds(8 * 3600), 8);
    // The link is needed because checkPictures fails on a chart that has none.
    ASSERT_TRUE(f.taskOf(*after)->addPredecessorTask(f.taskOf(*before)));
    auto data = f.document->zipData();
    ASSERT_TRUE(data);
    const std::string path = folder.file("around-today.zvd");
    ASSERT_TRUE(data->writeToFile(path));
    checkPictures(path, true);
}

// A refusal shows as a failing exit status with no file left behind. The second command asks for
// the layout as text, and its error output is joined to the captured text so that the message can
// be found.
TEST_F(QXGanttExportTest, ADocumentThatIsNoProjectIsRefused) {
    const std::string out = folder.file("map.png");
    EXPECT_FALSE(exportChart("examples/welcome.zvd", out));
    EXPECT_FALSE(std::filesystem::exists(out));
    const std::string output = testsupport::commandOutput(testsupport::shellQuoted(PLEXMORA_PROGRAM) +
                                                          " examples/welcome.zvd --layout-json --layout gantt 2>&1");
    EXPECT_NE(output.find("--layout gantt goes with a picture export"), std::string::npos) << output;
}
