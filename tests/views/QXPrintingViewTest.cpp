#include "views/ViewsTestSupport.h"

#include "views/PrintTestSupport.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Data.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXPrintJob.h"
#include "views/QXPrintLayoutView.h"
#include "views/QXPrintingView.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

using platform::Rect;

namespace {

std::shared_ptr<QXDocumentNode> openExample(const std::string& name) {
    QXProjectModelGlue::install();
    auto data = platform::Data::contentsOfFile("examples/" + name);
    return data.empty() ? nullptr : QXDocumentNode::withZipData(data, nullptr);
}

platform::PrintInfo paper(platform::Size size, double margin) {
    return printPaper(size, margin);
}

// The text pdfinfo prints about a file; empty without pdfinfo.
std::string pdfinfo(const std::string& path) {
    if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0)
        return {};
    std::string text;
    if (FILE* pipe = popen(("pdfinfo '" + path + "' 2>&1").c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

} // namespace

TEST(QXPrintingViewTest, AlignmentCodesPlaceBoxesOnThePoster) {
    struct Case {
        int32_t code;
        platform::Point origin;
    } cases[] = {{0, {0, 0}},   {11, {45, 90}}, {22, {90, 180}}, {2, {0, 180}},
                 {20, {90, 0}}, {33, {0, 0}},   {12, {45, 180}}};
    for (const auto& c : cases) {
        auto origin = QXAlignedOrigin(c.code, {10, 20}, {100, 200});
        EXPECT_EQ(origin.x, c.origin.x) << c.code;
        EXPECT_EQ(origin.y, c.origin.y) << c.code;
    }
}

// A 3 × 2 poster on paper with 10-point margins: pages of the paper less the margins, numbered row by row.
TEST(QXPrintingViewTest, PagesOfAPoster) {
    auto document = openExample("welcome.zvd");
    ASSERT_TRUE(document);
    QXPrintJob job(document, 0, paper({600, 800}, 10));
    auto* printing = job.printingView();
    printing->style()->setPrintPageSpreadHorizontal(3);
    printing->style()->setPrintPageSpreadVertical(2);
    EXPECT_EQ(printing->knowsPageRange(), std::make_pair(int64_t(1), int64_t(6)));
    EXPECT_EQ(printing->rectForPage(1), (Rect{0, 0, 580, 780}));
    EXPECT_EQ(printing->rectForPage(5), (Rect{580, 780, 580, 780}));
    EXPECT_EQ(printing->rectForPage(7), Rect{});
    EXPECT_EQ(printing->rectForPage(0), Rect{});
    EXPECT_EQ(printing->frame().size, (platform::Size{1740, 1560}));
    EXPECT_EQ(printing->locationOfPrintRect(), (platform::Point{10, 10}));
    // The job prints six pages of the paper.
    testsupport::TemporaryFolder folder;
    auto path = (folder.path() / "poster.pdf").string();
    ASSERT_TRUE(job.writePDF(path));
    auto info = pdfinfo(path);
    if (!info.empty()) {
        EXPECT_NE(info.find("Pages:           6"), std::string::npos) << info;
        EXPECT_NE(info.find("Page size:       600 x 800 pts"), std::string::npos) << info;
    }
}

// A layout printed for the first time is fitted: a picture twice as wide as the poster and as high gets scale
// 0.5, centred; changing the page count resizes without refitting, changing the orientation refits.
TEST(QXPrintingViewTest, FreshLayoutsAreFittedAndOrientationRefits) {
    auto document = openExample("welcome.zvd");
    ASSERT_TRUE(document);
    QXPrintJob probe(document, 0, paper({100, 100}, 0));
    Rect picture = probe.documentPrintView()->printFrame();
    ASSERT_GT(picture.width(), 0);
    document->layoutForName("mindmap")->style()->setPrintMapScale(1.0f);
    document->layoutForName("mindmap")->style()->setPrintMapOffsetX(0.0f);
    document->layoutForName("mindmap")->style()->setPrintMapOffsetY(0.0f);

    QXPrintJob job(document, 0, paper({picture.width() / 2, picture.height()}, 0));
    auto* printing = job.printingView();
    auto* style = printing->style();
    EXPECT_FLOAT_EQ(style->printMapScale(), 0.5f);
    EXPECT_FLOAT_EQ(style->printMapOffsetX(), 0.0f);
    EXPECT_FLOAT_EQ(style->printMapOffsetY(), std::round(float(picture.height()) / 4));

    style->setPrintMapScale(0.25f);
    style->setPrintPageSpreadHorizontal(2);
    EXPECT_FLOAT_EQ(style->printMapScale(), 0.25f);
    EXPECT_DOUBLE_EQ(printing->frame().width(), 2 * double(float(picture.width() / 2)));
    style->setPrintPageOrientation(1);
    EXPECT_NE(style->printMapScale(), 0.25f);
}

// The picture is made once and kept while nothing changes; an edit of the map makes it again.
TEST(QXPrintingViewTest, ThePictureIsRebuiltAfterEdits) {
    auto document = openExample("welcome.zvd");
    ASSERT_TRUE(document);
    QXPrintJob job(document, 0, paper({600, 800}, 10));
    auto* print = job.documentPrintView();
    print->printImage();
    EXPECT_TRUE(print->hasPrintImage());
    print->printImage();
    EXPECT_TRUE(print->hasPrintImage());
    document->rootBranches().front()->setTitle("Changed title");
    EXPECT_FALSE(print->hasPrintImage());
    // Print settings move the picture; they do not change it.
    print->printImage();
    job.printingView()->style()->setPrintMapOffsetX(12.0f);
    EXPECT_TRUE(print->hasPrintImage());
}

// The outline layout prints the outline with its column headers, as wide as its columns.
TEST(QXPrintingViewTest, TheOutlineLayoutPrintsItsTable) {
    auto document = openExample("project.zvd");
    ASSERT_TRUE(document);
    QXPrintJob job(document, 3, paper({600, 800}, 10));
    auto views = job.viewsForDocumentLayout(3);
    ASSERT_EQ(views.size(), 1u);
    auto* outline = dynamic_cast<QXOutlineMapView*>(views[0].get());
    ASSERT_TRUE(outline);
    EXPECT_GT(outline->numberOfRows(), 3);
    Rect frame = job.documentPrintView()->printFrame();
    double columns = 0;
    for (const auto& column : outline->tableColumns())
        columns += column->width() + outline->intercellSpacing().width;
    EXPECT_NEAR(frame.width(), std::round(columns), 1);
    EXPECT_GT(frame.height(), outline->rectOfRow(outline->numberOfRows() - 1).maxY());
    auto pdf = job.makePDF();
    EXPECT_GT(pdf.size(), 1000u);
}

// The print layout view fits the whole poster, centred, into its superview.
TEST(QXPrintingViewTest, ThePreviewIsCentredInItsSuperview) {
    auto document = openExample("welcome.zvd");
    ASSERT_TRUE(document);
    QXPrintJob job(document, 0, paper({595, 842}, 20));
    job.printingView()->style()->setPrintPageSpreadHorizontal(2);
    auto parent = std::make_shared<platform::View>(Rect{0, 0, 2000, 600});
    auto preview = std::make_shared<QXPrintLayoutView>(&job);
    parent->addSubview(preview);
    preview->attachToController(job);
    // Content 2 × 603 by 850, with 40 around: the height decides; equal space left and right.
    Rect bounds = preview->bounds();
    EXPECT_EQ(preview->frame().size, (platform::Size{2000, 600}));
    EXPECT_NEAR(bounds.minX() + bounds.maxX(), 2 * 603, 1);
    EXPECT_NEAR(bounds.height(), 850 + 80, 1);
    // Arrow keys move the picture; Option moves it by ten.
    float y = job.printingView()->style()->printMapOffsetY();
    preview->keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, {}, 0, 0, nullptr, "", "", false,
                                               platform::keycode::UpArrow));
    preview->keyDown(platform::Event::keyEvent(platform::EventType::KeyDown, {}, platform::AlternateKeyMask, 0, nullptr,
                                               "", "", false, platform::keycode::UpArrow));
    EXPECT_FLOAT_EQ(job.printingView()->style()->printMapOffsetY(), y + 11);
    preview->detachFromController();
}

#ifdef PLEXMORA_PROGRAM
// The command line prints the example project: one page of the default paper, then a 3 × 2 poster of it.
TEST(QXPrintingViewTest, CommandLinePrintsPDFPages) {
    testsupport::TemporaryFolder folder;
    const auto out = (folder.path() / "project.pdf").string();
    const std::string program = PLEXMORA_PROGRAM;
    ASSERT_EQ(
        std::system(("PAPERSIZE=a4 '" + program + "' --print '" + out + "' examples/project.zvd >/dev/null").c_str()),
        0);
    auto info = pdfinfo(out);
    if (info.empty())
        GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;

    auto document = openExample("project.zvd");
    ASSERT_TRUE(document);
    auto style = document->layoutForName(QXDocumentNode::layoutNameForLayout(document->documentLayout()))->style();
    style->setPrintPageSpreadHorizontal(3);
    style->setPrintPageSpreadVertical(2);
    const auto poster = (folder.path() / "poster.zvd").string();
    auto data = document->zipData();
    ASSERT_TRUE(data && data->writeToFile(poster));
    const auto out2 = (folder.path() / "poster.pdf").string();
    ASSERT_EQ(
        std::system(("PAPERSIZE=letter '" + program + "' --print '" + out2 + "' '" + poster + "' >/dev/null").c_str()),
        0);
    info = pdfinfo(out2);
    EXPECT_NE(info.find("Pages:           6"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       612 x 792 pts (letter)"), std::string::npos) << info;
    // Outline layout too; an unknown layout is a usage error.
    EXPECT_EQ(std::system(
                  ("'" + program + "' --print '" + out + "' --layout outline examples/project.zvd >/dev/null").c_str()),
              0);
    EXPECT_NE(std::system(("'" + program + "' --print '" + out +
                           "' --layout nowhere examples/project.zvd "
                           ">/dev/null 2>&1")
                              .c_str()),
              0);
}
#endif
