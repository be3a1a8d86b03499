// The attachments list and a media-library drag in a real GTK window on a virtual X display (run by
// run-under-xvfb.sh): a click on a branch's attachment indicator shows the list beside it and a click on a row
// opens the reference through the desktop's handler (a stand-in opener here); a library picture dragged from
// the media library window onto a branch becomes its picture until Ctrl+Z.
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
using windowtest::installUndoMenu;
using testsupport::xdotool;

std::string at(Point p) {
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
}

class AttachmentsGtkTest : public windowtest::GtkWindowTest {
protected:
    testsupport::TemporaryFolder folder;
    testsupport::ScopedEnvironment dataHome{"XDG_DATA_HOME", folder.file("data")};
    // The desktop's own data folders stay (picture types are told apart through them).
    testsupport::ScopedEnvironment dataDirs{"XDG_DATA_DIRS", folder.file("shared") + ":/usr/local/share:/usr/share"};
    testsupport::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", folder.file("cache")};

    void SetUp() override {
        windowtest::GtkWindowTest::SetUp();
        std::filesystem::create_directories(folder.file("cache"));
        QXMCStorage::sharedInstance().unload();
    }
    void TearDown() override {
        QXToolManager::sharedManager().discardCurrentTool();
        platform::Workspace::shared().setOpener(nullptr);
        windowtest::GtkWindowTest::TearDown();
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
};

TEST_F(AttachmentsGtkTest, TheIndicatorShowsTheListAndAClickedRowOpens) {
    std::vector<std::string> opened;
    platform::Workspace::shared().setOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto window = open.controller->window();
    QXMindMapView* view = mapView(*open.controller);
    ASSERT_TRUE(view);
    auto branch = open.controller->documentNode()->rootBranches().front()->branches().back();
    auto site = branch->addAttachmentWithType(QXAttachmentWeb);
    site->setTargetRef("https://example.org/agenda");
    site->setTitle("Agenda");
    auto notes = branch->addAttachmentWithType(QXAttachmentWeb);
    notes->setTargetRef("https://example.org/notes");
    notes->setTitle("Notes");
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *window));

    view->layoutContext()->performLayoutIfNeeded();
    QXBranchCell* cell = view->layoutContext()->branchCellForNode(branch.get());
    ASSERT_TRUE(cell && cell->attachmentsCell());
    auto indicator = screenPointOfCell(*window, *view, cell->attachmentsCell(), cell->attachmentsCell()->bounds());
    ASSERT_TRUE(indicator);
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
    ASSERT_EQ(tool->rowReferences().back(), notes);
    // The list lies right of the indicator.
    Window* popover = tool->popoverController()->popover()->window();
    auto corner = gtk->screenPointOfWindowPoint(*popover, {0, popover->frame().height()});
    ASSERT_TRUE(corner);
    EXPECT_GT(corner->x, indicator->x);
    ASSERT_TRUE(windowtest::waitUntilShown(*gtk, *popover)) << "the list did not settle on the screen";

    // The last row, clicked with the real pointer.
    QXAttachmentsMatrix* matrix = tool->matrixView();
    const Rect row = matrix->cellFrameAtRowColumn(matrix->numberOfRows() - 1, 0);
    // On a loaded machine the window manager may still be placing the list when the click goes: the row is
    // clicked again, at its place then, while the list shows and nothing opened.
    for (int attempt = 0; attempt < 3 && opened.empty() && popover->isVisible(); ++attempt) {
        auto rowPoint =
            gtk->screenPointOfWindowPoint(*popover, matrix->convertPointToView({row.midX(), row.midY()}, nullptr));
        ASSERT_TRUE(rowPoint);
        ASSERT_TRUE(xdotool("mousemove --sync " + at(*rowPoint) + " click 1"));
        gtk->runUntil([&] { return !opened.empty(); }, 5);
    }
    EXPECT_FALSE(opened.empty()) << "the row did not open";
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/notes"});
    EXPECT_TRUE(gtk->runUntil([&] { return QXToolManager::sharedManager().currentTool() == nullptr; }, 5));
    EXPECT_FALSE(popover->isVisible());
}

TEST_F(AttachmentsGtkTest, ALibraryPictureDraggedOntoABranchBecomesItsPictureUntilCtrlZ) {
    installUndoMenu();
    windowtest::OpenWindow open;
    ASSERT_TRUE(open.controller);
    auto window = open.controller->window();
    window->setFrame({0, 0, 700, 600});
    QXMindMapView* view = mapView(*open.controller);
    ASSERT_TRUE(view);
    auto branch = open.controller->documentNode()->rootBranches().front()->branches().back();
    ASSERT_EQ(branch->picture(), nullptr);

    // The library window beside the map, showing a folder of the bundled clip art.
    auto& library = open.controller->mediaController();
    library.showWindow();
    auto libraryWindow = library.window();
    libraryWindow->setTitle("Library under test");
    std::shared_ptr<QXMCItem> picture;
    for (const auto& item : QXMCStorage::sharedInstance().allItems())
        if (item->isImage() && !item->isExternalItem() && item->parent()) {
            picture = item;
            break;
        }
    ASSERT_TRUE(picture);
    library.selectCategory(picture->parent());
    const auto& items = library.activeItems();
    const size_t index = size_t(std::find(items.begin(), items.end(), picture) - items.begin());
    ASSERT_LT(index, items.size());
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            return gtk->screenPointOfWindowPoint(*window, {0, 0}) && gtk->screenPointOfWindowPoint(*libraryWindow, {0, 0});
        },
        10));
    // Without a window manager both windows open at the screen's corner: the library moves off the map.
    ASSERT_TRUE(xdotool("search --sync --onlyvisible --name 'Library under test' windowmove 720 0"));
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            auto corner = gtk->screenPointOfWindowPoint(*libraryWindow, {0, libraryWindow->frame().height()});
            return corner && corner->x >= 700;
        },
        10))
        << "the library window did not move";
    // The drag shows the thumbnail, so it waits for the loader.
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            libraryWindow->displayIfNeeded();
            return picture->isThumbnailLoaded();
        },
        10));
    // The thumbnail is dragged once the library's window has shown it.
    ASSERT_TRUE(windowtest::waitUntilRepainted(*gtk, *libraryWindow));

    auto& gallery = library.mediaView();
    const Rect thumb = gallery.convertRectToView(gallery.rectAtItemIndex(index), nullptr);
    auto from = gtk->screenPointOfWindowPoint(*libraryWindow, {thumb.midX(), thumb.midY()});
    view->layoutContext()->performLayoutIfNeeded();
    QXBranchCell* cell = view->layoutContext()->branchCellForNode(branch.get());
    ASSERT_TRUE(cell);
    // The map is centred in a view narrowed by the sidebar: the branch is scrolled into sight first, as a user would,
    // so the drag does not end beyond the view's edge.
    const Rect zone = QXBranchDropCell::frameForDropZone(cell->bodyFrame(), 1);
    view->scrollRectToVisible(view->layoutContext()->convertRectFromCell(cell->bounds().insetBy(-20, -20), cell));
    ASSERT_TRUE(gtk->runUntil(
        [&] {
            const Rect inView = view->layoutContext()->convertRectFromCell(zone, cell);
            return view->visibleRect().contains(Point{inView.midX(), inView.midY()});
        },
        10))
        << "the branch did not scroll into sight";
    auto to = screenPointOfCell(*window, *view, cell, zone);
    ASSERT_TRUE(from && to);
    dragOnScreen(*from, *to);
    ASSERT_TRUE(gtk->runUntil([&] { return branch->picture() != nullptr; }, 20))
        << "the dropped item did not become the branch picture";
    EXPECT_EQ(branch->picture()->targetRef(), "mmc:" + picture->uniqueId());
    EXPECT_EQ(branch->picture()->title(), picture->name());

    ASSERT_TRUE(windowtest::waitUntilUndoable(*gtk, *window, *open.document));
    ASSERT_TRUE(xdotool("search --sync --onlyvisible --name '" + window->title() + "' windowfocus --sync key ctrl+z"));
    EXPECT_TRUE(gtk->runUntil([&] { return branch->picture() == nullptr; }, 10)) << "Ctrl+Z did not undo the drop";
}

} // namespace

#endif
