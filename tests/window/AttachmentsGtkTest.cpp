// The attachments list and a media-library drag in a real document window on a virtual X display under a window
// manager (run by run-under-xvfb.sh with PLEXMORA_WM=openbox): a click on a branch's attachment indicator shows the
// list beside it and a click on a row opens the reference through the desktop's handler (a stand-in
// opener here); a library picture dragged from the media library window (from the View menu, moved aside by its
// title bar) onto a branch becomes its picture until Ctrl+Z.
#ifdef PLEXMORA_HAS_GTK

#include "WindowTestSupport.h"
#include "support/TestSupport.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXBranchDropCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "media/QXMCItem.h"
#include "media/QXMCMediaController.h"
#include "media/QXMCPictureGalleryView.h"
#include "media/QXMCStorage.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Workspace.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "utilities/QXPopoverController.h"
#include "views/QXAttachmentsMatrix.h"
#include "views/QXAttachmentsTool.h"
#include "views/QXMindMapView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

using windowtest::dragOnScreen;
using testsupport::xdotool;

std::string at(Point p) {
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
}

class AttachmentsGtkTest : public windowtest::DocumentWindowGtkTest {
protected:
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment dataHome{"XDG_DATA_HOME", folder.file("data")};
    // The desktop's own data folders stay (picture types are told apart through them).
    testsupport::ScopedEnvironment dataDirs{"XDG_DATA_DIRS", folder.file("shared") + ":/usr/local/share:/usr/share"};
    testsupport::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", folder.file("cache")};

    void SetUp() override {
        windowtest::DocumentWindowGtkTest::SetUp();
        std::filesystem::create_directories(folder.file("cache"));
        std::filesystem::create_directories(folder.file("maps"));
        QXMCStorage::sharedInstance().unload();
    }
    void TearDown() override {
        QXToolManager::sharedManager().discardCurrentTool();
        platform::Workspace::shared().setOpener(nullptr);
        windowtest::DocumentWindowGtkTest::TearDown();
        QXMCStorage::sharedInstance().unload();
    }
    static QXMindMapView* mapView(QXWindowController& controller) {
        auto* scroll = dynamic_cast<ScrollView*>(controller.documentView().get());
        return scroll ? dynamic_cast<QXMindMapView*>(scroll->documentView()) : nullptr;
    }
    // A rectangle of a cell of the map on the screen: its middle.
    std::optional<Point> screenPointOfCell(Window& window, QXMindMapView& view, QXLayoutCell* cell, Rect r) {
        QXLayoutContext* context = view.layoutContext();
        const Rect inView = context->convertRectFromCell(r, cell);
        return gtk->screenPointOfWindowPoint(window, view.convertPointToView({inView.midX(), inView.midY()}, nullptr));
    }
    // The part of the map view the window shows, on the screen (y down).
    std::optional<Rect> screenRectOfVisibleMap(Window& window, QXMindMapView& view) {
        const Rect inWindow = view.convertRectToView(view.visibleRect(), nullptr);
        auto a = gtk->screenPointOfWindowPoint(window, {inWindow.minX(), inWindow.minY()});
        auto b = gtk->screenPointOfWindowPoint(window, {inWindow.maxX(), inWindow.maxY()});
        if (!a || !b)
            return std::nullopt;
        return Rect{std::min(a->x, b->x), std::min(a->y, b->y), std::abs(b->x - a->x), std::abs(b->y - a->y)};
    }
};

TEST_F(AttachmentsGtkTest, TheIndicatorShowsTheListAndAClickedRowOpens) {
    std::vector<std::string> opened;
    platform::Workspace::shared().setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // A map whose last main branch has two web attachments, opened as the application opens files.
    const std::string prepared = folder.file("maps/welcome.zvd");
    {
        platform::Error error;
        auto document = QXDocument::withContentsOfFile("examples/welcome.zvd", &error);
        ASSERT_TRUE(document) << error.failureReason;
        auto last = document->documentNode()->rootBranches().front()->branches().back();
        for (const auto& [title, url] : {std::pair<std::string, std::string>{"Agenda", "https://example.org/agenda"},
                                         {"Notes", "https://example.org/notes"}}) {
            auto attachment = last->addAttachmentWithType(QXAttachmentWeb);
            attachment->setTargetRef(url);
            attachment->setTitle(title);
        }
        ASSERT_TRUE(document->saveToURL(prepared, QXPlexmoraDocumentType, platform::SaveOperationType::SaveAs, &error))
            << error.failureReason;
    }
    auto* controller = open(folder.path().string(), prepared);
    ASSERT_TRUE(controller);
    auto window = controller->window();
    QXMindMapView* view = mapView(*controller);
    ASSERT_TRUE(view);
    auto branch = controller->documentNode()->rootBranches().front()->branches().back();
    ASSERT_EQ(branch->attachments().size(), 2u);

    view->layoutContext()->performLayoutIfNeeded();
    QXBranchCell* cell = view->layoutContext()->branchCellForNode(branch.get());
    ASSERT_TRUE(cell && cell->attachmentsCell());
    auto indicator = screenPointOfCell(*window, *view, cell->attachmentsCell(), cell->attachmentsCell()->bounds());
    auto shown = screenRectOfVisibleMap(*window, *view);
    ASSERT_TRUE(indicator && shown);
    ASSERT_TRUE(shown->contains(*indicator)) << "the indicator is not in sight";
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));
    ASSERT_TRUE(xdotool("mousemove --sync " + at(*indicator) + " click 1"));
    QXAttachmentsTool* tool = nullptr;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            tool = dynamic_cast<QXAttachmentsTool*>(QXToolManager::sharedManager().currentTool());
            return tool && tool->isPopoverShown() &&
                   gtk->screenPointOfWindowPoint(*tool->popoverController()->popover()->window(), {0, 0});
        },
        10))
        << "the list did not show";
    ASSERT_EQ(tool->branch(), branch.get());
    ASSERT_EQ(tool->rowReferences().back()->title(), "Notes");
    // The list lies right of the indicator.
    Window* popover = tool->popoverController()->popover()->window();
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *popover)) << "the list did not settle on the screen";
    auto corner = gtk->screenPointOfWindowPoint(*popover, {0, popover->frame().height()});
    ASSERT_TRUE(corner);
    EXPECT_GT(corner->x, indicator->x);

    // The last row, clicked with the real pointer once it stands still on the screen.
    QXAttachmentsMatrix* matrix = tool->matrixView();
    const Rect row = matrix->cellFrameAtRowColumn(matrix->numberOfRows() - 1, 0);
    ASSERT_TRUE(uitest::clickOnceSettled(*gtk, [&] {
        return gtk->screenPointOfWindowPoint(*popover, matrix->convertPointToView({row.midX(), row.midY()}, nullptr));
    }));
    EXPECT_TRUE(gtk->runUntil([&] { return !opened.empty(); }, uitest::hangBound)) << "the row did not open";
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/notes"});
    EXPECT_TRUE(gtk->runUntil([&] { return QXToolManager::sharedManager().currentTool() == nullptr; }, uitest::hangBound));
    EXPECT_FALSE(popover->isVisible());
}

TEST_F(AttachmentsGtkTest, ALibraryPictureDraggedOntoABranchBecomesItsPictureUntilCtrlZ) {
    auto* controller = open(folder.path().string(), "examples/welcome.zvd");
    ASSERT_TRUE(controller);
    auto window = controller->window();
    QXMindMapView* view = mapView(*controller);
    ASSERT_TRUE(view);

    // View > Media Library from the menu bar: the library's window, opened on its first category of pictures.
    ASSERT_TRUE(choose(*window, {"View", "Media Library"}));
    auto& library = controller->mediaController();
    std::shared_ptr<Window> libraryWindow;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            libraryWindow = library.isWindowLoaded() ? library.window() : nullptr;
            return libraryWindow && libraryWindow->isVisible();
        },
        10))
        << "View > Media Library opened no window";
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *libraryWindow));
    std::shared_ptr<QXMCItem> picture;
    size_t index = 0;
    for (; index < library.activeItems().size() && !picture; ++index)
        if (library.activeItems()[index]->isImage())
            picture = library.activeItems()[index];
    ASSERT_TRUE(picture) << "the library opened on no picture";
    --index;

    // The library's window dragged by its title bar to the screen's right edge, off the middle of the map.
    auto client = gtk->screenRectOfWindow(*libraryWindow);
    auto framed = gtk->screenRectOfWindow(*libraryWindow, true);
    ASSERT_TRUE(client && framed);
    const int screenWidth = std::stoi(testsupport::commandOutput("xdotool getdisplaygeometry"));
    const double titleY = framed->minY() + (client->minY() - framed->minY()) / 2;
    dragOnScreen({framed->midX(), titleY}, {screenWidth - framed->width() / 2 - 2, titleY});
    windowtest::SettledPoint still;
    std::optional<Rect> moved;
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            moved = gtk->screenRectOfWindow(*libraryWindow, true);
            return moved && moved->maxX() >= screenWidth - 8 &&
                   !gtk->isLeftMouseButtonDown(*libraryWindow).value_or(true) && still(moved->origin);
        },
        10))
        << "the library's window did not follow its title bar";

    // The drag shows the thumbnail, so it waits for the loader, and for the library's window to show it.
    ASSERT_TRUE(gtk->runUntil([&] { return picture->isThumbnailLoaded(); }, uitest::hangBound));
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *libraryWindow));

    // The target: the last main branch without a picture, in sight beside the library.
    auto branch = controller->documentNode()->rootBranches().front()->branches().back();
    ASSERT_EQ(branch->picture(), nullptr);
    view->layoutContext()->performLayoutIfNeeded();
    QXBranchCell* cell = view->layoutContext()->branchCellForNode(branch.get());
    ASSERT_TRUE(cell);
    auto to = screenPointOfCell(*window, *view, cell, QXBranchDropCell::frameForDropZone(cell->bodyFrame(), 1));
    auto shown = screenRectOfVisibleMap(*window, *view);
    ASSERT_TRUE(to && shown);
    ASSERT_TRUE(shown->contains(*to)) << "the branch is not in sight";
    ASSERT_FALSE(moved->contains(*to)) << "the library's window covers the branch";
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *window));

    auto& gallery = library.mediaView();
    const Rect thumb = gallery.convertRectToView(gallery.rectAtItemIndex(index), nullptr);
    auto from = gtk->screenPointOfWindowPoint(*libraryWindow, {thumb.midX(), thumb.midY()});
    ASSERT_TRUE(from);
    dragOnScreen(*from, *to);
    ASSERT_TRUE(gtk->runUntil([&] { return branch->picture() != nullptr; }, uitest::hangBound))
        << "the dropped item did not become the branch picture";
    EXPECT_EQ(branch->picture()->targetRef(), "mmc:" + picture->uniqueId());
    EXPECT_EQ(branch->picture()->title(), picture->name());

    // A click on the map gives its window the keys; Ctrl+Z there takes the picture back.
    ASSERT_TRUE(gtk->runUntil([&] { return !gtk->isLeftMouseButtonDown(*window).value_or(false); }, uitest::hangBound));
    ASSERT_TRUE(clickEmptyMap(*controller));
    ASSERT_TRUE(windowtest::waitUntilKeysReach(*gtk, *window, *controller->qxDocument()));
    ASSERT_TRUE(xdotool("key --clearmodifiers ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return branch->picture() == nullptr; }, uitest::hangBound)) << "Ctrl+Z did not undo the drop";
}

} // namespace

#endif
