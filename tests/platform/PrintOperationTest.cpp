/*
 * Prints a view to a PDF and checks how it is cut into pages, then checks paper names, orientation
 * and settings that must make printing fail. Page rectangles are asked for before the run and
 * again after a setting changes, so they follow the current state of the view and the print info.
 */
#include "support/TestSupport.h"

#include "platform/foundation/Data.h"
#include "platform/graphics/BezierPath.h"
#include "platform/ui/PrintInfo.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using namespace platform;

namespace {

class Stripes : public View {
public:
    using View::View;
    void drawRect(const Rect& dirty) override {
        drawn.push_back(dirty);
        Color::rgb(0, 0, 1).setFill();
        BezierPath::fillRect({0, 0, bounds().width(), 10});
    }
    std::vector<Rect> drawn;
};

// Counts page objects by searching the raw PDF text. The [^s] keeps the page tree node, /Type
// /Pages, out of the count.
size_t countPages(const Data& pdf) {
    std::string text = pdf.string();
    std::regex page("/Type\\s*/Page[^s]");
    return size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
}

TEST(PrintOperationTest, TallViewPrintsOnTwoPagesFromTheTopDown) {
    PrintInfo info;
    ASSERT_TRUE(info.setPaperName("A4"));
    EXPECT_EQ(info.paperSize(), (Size{595, 842}));
    info.setTopMargin(36);
    info.setBottomMargin(36);
    info.setLeftMargin(36);
    info.setRightMargin(36);
    testsupport::TemporaryFolder folder;
    info.setJobDisposition(PrintInfo::JobDisposition::Save);
    info.setSavePath(folder.file("out.pdf"));

    // 770 points of imageable height: a 1000-point view needs two pages.
    auto view = std::make_shared<Stripes>(Rect{0, 0, 400, 1000});
    auto operation = PrintOperation::printOperationWithView(view, info);
    operation->setShowsPrintPanel(false);
    auto pages = operation->pageRects();
    ASSERT_EQ(pages.size(), 2u);
    // The printable height is 842 - 36 - 36 = 770, so the first page covers y 230 to 1000 and the
    // second the remaining 230. The width of 400 fits within 595 - 72 = 523, so there is one
    // column.
    EXPECT_EQ(pages[0], (Rect{0, 230, 400, 770})); // an unflipped view's top comes first
    EXPECT_EQ(pages[1], (Rect{0, 0, 400, 230}));
    ASSERT_TRUE(operation->runOperation());
    EXPECT_EQ(countPages(operation->pdfData()), 2u);
    Data written = Data::contentsOfFile(folder.file("out.pdf"));
    EXPECT_EQ(written, operation->pdfData());
    EXPECT_EQ(written.string().substr(0, 5), "%PDF-");
    // One draw per page: neither pageRects() nor the repeated pdfData() calls draw the view again.
    EXPECT_EQ(view->drawn.size(), 2u);

    if (std::system("command -v pdfinfo >/dev/null 2>&1") == 0) {
        // grep sets the exit status of the pipeline, so zero means that pdfinfo reported exactly
        // two pages.
        std::string command = "pdfinfo '" + folder.file("out.pdf") + "' | grep -q '^Pages: *2$'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Flipped views start at their minimum y.
    view->setFlipped(true);
    pages = operation->pageRects();
    EXPECT_EQ(pages[0], (Rect{0, 0, 400, 770}));
    // Fit puts the view on one page.
    operation->printInfo().setVerticalPagination(PrintInfo::Pagination::Fit);
    EXPECT_EQ(operation->pageRects().size(), 1u);
}

TEST(PrintOperationTest, PapersAndBadSettings) {
    PrintInfo info;
    EXPECT_FALSE(info.setPaperName("Napkin"));
    EXPECT_TRUE(info.setPaperName("letter"));
    EXPECT_EQ(info.paperName(), "Letter");
    info.setOrientation(PrintInfo::Orientation::Landscape);
    // Landscape swaps the sides of Letter, 612 by 792.
    EXPECT_EQ(info.paperSize(), (Size{792, 612}));
    info.setPaperSize({100, 100});
    EXPECT_EQ(info.paperName(), "Custom");
    info.setPaperSize({-1, 100});
    EXPECT_EQ(info.paperName(), "Custom");
    EXPECT_FALSE(PrintInfo::papers().empty());
    EXPECT_TRUE(PrintInfo::sizeOfPaper(PrintInfo::defaultPaperName()));

    auto operation = PrintOperation::printOperationWithView(nullptr, info);
    Error error;
    EXPECT_FALSE(operation->runOperation(&error));
    EXPECT_FALSE(error.description.empty());
    info.setJobDisposition(PrintInfo::JobDisposition::Save);
    // Saving without a path has nowhere to write, so the run must fail even with a valid view.
    auto noPath = PrintOperation::printOperationWithView(std::make_shared<View>(Rect{0, 0, 10, 10}), info);
    noPath->setShowsPrintPanel(false);
    EXPECT_FALSE(noPath->runOperation(&error));
}

} // namespace
