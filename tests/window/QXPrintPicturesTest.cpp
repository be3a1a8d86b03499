// Pictures and printouts of the outline and Gantt layouts, the print logo and the printing area, read back through
// outside decoders: a PNG decoder of Python's zlib (png-to-ppm.py), pdftoppm, pdftotext and pdfinfo.
#include "WindowTestSupport.h"

#include "canvas/QXLayoutContext.h"
#include "exporting/QXExportRun.h"
#include "exporting/QXGanttPrintChart.h"
#include "exporting/QXMapPreview.h"
#include "gantt/QXGanttPicture.h"
#include "gantt/QXGanttTaskBarCell.h"
#include "gantt/QXGanttView.h"
#include "importexport/ExportOptions.h"
#include "importexport/QXExportTypes.h"
#include "inspectors/QXInspectorController.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "platform/ui/TableView.h"
#include "project/QXTaskNode.h"
#include "support/TestSupport.h"
#include "views/PrintTestSupport.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXPrintJob.h"
#include "views/QXPrintLayoutView.h"
#include "views/QXPrintingView.h"
#include "window/QXFormatBarManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using platform::Rect;

namespace {

// Asks the shell that later runs the commands, so a tool counts as present just when those
// commands will find it on PATH. The name goes into the command unquoted, so pass plain literals.
bool haveTool(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns what the command wrote to standard output. The exit status is dropped, so a command that
// fails without printing looks the same as one that could not start: both give an empty string,
// and callers must check the text itself.
std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // A line longer than 511 characters arrives in several pieces, which the appending joins
        // again.
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

// Pixels decoded by an outside program, top row first.
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // False for the default value that the readers return on failure and for a file cut short.
    // Tests assert it before reading pixels, because at() does not check its coordinates. The
    // casts come before the multiplication so that a large picture does not overflow int.
    bool valid() const { return width > 0 && height > 0 && rgb.size() == size_t(width) * size_t(height) * 3; }
    // Rows are stored one after another with three bytes per pixel: in a picture 100 pixels wide,
    // pixel (5, 2) starts at byte (2 * 100 + 5) * 3 = 615.
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    // Plain mean of the three channels, from 0 for black to 1 for white. Pure red comes out at
    // 1/3, so it counts as ink in inkIn().
    double lightness(int x, int y) const { return (at(x, y)[0] + at(x, y)[1] + at(x, y)[2]) / (3 * 255.0); }
    // Allows for slight colour shifts but not for blended edges: red mixed half with white has
    // green and blue near 128 and is not counted.
    bool isRed(int x, int y) const { return at(x, y)[0] > 200 && at(x, y)[1] < 70 && at(x, y)[2] < 70; }
    // Pixels darker than mid-grey in a rectangle.
    int64_t inkIn(int x0, int y0, int x1, int y1) const {
        // The right and bottom limits are exclusive and the rectangle is clipped to the picture,
        // so callers may pass limits beyond its edges; an empty rectangle gives 0.
        int64_t ink = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                ink += lightness(x, y) < 0.5;
        return ink;
    }
    // Runs of pixel rows holding ink between the columns: lines of text.
    int inkBands(int x0, int x1) const {
        // A band is counted on the row where ink begins after a row without any. Ink on rows 3 to
        // 8 and 12 to 17 gives 2; lines that touch, or a vertical rule running through the
        // columns, would merge into one band.
        int bands = 0;
        bool inBand = false;
        for (int y = 0; y < height; ++y) {
            const bool ink = inkIn(x0, y, x1, y + 1) > 0;
            bands += ink && !inBand;
            inBand = ink;
        }
        return bands;
    }
};

// Accepts just binary PPM with one byte per channel. A file that cannot be opened leaves the magic
// empty and so ends in the same invalid result as a wrong format.
Pixels readPPM(const std::string& path) {
    Pixels pixels;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    in >> magic >> pixels.width >> pixels.height >> maximum;
    // Exactly one whitespace byte parts the header from the samples. Left in the stream, it would
    // become the first sample, shift every channel by one and make the size check in valid() fail.
    in.get();
    if (magic != "P6" || maximum != 255)
        return {};
    // Takes whatever is left in the file; whether that matches the width and height is left to
    // valid().
    pixels.rgb.assign(std::istreambuf_iterator<char>(in), {});
    return pixels;
}

// Each call overwrites the same decoded.ppm, which does no harm because the samples are already in
// memory when the function returns.
Pixels decodePNG(const std::string& png, const std::string& folder) {
    const std::string ppm = folder + "/decoded.ppm";
    // The script is named by a relative path, as the example documents are, so the tests have to
    // run from the directory that holds tests and examples.
    const std::string command = "python3 tests/window/png-to-ppm.py " + testsupport::shellQuoted(png) + " > " +
                                testsupport::shellQuoted(ppm);
    return std::system(command.c_str()) == 0 ? readPPM(ppm) : Pixels{};
}

// The page of a PDF rendered at 72 pixels per inch (one pixel per point) by pdftoppm.
Pixels renderPage(const std::string& pdf, int page, const std::string& folder) {
    // With -singlefile, pdftoppm adds .ppm to this base name but no page number, so the result has
    // one known name whichever page was asked for.
    const std::string base = folder + "/page";
    const std::string command = "pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                " -singlefile " + testsupport::shellQuoted(pdf) + " " + testsupport::shellQuoted(base);
    return std::system(command.c_str()) == 0 ? readPPM(base + ".ppm") : Pixels{};
}

// The dash sends the text to standard output. Error messages are discarded, so an unreadable PDF
// gives an empty string and fails a search for a title.
std::string pdfText(const std::string& pdf) {
    return output("pdftotext -layout " + testsupport::shellQuoted(pdf) + " - 2>/dev/null");
}

std::shared_ptr<QXDocumentNode> openExample(const std::string& name) {
    // Comes before the document is read, so the project glue is in place when the model is built.
    QXProjectModelGlue::install();
    auto data = platform::Data::contentsOfFile("examples/" + name);
    // A missing or empty file gives null instead of reaching the reader; each test asserts the
    // result before using it.
    auto document = data.empty() ? nullptr : QXDocumentNode::withZipData(data, nullptr);
    if (document && document->project()) {
        // As the command line and the window do: the chart shows planned dates.
        document->updateTaskDependencies();
        // Lets work queued on the main run loop finish, so that callers lay out a settled
        // document.
        platform::RunLoop::main().runUntilIdle();
    }
    return document;
}


// The 2 selects PNG. Tests that need another format overwrite kPictureExport_PictureFormat in the
// request, with 3 for PDF.
ExportOptions pngOptions() {
    return pictureExportOptionsWithIncludeBranchConnections(true, true, true, true, true, 2, 100);
}

// A PNG export of the layout without a window.
QXExportRun::Request pictureRequest(const std::string& path, int layout) {
    QXExportRun::Request request;
    request.type = QXExportTypes::Picture;
    request.path = path;
    request.options = pngOptions();
    request.layout = layout;
    return request;
}

// The width the outline of a print job's Gantt layout takes in the picture.
double tableWidth(QXPrintJob& job, int layout) {
    // Relies on the table being the first view of the layout. No views, or a first view of another
    // kind, gives 0, which the Gantt export test rejects before measuring.
    auto views = job.viewsForDocumentLayout(layout);
    auto* table = views.empty() ? nullptr : dynamic_cast<platform::TableView*>(views.front().get());
    if (!table)
        return 0;
    // Adds one cell spacing for each column: widths of 100, 50 and 30 with a spacing of 2 give
    // 186. The sum is then capped at the table's own width, since columns reaching beyond it are
    // not in the picture.
    double right = 0;
    for (const auto& column : table->tableColumns())
        right += column->width() + table->intercellSpacing().width;
    return std::min(right, table->bounds().width());
}

struct PrintPictures : ::testing::Test {
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the tests themselves need no
        // check for the tools.
        if (!haveTool("python3") || !haveTool("pdftoppm") || !haveTool("pdftotext") || !haveTool("pdfinfo"))
            GTEST_SKIP() << "python3 and poppler's tools read the pictures";
        // Runs before the test body, so the chart is registered by the time a test builds a print
        // job for the Gantt layout.
        QXGanttPrintChart::registerWithPrintJobs();
    }
    // Belongs to the fixture, and each test gets a fixture of its own, so equal file names in two
    // tests do not collide.
    testsupport::TemporaryFolder folder;
    std::string file(const std::string& name) { return (folder.path() / name).string(); }
};

} // namespace

// The outline layout's picture is the outline: a line of text for each row, not the map.
TEST_F(PrintPictures, OutlineExportsShowTheRows) {
    auto document = openExample("project.zvd");
    ASSERT_TRUE(document);
    // This job is not used for the export; it supplies the expected frame and row count that the
    // exported files are measured against.
    QXPrintJob job(document, QXLayoutOutline, platform::PrintInfo::sharedPrintInfo());
    const Rect frame = job.documentPrintView()->printFrame();
    auto* outline = dynamic_cast<platform::TableView*>(job.viewsForDocumentLayout(QXLayoutOutline).front().get());
    ASSERT_TRUE(outline);

    auto request = pictureRequest(file("outline.png"), QXLayoutOutline);
    auto result = QXExportRun::perform(*document, request);
    ASSERT_TRUE(result.succeeded) << result.error.failureReason;
    Pixels pixels = decodePNG(request.path, folder.path().string());
    ASSERT_TRUE(pixels.valid());
    // The picture has one pixel per point and a broken size is rounded up: a frame 612.3 points
    // wide becomes 613 pixels.
    EXPECT_EQ(pixels.width, int(std::ceil(frame.width())));
    EXPECT_EQ(pixels.height, int(std::ceil(frame.height())));
    // Every row and the column headers are lines of text.
    EXPECT_GE(pixels.inkBands(0, pixels.width), int(outline->numberOfRows()));

    // PDF: one page of the picture's size.
    request.path = file("outline.pdf");
    // Turns the PNG request into a PDF one; layout and remaining options stay, so both formats are
    // held to the same frame.
    request.options[kPictureExport_PictureFormat] = int64_t(3);
    result = QXExportRun::perform(*document, request);
    ASSERT_TRUE(result.succeeded) << result.error.failureReason;
    const std::string info = output("pdfinfo " + testsupport::shellQuoted(request.path));
    // pdfinfo pads its labels to a fixed column, so the run of spaces is part of the text to
    // match.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       " + std::to_string(int(std::ceil(frame.width()))) + " x " +
                        std::to_string(int(std::ceil(frame.height())))),
              std::string::npos)
        << info;
}

// The Gantt layout's picture is the task table with the chart beside it: the bars lie right of the table where the
// chart laid out on its own puts them.
TEST_F(PrintPictures, GanttExportsShowTheTableAndTheBars) {
    auto document = openExample("project.zvd");
    ASSERT_TRUE(document);
    // The chart laid out without a table is the reference: its bar positions, moved right by the
    // table's width, say where to look in the exported picture.
    auto chart = QXGanttPicture::withDocument(document);
    ASSERT_TRUE(chart);
    QXPrintJob job(document, QXLayoutGantt, platform::PrintInfo::sharedPrintInfo());
    const double table = tableWidth(job, QXLayoutGantt);
    ASSERT_GT(table, 0);
    const Rect frame = job.documentPrintView()->printFrame();
    // The frame must be the two parts side by side with no gap; one point is allowed for rounding.
    EXPECT_NEAR(frame.width(), table + chart->size().width, 1);

    auto request = pictureRequest(file("gantt.png"), QXLayoutGantt);
    auto result = QXExportRun::perform(*document, request);
    ASSERT_TRUE(result.succeeded) << result.error.failureReason;
    Pixels pixels = decodePNG(request.path, folder.path().string());
    ASSERT_TRUE(pixels.valid());
    EXPECT_EQ(pixels.width, int(std::ceil(frame.width())));
    EXPECT_GT(pixels.inkIn(0, 0, int(table), pixels.height), 100) << "the task table's text";

    auto& view = chart->view();
    int bars = 0;
    for (int64_t row = 0; row < view.numberOfRows(); ++row) {
        auto* cell = view.cellAtRow(row);
        auto* task = cell ? cell->task() : nullptr;
        // Rows without a cell, tasks that are hidden or not standard, and empty frames have no
        // plain bar whose colour could be sampled.
        if (!task || !task->isStandard() || task->hidden() || cell->taskFrame().isEmpty())
            continue;
        // The task's frame is relative to its row's cell, so it is first brought into the
        // coordinates of the whole chart.
        const Rect bar = view.convertBoundsForRow(cell->taskFrame(), row);
        // Samples the middle of the bar's length, just inside its top edge. With a table of 300, a
        // bar from 40 to 100, a header of 40 and a top at 10, the pixel is x = 370, y = int(51.5)
        // = 51.
        const int x = int(std::floor(table + bar.midX())), y = int(view.headerHeight() + bar.minY() + 1.5);
        // The bar's fill is a grey of lightness two thirds; the tolerance accepts about 0.59 to
        // 0.75, which leaves out both white background and dark text.
        EXPECT_NEAR(pixels.lightness(x, y), 2.0 / 3, 0.08) << "bar of row " << row << " at " << x << "," << y;
        ++bars;
    }
    // Without this the test would pass if the loop skipped every row.
    EXPECT_GT(bars, 2);
}

// A document without tasks has no Gantt chart to export: the run says so and writes nothing, in every format.
TEST_F(PrintPictures, AGanttPictureOfNoTasksIsRefused) {
    auto document = openExample("welcome.zvd");
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->allTasks().empty());
    // Each format writes to a path of its own, so a file left by one cannot be mistaken for the
    // output of another.
    for (int64_t format : {0, 1, 2, 3}) {
        auto request = pictureRequest(file("gantt" + std::to_string(format)), QXLayoutGantt);
        request.options[kPictureExport_PictureFormat] = format;
        const auto result = QXExportRun::perform(*document, request);
        EXPECT_FALSE(result.succeeded) << format;
        EXPECT_EQ(result.error.failureReason, "The project has no tasks: there is no Gantt chart to export.") << format;
        EXPECT_FALSE(std::filesystem::exists(request.path)) << format;
    }
    // Its outline still exports.
    auto request = pictureRequest(file("outline.png"), QXLayoutOutline);
    EXPECT_TRUE(QXExportRun::perform(*document, request).succeeded);
}

// Printing the Gantt layout prints the table and the chart, from the command line too.
TEST_F(PrintPictures, PrintingTheGanttLayout) {
    auto document = openExample("project.zvd");
    ASSERT_TRUE(document);
    // A landscape A4 page with margins of 18 points; the same 18 enters the calculation of
    // chartLeft below.
    QXPrintJob job(document, QXLayoutGantt, printPaper({842, 595}, 18));
    // The table and the chart, in that order: tableWidth() takes the first as the table.
    ASSERT_EQ(job.viewsForDocumentLayout(QXLayoutGantt).size(), 2u);
    const std::string pdf = file("gantt.pdf");
    ASSERT_TRUE(job.writePDF(pdf));
    const std::string text = pdfText(pdf);
    const std::string task = document->rootBranches().front()->title();
    EXPECT_NE(text.find(task), std::string::npos) << text;
    // The poster holds the picture fitted and centred: the chart's bars lie right of the table.
    Pixels page = renderPage(pdf, 1, folder.path().string());
    ASSERT_TRUE(page.valid());
    auto* style = job.printingView()->style();
    // Follows the table's right edge through the print scale: margin, map offset, then scaled
    // table width. With an offset of 0, a table of 300 and a scale of 0.5 that is 18 + 150 = 168,
    // and 2 more pixels keep clear of the edge.
    const int chartLeft =
        int(std::ceil(18 + style->printMapOffsetX() + tableWidth(job, QXLayoutGantt) * style->printMapScale())) + 2;
    // Makes sure that a strip of the page remains to be searched, since an empty range would count
    // no grey at all.
    ASSERT_LT(chartLeft, page.width - 20);
    int64_t grey = 0;
    // Counts pixels in the grey of the bars over the whole area right of the table, because the
    // fitted scale makes single sample points too fine to rely on.
    for (int y = 0; y < page.height; ++y)
        for (int x = chartLeft; x < page.width; ++x)
            grey += std::abs(page.lightness(x, y) - 2.0 / 3) < 0.08;
    EXPECT_GT(grey, 50) << "no bars right of the table";

#ifdef PLEXMORA_PROGRAM
    const std::string out = file("cli.pdf");
    // PAPERSIZE fixes the paper for this command, so the page size checked below does not depend
    // on the machine's settings.
    ASSERT_EQ(std::system(("PAPERSIZE=a4 " + testsupport::shellQuoted(PLEXMORA_PROGRAM) + " --print " +
                           testsupport::shellQuoted(out) + " --layout gantt examples/project.zvd >/dev/null")
                              .c_str()),
              0);
    const std::string info = output("pdfinfo " + testsupport::shellQuoted(out));
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(pdfText(out).find(task), std::string::npos);
#endif
}

// The logo is printed where its alignment code puts it, at its scale, and only when the layout shows a logo.
TEST_F(PrintPictures, TheLogoOnThePoster) {
    auto document = openExample("welcome.zvd");
    ASSERT_TRUE(document);
    auto* style = document->layoutForName("mindmap")->style().get();
    // The code 22 stands for the bottom right corner, as the sampled positions below show; 0, used
    // further down, is the top left.
    style->setPrintLogoAlignment(22);
    // Half of the 120 by 80 image gives the 60 by 40 points that the checks count on.
    style->setPrintLogoScale(0.5f);
    platform::Image red = platform::Image::withSize({120, 80}, true, [](const Rect& r) {
        platform::Graphics::current()->setFillColor(platform::Color::rgb(1, 0, 0));
        platform::Graphics::current()->fillRect(r);
    });
    struct Case {
        bool show;
        bool expectLogo;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        // Set before the job is built, so each case prints with a fresh job that starts from this
        // setting.
        style->setPrintLogoShow(c.show);
        QXPrintJob job(document, 0, printPaper({400, 300}, 10));
        // Spreads the poster over two pages side by side, which puts its right edge, and so the
        // logo, on page 2.
        job.printingView()->style()->setPrintPageSpreadHorizontal(2);
        job.setPrintLogoImage(red);
        const std::string pdf = file("logo.pdf");
        ASSERT_TRUE(job.writePDF(pdf));
        // Bottom right of the poster: the last page's printable corner, 60 × 40 points.
        Pixels last = renderPage(pdf, 2, folder.path().string());
        ASSERT_TRUE(last.valid());
        // The logo covers x 330 to 390 and y 250 to 290 inside the 10 point margin; (360, 270) is
        // its centre.
        EXPECT_EQ(last.isRed(400 - 10 - 30, 300 - 10 - 20), c.expectLogo) << c.show;
        // At x = 320 the point lies 10 points left of the scaled logo, but would be red if the
        // image were drawn at its full width of 120.
        EXPECT_FALSE(last.isRed(400 - 10 - 70, 300 - 10 - 20)) << "wider than its scale";
        Pixels first = renderPage(pdf, 1, folder.path().string());
        ASSERT_TRUE(first.valid());
        int64_t reds = 0;
        for (int y = 0; y < first.height; ++y)
            for (int x = 0; x < first.width; ++x)
                reds += first.isRed(x, y);
        EXPECT_EQ(reds, 0) << "the logo is drawn once, on the page that holds its place";
    }

#ifdef PLEXMORA_PROGRAM
    // The command line takes the logo as a file and prints it by the saved settings.
    style->setPrintLogoShow(true);
    style->setPrintLogoAlignment(0);
    const std::string saved = file("logo.zvd"), logo = file("logo.png"), out = file("cli.pdf");
    ASSERT_TRUE(document->zipData()->writeToFile(saved));
    ASSERT_TRUE(red.pngRepresentation().writeToFile(logo));
    const std::string program = testsupport::shellQuoted(PLEXMORA_PROGRAM);
    ASSERT_EQ(std::system(("PAPERSIZE=a4 " + program + " --print " + testsupport::shellQuoted(out) + " --logo " +
                           testsupport::shellQuoted(logo) + " " + testsupport::shellQuoted(saved) + " >/dev/null")
                              .c_str()),
              0);
    Pixels page = renderPage(out, 1, folder.path().string());
    ASSERT_TRUE(page.valid());
    int64_t topLeftReds = 0;
    // A quarter of an A4 page is about 148 by 210 pixels, enough for the margins and the whole
    // logo.
    for (int y = 0; y < page.height / 4; ++y)
        for (int x = 0; x < page.width / 4; ++x)
            topLeftReds += page.isRed(x, y);
    // A complete logo has 2400 pixels; asking for 1500 leaves room for blended edges and rounding.
    EXPECT_GE(topLeftReds, 50 * 30) << "the logo, 60 by 40 points, at the top left";
    // The saved document itself is passed as the logo: a readable file that is not an image must
    // make the program exit with an error.
    EXPECT_NE(std::system((program + " --print " + testsupport::shellQuoted(out) + " --logo " +
                           testsupport::shellQuoted(saved) + " " + testsupport::shellQuoted(saved) + " 2>/dev/null")
                              .c_str()),
              0)
        << "a logo that is no picture is refused";
#endif
}

// The printing area: the focused branch carried into the print layout limits the map; the whole map brings the
// other branches back.
TEST_F(PrintPictures, ThePrintingAreaLimitsTheMap) {
    auto document = openExample("welcome.zvd");
    ASSERT_TRUE(document);
    // The focus is the first titled child of a root that has no children, so the limited map holds
    // that one branch. The other is a later titled child with a different title, so that searching
    // the PDF's text can tell them apart.
    std::shared_ptr<QXBranchNode> focus, other;
    for (const auto& root : document->rootBranches())
        for (const auto& branch : root->branches()) {
            if (!focus && !branch->title().empty() && branch->branches().empty())
                focus = branch;
            else if (focus && !other && !branch->title().empty() && branch->title() != focus->title())
                other = branch;
        }
    ASSERT_TRUE(focus && other);
    QXPrintJob job(document, 0, printPaper({600, 800}, 10));
    auto parent = std::make_shared<platform::View>(Rect{0, 0, 800, 600});
    auto preview = std::make_shared<QXPrintLayoutView>(&job);
    parent->addSubview(preview);
    preview->attachToController(job);
    // Measured before any limit is set, to compare both the smaller frame and the restored one
    // with it.
    const Rect whole = job.documentPrintView()->printFrame();
    EXPECT_FALSE(preview->printingAreaEnabled());
    // Without a focused branch the request is ignored and the area stays 0.
    preview->setPrintingArea(1);
    EXPECT_EQ(preview->printingArea(), 0) << "nothing to limit the map to";

    preview->setFocusedBranch(focus);
    ASSERT_TRUE(preview->printingAreaEnabled());
    preview->setPrintingArea(1);
    EXPECT_EQ(preview->printingArea(), 1);
    // The limit works through the document's own focused branch, which is why setting the area
    // back to 0 must clear it.
    EXPECT_EQ(document->focusedBranch(), focus.get());
    const Rect limited = job.documentPrintView()->printFrame();
    EXPECT_LT(limited.width() * limited.height(), whole.width() * whole.height());
    const std::string pdf = file("area.pdf");
    ASSERT_TRUE(job.writePDF(pdf));
    std::string text = pdfText(pdf);
    EXPECT_NE(text.find(focus->title()), std::string::npos) << text;
    EXPECT_EQ(text.find(other->title()), std::string::npos) << text;

    preview->setPrintingArea(0);
    EXPECT_EQ(preview->printingArea(), 0);
    EXPECT_EQ(document->focusedBranch(), nullptr);
    // Compared exactly: returning to the whole map must leave no trace of the limit in the layout.
    EXPECT_EQ(job.documentPrintView()->printFrame(), whole);
    ASSERT_TRUE(job.writePDF(pdf));
    text = pdfText(pdf);
    EXPECT_NE(text.find(other->title()), std::string::npos) << text;
    // The preview was given a pointer to the job and attached to it, so the tie is undone while
    // both still exist.
    preview->detachFromController();
}

// In the window: the print layout takes over the focused branch, the inspector's printing area switches it, and
// leaving the print layout gives the map its focus back.
TEST_F(PrintPictures, TheWindowsPrintingArea) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto& controller = *open.controller;
    auto* node = controller.documentNode();
    auto branch = node->rootBranches().front()->branches().front();
    controller.layoutContext()->setFocusedBranch(branch.get());
    EXPECT_FALSE(controller.printingAreaEnabled());
    controller.togglePrintView();
    // The switch of layout may leave work on the run loop, so it is drained before the new state
    // is read.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(controller.documentLayout(), QXLayoutPrint);
    EXPECT_TRUE(controller.printingAreaEnabled());
    // The area is already 1 without being set, because a branch was focused when the print layout
    // opened.
    EXPECT_EQ(controller.printingArea(), 1);
    const Rect focused = controller.documentPrintView()->printFrame();
    controller.setPrintingArea(0);
    EXPECT_EQ(controller.printingArea(), 0);
    EXPECT_EQ(node->focusedBranch(), nullptr);
    EXPECT_GT(controller.documentPrintView()->printFrame().width(), focused.width());
    // Choosing the whole map has just cleared the node's focus, so the focus checked after leaving
    // must come from what was remembered on entering.
    controller.togglePrintView();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(node->focusedBranch(), branch.get());
}

// Exports and previews of the window's outline and Gantt layouts show those layouts.
TEST_F(PrintPictures, WindowPicturesOfTheOutlineAndGanttLayouts) {
    windowtest::OpenWindow open("examples/project.zvd");
    ASSERT_TRUE(open.controller);
    auto& controller = *open.controller;
    for (int layout : {int(QXLayoutOutline), int(QXLayoutGantt)}) {
        controller.setDocumentLayout(layout);
        platform::RunLoop::main().runUntilIdle();
        // Drops any picture cached earlier, so the one made next belongs to the layout just
        // chosen.
        controller.cachedPreview().clear();
        const Rect frame = controller.documentPrintView()->printFrame();
        // The size of {-1, -1} asks for no particular size; the checks below expect the frame's
        // own.
        auto data = controller.pictureForExportOptions(pngOptions(), {-1, -1});
        ASSERT_TRUE(data) << layout;
        const std::string png = file("window.png");
        ASSERT_TRUE(data->writeToFile(png));
        Pixels pixels = decodePNG(png, folder.path().string());
        ASSERT_TRUE(pixels.valid()) << layout;
        EXPECT_EQ(pixels.width, int(std::ceil(frame.width()))) << layout;
        EXPECT_EQ(pixels.height, int(std::ceil(frame.height()))) << layout;
        // Looks at the left quarter alone, where both layouts have their rows of text.
        EXPECT_GE(pixels.inkBands(0, pixels.width / 4), 4) << layout;
        // The saved preview is the same picture fitted into 2048 points.
        controller.savePreviewImages();
        auto stored = controller.documentNode()->dataNamed("preview");
        ASSERT_TRUE(stored) << layout;
        auto preview = platform::Image::withData(*stored);
        ASSERT_TRUE(preview) << layout;
        const platform::Size fitted = QXMapPreview::fitSize(frame.size, {2048, 2048});
        EXPECT_NEAR(preview->size().width, std::ceil(fitted.width), 1) << layout;
        EXPECT_NEAR(preview->size().height, std::ceil(fitted.height), 1) << layout;
        controller.cachedPreview().clear();
    }
}

// The format bar holds the bar views of the inspectors that apply, side by side from the left, each centred in the
// bar's height.
TEST(FormatBar, TakesTheInspectorsBarViews) {
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto& controller = *open.controller;
    auto& bar = controller.formatBarManager();
    ASSERT_TRUE(bar.targetView());
    // One inspector for each class name, in a fixed order that the indexed checks below depend on.
    ASSERT_EQ(bar.subcontrollers().size(), QXFormatBarManager::inspectorClassNames().size());
    // Rebuilds the expected views from the applicable inspectors, in order, and compares them with
    // the bar's subviews. It returns their number so that callers can rule out an empty bar, for
    // which every comparison would hold.
    auto check = [&](const char* when) {
        double x = 0;
        std::vector<std::shared_ptr<platform::View>> expected;
        for (const auto& inspector : bar.subcontrollers())
            if (inspector->isApplicableForBar())
                for (const auto& view : inspector->barViews())
                    expected.push_back(view);
        EXPECT_EQ(bar.targetView()->subviews(), expected) << when;
        for (const auto& view : bar.targetView()->subviews()) {
            // Each view starts exactly where the one before it ends: widths of 80 and 60 put the
            // first three views at 0, 80 and 140.
            EXPECT_EQ(view->frame().minX(), x) << when;
            EXPECT_NEAR(view->frame().midY(), bar.targetView()->bounds().midY(), 1) << when;
            x += view->frame().width();
        }
        return expected.size();
    };
    auto* node = controller.documentNode();
    controller.setSelection(QXSelection::selectionWithNode(node->shared_from_this()));
    platform::RunLoop::main().runUntilIdle();
    const size_t documentViews = check("document selected");
    EXPECT_GT(documentViews, 0u);
    EXPECT_TRUE(bar.subcontrollers().front()->isApplicableForBar());
    controller.setSelection(QXSelection::selectionWithNode(node->rootBranches().front()));
    platform::RunLoop::main().runUntilIdle();
    const size_t branchViews = check("branch selected");
    EXPECT_GT(branchViews, 0u);
    EXPECT_TRUE(bar.subcontrollers()[1]->isApplicableForBar()) << "the branch inspector";
}
