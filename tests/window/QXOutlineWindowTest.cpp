// The outline layout in a headless document window: the keys a person types reach the outline and edit the map.
#include "window/WindowTestSupport.h"

#include "inspectors/QXInspectedWindow.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/PrintOperation.h"
#include "support/TestSupport.h"
#include "views/QXOutlineMapView.h"
#include "views/QXOutlineScrollView.h"
#include "views/QXPrintLayoutView.h"
#include "views/QXPrintingView.h"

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
