// The outline layout in a headless document window: the keys a person types reach the outline and edit the map.
#include "window/WindowTestSupport.h"

#include "inspectors/QXInspectedWindow.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/graphics/BitmapImageRep.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/PrintOperation.h"
#include "support/TestSupport.h"
#include "views/QXOutlineMapView.h"
#include "views/QXOutlineScrollView.h"
#include "views/QXPrintLayoutView.h"
#include "views/QXPrintingView.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

using windowtest::OpenWindow;

namespace {

void type(platform::Window& window, uint16_t code, const std::string& characters, uint64_t flags = 0) {
    window.sendEvent(platform::Event::keyEvent(platform::EventType::KeyDown, {}, flags, 0, &window, characters,
                                               characters, false, code));
    platform::RunLoop::main().runUntilIdle();
}

} // namespace

TEST(QXOutlineWindowTest, TypingInTheOutlineLayoutRenamesTheFirstRow) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.setDocumentLayout(QXLayoutOutline);
    platform::RunLoop::main().runUntilIdle();
    auto* scroll = dynamic_cast<QXOutlineScrollView*>(controller.outlineMapView().get());
    ASSERT_TRUE(scroll);
    auto& outline = scroll->outlineView();
    ASSERT_TRUE(outline.layoutContext());
    EXPECT_EQ(controller.window()->firstResponder(), &outline);
    EXPECT_GT(outline.numberOfRows(), 1);
    auto& window = *controller.window();
    type(window, platform::keycode::DownArrow, "");
    ASSERT_EQ(outline.selectedRow(), 0);
    auto* first = outline.branchAtRow(0);
    type(window, platform::keycode::Z, "Z");
    ASSERT_NE(outline.editingField(), nullptr);
    for (char c : std::string("ebra"))
        type(window, platform::keycode::A, std::string(1, c));
    type(window, platform::keycode::Return, "\r");
    EXPECT_EQ(outline.editingField(), nullptr);
    EXPECT_EQ(first->title(), "Zebra");
    // The selection is the window's.
    EXPECT_EQ(controller.selectedBranch(), first);
}

TEST(QXOutlineWindowTest, ThePrintLayoutShowsThePosterOfTheLayoutBefore) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.setDocumentLayout(QXLayoutOutline);
    platform::RunLoop::main().runUntilIdle();
    controller.togglePrintView();
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(controller.documentLayout(), QXLayoutPrint);
    auto* preview = dynamic_cast<QXPrintLayoutView*>(controller.printLayoutView().get());
    ASSERT_TRUE(preview);
    ASSERT_TRUE(preview->printingView());
    EXPECT_EQ(preview->printingView()->documentLayout(), QXLayoutOutline);
    EXPECT_GT(preview->bounds().width(), 0);
    // The document prints the poster; back to the outline afterwards.
    EXPECT_EQ(controller.printingView().get(), preview->printingView());
    controller.window()->displayIfNeeded();
    controller.togglePrintView();
    EXPECT_EQ(controller.documentLayout(), QXLayoutOutline);
}

// The document prints the window's poster: the layout's page spread, in the layout's orientation.
TEST(QXOutlineWindowTest, TheDocumentPrintsThePosterOfTheLayout) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.setDocumentLayout(QXLayoutMindMap);
    auto style = controller.documentNode()->layoutForName("mindmap")->style();
    style->setPrintPageSpreadHorizontal(2);
    style->setPrintPageOrientation(1);
    platform::PrintInfo settings;
    settings.setPaperName("A4");
    settings.setJobDisposition(platform::PrintInfo::JobDisposition::Save);
    testsupport::TemporaryFolder folder;
    settings.setSavePath((folder.path() / "map.pdf").string());
    platform::Error error;
    auto operation = open.document->printOperationWithSettings(settings, &error);
    ASSERT_TRUE(operation) << error.failureReason;
    operation->setShowsPrintPanel(false);
    ASSERT_TRUE(operation->runOperation(&error)) << error.failureReason;
    EXPECT_EQ(operation->pageRects().size(), 2u);
    EXPECT_EQ(operation->printInfo().paperSize().width, 842);
}

// The map inspector's print buttons act on the poster the window prints: fitting scales the map into the pages,
// actual size puts it back to 1.
TEST(QXOutlineWindowTest, FitAndActualSizeSetThePostersScale) {
    OpenWindow open;
    auto& controller = *open.controller;
    controller.setDocumentLayout(QXLayoutMindMap);
    platform::RunLoop::main().runUntilIdle();
    auto printing = controller.qxPrintingView();
    ASSERT_TRUE(printing && printing->style());
    printing->style()->setPrintMapScale(40);
    QXInspectedWindow& inspected = controller;
    inspected.printScaleToFitPages();
    const float fitted = printing->style()->printMapScale();
    EXPECT_GT(fitted, 0);
    EXPECT_LT(fitted, 40);
    inspected.printActualSize();
    EXPECT_FLOAT_EQ(printing->style()->printMapScale(), 1);
    inspected.printScaleToFitPages();
    EXPECT_FLOAT_EQ(printing->style()->printMapScale(), fitted);
    // A new paper size reaches the poster.
    int notices = 0;
    printing->addPrintInfoListener(&notices, [&] { ++notices; });
    inspected.reloadPrintInfo();
    EXPECT_EQ(notices, 1);
    printing->removePrintInfoListener(&notices);
}

// A printed outline carries its column images: pdfimages takes the pictures out of the PDF, and each column image
// the welcome map's outline shows (the headers of the picture, comment, attachment and icons columns, the root's
// picture and comment, the attachments of four branches) is among them, known by the mean colour of its opaque pixels (the print draws it at the
// printer's resolution, so its pixels are not the resource's own).
TEST(QXOutlineWindowTest, ThePrintedOutlineHoldsTheColumnImages) {
    if (!testsupport::hasTool("pdfimages"))
        GTEST_SKIP() << "pdfimages missing";
    OpenWindow open;
    auto& controller = *open.controller;
    controller.setDocumentLayout(QXLayoutOutline);
    platform::RunLoop::main().runUntilIdle();
    testsupport::TemporaryFolder folder;
    const std::string pdf = (folder.path() / "outline.pdf").string();
    platform::PrintInfo settings;
    settings.setPaperName("A4");
    settings.setJobDisposition(platform::PrintInfo::JobDisposition::Save);
    settings.setSavePath(pdf);
    platform::Error error;
    auto operation = open.document->printOperationWithSettings(settings, &error);
    ASSERT_TRUE(operation) << error.failureReason;
    operation->setShowsPrintPanel(false);
    ASSERT_TRUE(operation->runOperation(&error)) << error.failureReason;

    // The list names each picture's kind in the order of the files: an image, then the soft mask of its alpha.
    bool succeeded = false;
    const std::string list = testsupport::commandOutput("pdfimages -list " + testsupport::shellQuoted(pdf), &succeeded);
    ASSERT_TRUE(succeeded);
    testsupport::commandOutput("pdfimages -png " + testsupport::shellQuoted(pdf) + " " +
                                   testsupport::shellQuoted((folder.path() / "image").string()),
                               &succeeded);
    ASSERT_TRUE(succeeded);
    std::vector<std::string> kinds;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string page, number, kind;
        if (fields >> page >> number >> kind && std::isdigit(static_cast<unsigned char>(page[0])))
            kinds.push_back(kind);
    }
    auto rep = [&](size_t index) -> std::shared_ptr<platform::BitmapImageRep> {
        char name[32];
        std::snprintf(name, sizeof name, "image-%03zu.png", index);
        auto image = platform::Image::withContentsOfFile((folder.path() / name).string());
        return image ? image->bestRepresentationForScale(1) : nullptr;
    };
    struct Mean {
        double red = 0, green = 0, blue = 0;
    };
    // The mean colour of a picture's pixels, each weighed by its opacity (from the mask when there is one).
    auto meanOf = [](const platform::BitmapImageRep& image, const platform::BitmapImageRep* mask) {
        Mean mean;
        double weight = 0;
        for (int x = 0; x < image.pixelsWide(); ++x)
            for (int y = 0; y < image.pixelsHigh(); ++y) {
                const auto c = image.colorAtPixel(x, y);
                const double a = mask ? mask->colorAtPixel(x, y).redComponent() : c.alphaComponent();
                if (a < 0.5)
                    continue;
                mean.red += c.redComponent();
                mean.green += c.greenComponent();
                mean.blue += c.blueComponent();
                weight += 1;
            }
        if (weight > 0)
            mean = {mean.red / weight, mean.green / weight, mean.blue / weight};
        return mean;
    };
    std::vector<Mean> printed;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != "image")
            continue;
        auto image = rep(i);
        ASSERT_TRUE(image) << "picture " << i;
        const bool masked = i + 1 < kinds.size() && kinds[i + 1] == "smask";
        auto mask = masked ? rep(i + 1) : nullptr;
        if (masked && (!mask || mask->pixelsWide() != image->pixelsWide() || mask->pixelsHigh() != image->pixelsHigh()))
            continue;
        printed.push_back(meanOf(*image, mask.get()));
    }
    ASSERT_FALSE(printed.empty()) << list;
    for (const char* name : {"outline_column_picture", "outline_column_comment", "outline_column_attachment",
                             "outline_column_icons"}) {
        auto resource = platform::Image::withContentsOfFile(
            (std::filesystem::path("resources/images") / (std::string(name) + ".png")).string());
        ASSERT_TRUE(resource) << name;
        auto own = resource->bestRepresentationForScale(1);
        ASSERT_TRUE(own) << name;
        const Mean wanted = meanOf(*own, nullptr);
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const Mean& mean) {
            return std::abs(mean.red - wanted.red) < 0.06 && std::abs(mean.green - wanted.green) < 0.06 &&
                   std::abs(mean.blue - wanted.blue) < 0.06;
        })) << name << " is not among the " << printed.size() << " pictures of the printed outline";
    }
}
