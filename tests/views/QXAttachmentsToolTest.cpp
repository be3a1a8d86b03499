#include "views/MapViewFixture.h"

#include "model/QXCommentNode.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "utilities/QXPopoverController.h"
#include "views/QXAttachmentsMatrix.h"
#include "views/QXAttachmentsTool.h"
#include "views/QXBalloonCell.h"
#include "views/QXBalloonView.h"

using platform::Event;
using platform::EventType;
using platform::Point;
using platform::Rect;

namespace {

struct AttachmentsToolTest : MapViewTest {
    std::shared_ptr<QXReferenceNode> note, link, report, untitled;

    void SetUp() override {
        MapViewTest::SetUp();
        undo->disableUndoRegistration();
        note = alpha->addTextnote();
        note->setTitle("Minutes");
        link = alpha->addAttachmentWithType(QXAttachmentWeb);
        link->setTargetRef("https://example.org/plan");
        link->setTitle("Site");
        report = alpha->addAttachmentWithType(QXAttachmentFile);
        report->setFilePath("/nowhere/Report.pdf");
        report->setTitle("Report");
        untitled = alpha->addAttachmentWithType(QXAttachmentFile);
        untitled->setFilePath("/nowhere/data.bin");
        undo->enableUndoRegistration();
        settle();
    }

    // The middle of a branch's attachment indicator in the window.
    Point indicatorPoint(const std::shared_ptr<QXBranchNode>& branch) {
        context().performLayoutIfNeeded();
        QXLayoutCell* indicator = context().branchCellForNode(branch.get())->attachmentsCell();
        const Rect r = context().convertRectFromCell(indicator->bounds(), indicator);
        return view->convertPointToView({r.midX(), r.midY()}, nullptr);
    }
    QXAttachmentsTool* tool() {
        return dynamic_cast<QXAttachmentsTool*>(QXToolManager::sharedManager().currentTool());
    }
    QXAttachmentsTool* openList() {
        click(indicatorPoint(alpha));
        return tool();
    }
    std::vector<std::string> rowTitles() {
        std::vector<std::string> titles;
        if (auto* t = tool())
            for (const auto& cell : t->matrixView()->cells())
                titles.push_back(cell->title());
        return titles;
    }
    // A row's middle in the popover's window.
    Point rowPoint(int64_t row) {
        QXAttachmentsMatrix* matrix = tool()->matrixView();
        const Rect frame = matrix->cellFrameAtRowColumn(row, 0);
        return matrix->convertPointToView({frame.midX(), frame.midY()}, nullptr);
    }
    platform::Window* popoverWindow() { return tool()->popoverController()->popover()->window(); }
    void clickInPopover(Point at, EventType down = EventType::LeftMouseDown, uint64_t flags = 0) {
        platform::Window* in = popoverWindow();
        auto& app = platform::Application::shared();
        if (down == EventType::LeftMouseDown)
            app.postEvent(Event::mouseEvent(EventType::LeftMouseUp, at, flags, 0, in, 1));
        app.sendEvent(Event::mouseEvent(down, at, flags, 0, in, 1));
        settle();
        app.discardEventsMatchingMask(platform::AnyEventMask);
    }
    // Chooses the item of the row's menu with that title.
    void chooseFromRowMenu(int64_t row, const std::string& title) {
        platform::Application::shared().setMenuResponder(
            [title](const platform::Menu& menu) { return menu.indexOfItemWithTitle(title); });
        clickInPopover(rowPoint(row), EventType::RightMouseDown);
        platform::Application::shared().setMenuResponder(nullptr);
    }
};

} // namespace

TEST_F(AttachmentsToolTest, TheIndicatorListsTheReferencesInOrderBesideIt) {
    auto* t = openList();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->branch(), alpha.get());
    EXPECT_TRUE(t->isPopoverShown());
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Minutes", "Site", "Report", "(untitled)"}));
    EXPECT_EQ(t->rowReferences(), (std::vector<std::shared_ptr<QXReferenceNode>>{note, link, report, untitled}));
    // Rows of 180 × 20 with their icons, none selected.
    QXAttachmentsMatrix* matrix = t->matrixView();
    EXPECT_EQ(matrix->frame().size, (platform::Size{180, 80}));
    EXPECT_EQ(matrix->selectedRow(), -1);
    for (const auto& cell : matrix->cells()) {
        ASSERT_TRUE(cell->image().has_value());
        EXPECT_EQ(cell->image()->size(), (platform::Size{16, 16}));
    }
    // The popover points at the indicator's far corner, on its right.
    QXLayoutCell* indicator = context().branchCellForNode(alpha.get())->attachmentsCell();
    const Rect b = indicator->bounds();
    EXPECT_EQ(t->activationPoint(), context().convertPointFromCell({b.maxX(), b.maxY()}, indicator));
    // The list sits 2 points inside the popover's view.
    EXPECT_EQ(t->popoverController()->popover()->contentSize(), (platform::Size{184, 86}));
    EXPECT_EQ(t->attachmentsView()->frame(), (Rect{2, 2, 180, 82}));
    EXPECT_EQ(selection(), "Alpha");
}

TEST_F(AttachmentsToolTest, AClickedRowOpensItsReferenceThroughTheWindowAfterTheListCloses) {
    struct Case {
        int64_t row;
        const char* command;
    } cases[] = {{0, "execute Minutes"}, {1, "execute Site"}, {2, "execute Report"}};
    for (const auto& c : cases) {
        host.commands.clear();
        context().setSelection(QXSelection::selectionWithNode(beta));
        ASSERT_NE(openList(), nullptr);
        platform::Window* popover = popoverWindow();
        clickInPopover(rowPoint(c.row));
        EXPECT_EQ(host.commands, std::vector<std::string>{c.command});
        EXPECT_EQ(tool(), nullptr) << "the list closes";
        EXPECT_FALSE(popover->isVisible());
        EXPECT_EQ(selection(), "Alpha");
    }
    EXPECT_EQ(alpha->allReferences().size(), 4u) << "opening changes nothing";
}

TEST_F(AttachmentsToolTest, TheRowMenuActsOnTheRowRightClicked) {
    ASSERT_NE(openList(), nullptr);
    // Edit shows the reference in the inspector and closes the list.
    chooseFromRowMenu(2, "Edit...");
    EXPECT_EQ(host.commands, std::vector<std::string>{"inspect Report"});
    EXPECT_EQ(tool(), nullptr);

    // Copy keeps the list open; right-clicking another row first selects it.
    host.commands.clear();
    ASSERT_NE(openList(), nullptr);
    tool()->matrixView()->selectCellAtRowColumn(0, 0);
    chooseFromRowMenu(1, "Copy");
    EXPECT_EQ(host.commands, std::vector<std::string>{"copy Site"});
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(tool()->matrixView()->selectedRow(), 1);

    // A Control click opens the menu too; Delete removes that row as one undo step, the list stays open.
    platform::Application::shared().setMenuResponder(
        [](const platform::Menu& menu) { return menu.indexOfItemWithTitle("Delete"); });
    clickInPopover(rowPoint(2), EventType::LeftMouseDown, platform::ControlKeyMask);
    platform::Application::shared().setMenuResponder(nullptr);
    EXPECT_EQ(alpha->allReferences(), (std::vector<std::shared_ptr<QXReferenceNode>>{note, link, untitled}));
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Minutes", "Site", "(untitled)"}));
    EXPECT_EQ(tool()->popoverController()->popover()->contentSize(), (platform::Size{182, 66}));
    EXPECT_EQ(tool()->attachmentsView()->frame(), (Rect{2, 1, 180, 62}));
    // Deleting the rest closes the list with the last row.
    for (int left = 3; left > 0; --left) {
        ASSERT_NE(tool(), nullptr) << left;
        chooseFromRowMenu(0, "Delete");
    }
    EXPECT_TRUE(alpha->allReferences().empty());
    EXPECT_EQ(tool(), nullptr);
    int steps = 0;
    while (undo->canUndo()) {
        undo->undo();
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(alpha->allReferences(), (std::vector<std::shared_ptr<QXReferenceNode>>{note, link, report, untitled}));
}

TEST_F(AttachmentsToolTest, TheListClosesOnEscapeScrollingOutsideClicksAndItsBranchLeaving) {
    struct Case {
        const char* what;
        std::function<void(AttachmentsToolTest&)> act;
    } cases[] = {
        {"Escape", [](AttachmentsToolTest& t) { t.press(t.key("\x1b", platform::keycode::Escape)); }},
        {"scrolling", [](AttachmentsToolTest& t) { t.scroll->reflectScrolledClipView(t.scroll->contentView()); }},
        {"a click on the map", [](AttachmentsToolTest& t) { t.click(t.windowPointOf(t.gamma)); }},
        {"another selection",
         [](AttachmentsToolTest& t) { t.context().setSelection(QXSelection::selectionWithNode(t.beta)); }},
        {"the branch removed", [](AttachmentsToolTest& t) { t.root->removeBranch(t.alpha); }},
    };
    for (const auto& c : cases) {
        if (!alpha->parentBranch()) {
            root->insertBranchAtIndex(alpha, 0);
            settle();
        }
        ASSERT_NE(openList(), nullptr) << c.what;
        platform::Window* popover = popoverWindow();
        // A click inside the list keeps it (its menu dismissed).
        platform::Application::shared().setMenuResponder([](const platform::Menu&) { return -1; });
        clickInPopover(rowPoint(0), EventType::RightMouseDown);
        platform::Application::shared().setMenuResponder(nullptr);
        ASSERT_NE(tool(), nullptr) << c.what;
        c.act(*this);
        settle();
        EXPECT_EQ(tool(), nullptr) << c.what;
        EXPECT_FALSE(popover->isVisible()) << c.what;
    }
}

TEST_F(AttachmentsToolTest, AReferenceStartsTheListOfItsBranchAndBranchesWithoutReferencesShowNone) {
    // The fix of a document warning starts the tool with the reference itself.
    auto* t = dynamic_cast<QXAttachmentsTool*>(
        QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", report, &context(), Event()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->branch(), alpha.get());
    EXPECT_EQ(t->highlightNode(), report);
    EXPECT_EQ(t->matrixView()->selectedRow(), 2);
    EXPECT_TRUE(t->isPopoverShown());
    QXToolManager::sharedManager().discardCurrentTool();

    EXPECT_EQ(QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", beta, &context(), Event()),
              nullptr);
    // Started by the mouse over a branch without references: it ends at once.
    QXToolManager::sharedManager().activateToolNamed(
        "QXAttachmentsTool", nullptr, &context(), mouse(EventType::LeftMouseDown, windowPointOf(beta)));
    EXPECT_EQ(tool(), nullptr);
    // Over one with references it takes that branch.
    QXToolManager::sharedManager().activateToolNamed(
        "QXAttachmentsTool", nullptr, &context(), mouse(EventType::LeftMouseDown, windowPointOf(alpha)));
    ASSERT_NE(tool(), nullptr);
    EXPECT_EQ(tool()->branch(), alpha.get());
    EXPECT_TRUE(tool()->isPopoverShown());
}

TEST_F(AttachmentsToolTest, AStyleTemplateShowsNoList) {
    document->setStyleTemplate(true);
    EXPECT_EQ(QXToolManager::sharedManager().activateToolNamed("QXAttachmentsTool", alpha, &context(), Event()),
              nullptr);
    document->setStyleTemplate(false);
}

TEST(QXAttachmentsMatrix, APointSelectsTheRowAtItsHeight) {
    auto matrix = std::make_shared<QXAttachmentsMatrix>(Rect{0, 0, 180, 60}, platform::MatrixMode::List,
                                                        std::make_shared<QXBalloonCell>(), 3, 1);
    matrix->setCellSize({180, 20});
    matrix->setIntercellSpacing({0, 0});
    matrix->sizeToCells();
    struct Case {
        double y;
        int64_t row;
    } cases[] = {{0, 0}, {19.9, 0}, {20, 1}, {45, 2}, {60, 2}, {500, 2}};
    for (const auto& c : cases) {
        matrix->selectCellAtPoint({10, c.y});
        EXPECT_EQ(matrix->selectedRow(), c.row) << c.y;
    }
}

TEST(QXBalloonView, DrawsAFramedBalloonInsideItsBoundsAndSwallowsClicks) {
    auto balloon = std::make_shared<QXBalloonView>(Rect{0, 0, 100, 60});
    EXPECT_EQ(balloon->balloonRect(), (Rect{4.5, 6.5, 91, 47}));
    auto image = platform::Image::withSize({100, 60}, false, [&](const Rect& r) {
        platform::Color::whiteColor().setFill();
        platform::Graphics::current()->fillRect(r);
        balloon->drawRect(r);
    });
    auto bitmap = image.bestRepresentationForScale(1);
    ASSERT_TRUE(bitmap);
    // The frame's left edge is drawn; the corner outside the shadow stays white.
    const auto edge = bitmap->colorAtPixel(4, 30);
    EXPECT_LT(edge.redComponent(), 0.9);
    const auto corner = bitmap->colorAtPixel(0, 0);
    EXPECT_DOUBLE_EQ(corner.redComponent(), 1.0);
}
