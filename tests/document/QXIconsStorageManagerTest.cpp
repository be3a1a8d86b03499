/*
 * Plays a user's session with the icon library's manager window and checks the rows shown, the
 * storage behind them and what reaches the disk. The fixture points the bundle at test icons and
 * XDG_DATA_HOME at a temporary folder, which has to happen before a manager or storage is built.
 * Each test installs a modal responder and then calls beginModalWithGroup, so its steps run inside
 * that call while the window is open. A fresh QXIconsStorage then shows what was really written.
 * The responder holds references to the test's locals, so it is cleared once the session ends.
 */
#include "../platform/ControlGallery.h"
#include "../platform/UITestSupport.h"

#include "document/QXIconsStorageManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Pasteboard.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::TemporaryFolder;

namespace {

// The file name matters beyond the path: the manager names an icon after it without the extension,
// so dot.png becomes "dot". A failed write is only recorded, and the path is returned all the
// same.
std::string writeImage(const fs::path& folder, const std::string& name, double width, double height) {
    auto image = platform::Image::withSize({width, height}, false, [](const platform::Rect& rect) {
        platform::Graphics::current()->setFillColor(platform::Color::rgb(0.1, 0.5, 0.9));
        platform::Graphics::current()->fillRect(rect);
    });
    auto path = (folder / name).string();
    EXPECT_TRUE(image.pngRepresentation().writeToFile(path));
    return path;
}

// The standard icons of the fixture library, an empty user folder, and no scripted answers left behind.
class IconsManager : public ::testing::Test {
protected:
    void SetUp() override {
        m_resources = platform::Bundle::main().resourcePath();
        platform::Bundle::main().setResourcePath(testsupport::fixturePath("icons"));
        m_dataHome.emplace("XDG_DATA_HOME", m_data.path().string());
    }
    // Windows go first, while the redirected folders are still in place. The resource path and the
    // user default outlive a single test, so they are put back here or the next test would inherit
    // them.
    void TearDown() override {
        uitest::closeAllWindows();
        m_dataHome.reset();
        platform::Bundle::main().setResourcePath(m_resources);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("QXLastIconsFolder");
    }
    static void press(platform::Button& button) { uitest::click(*button.window(), uitest::centerOf(button)); }
    // The middle of the row's first column is converted to window coordinates, which is what a
    // null target view means. A clickCount of 2 opens the row's name for editing.
    static void clickRow(QXIconsStorageManager& manager, int64_t row, int64_t clickCount = 1) {
        auto& outline = manager.outline();
        auto cell = outline.frameOfCellAtColumnRow(0, row);
        uitest::click(*outline.window(), outline.convertPointToView({cell.midX(), cell.midY()}, nullptr), clickCount);
    }
    // Flattens the outline as it is displayed, so icons of a collapsed group are absent. Icons get
    // two leading spaces to tell them from groups: a group "Mine" holding "dot" reads "Mine", "
    // dot", "Add Group".
    static std::vector<std::string> rowTitles(QXIconsStorageManager& manager) {
        std::vector<std::string> titles;
        for (int64_t row = 0; row < manager.outline().numberOfRows(); ++row) {
            auto* item = manager.itemAtRow(row);
            using Kind = QXIconsStorageManager::Item::Kind;
            titles.push_back(item->kind == Kind::Icon       ? "  " + item->icon
                             : item->kind == Kind::AddGroup ? std::string("Add Group")
                                                            : item->group);
        }
        return titles;
    }
    std::string listPath() const {
        return (fs::path(QXIconsStorage::customStoragePath()) / "icons_list.plist").string();
    }

    TemporaryFolder m_data;
    // Optional so that the variable is set in SetUp and restored in TearDown. Being declared after
    // m_data, it would also be destroyed before the folder it names.
    std::optional<testsupport::ScopedEnvironment> m_dataHome;
    TemporaryFolder m_images;
    std::string m_resources;
};

} // namespace

TEST_F(IconsManager, AddsRenamesAndRemovesIconsWithEventsAndWritesThemOnDone) {
    auto small = writeImage(m_images.path(), "dot.png", 16, 16);
    auto wide = writeImage(m_images.path(), "banner.png", 600, 400);
    auto medium = writeImage(m_images.path(), "square.png", 24, 24);
    auto manager = std::make_shared<QXIconsStorageManager>();
    std::vector<std::string> alerts;
    // Starts at a value that fails the final check, so a session that never reaches the picture
    // comparison cannot pass.
    double difference = 1;
    std::vector<std::string> shown;
    // Called again from within itself: pressing a button below can open an alert or a file panel,
    // whose own session asks this same responder before the press returns. Those two kinds must be
    // answered first, or the manager's steps would start over inside themselves.
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        if (auto* alert = platform::Alert::alertOfWindow(window)) {
            alerts.push_back(alert->messageText());
            return platform::AlertFirstButtonReturn;
        }
        if (auto* panel = dynamic_cast<platform::OpenPanel*>(&window)) {
            // The oversized image sits in the middle, so the check below shows that skipping it
            // neither stops the import nor disturbs the order.
            panel->setURLs({small, wide, medium});
            return platform::ModalResponseOK;
        }
        // The manager's own window: every step is a click or a key press.
        EXPECT_FALSE(manager->addImagesButton().isEnabled());
        press(manager->addGroupButton());
        // A new group's name is already being edited, so the text needs no click first.
        uitest::type(window, "Mine");
        uitest::key(window, platform::keycode::Return, "\r");
        EXPECT_EQ(rowTitles(*manager), (std::vector<std::string>{"Mine", "Add Group"}));
        EXPECT_EQ(manager->outline().selectedRow(), 0);
        EXPECT_TRUE(manager->addImagesButton().isEnabled());
        press(manager->addImagesButton());
        // The 600 by 400 image is skipped; the others keep their order.
        EXPECT_EQ(rowTitles(*manager), (std::vector<std::string>{"Mine", "  dot", "  square", "Add Group"}));
        // Renaming an icon by editing its row.
        clickRow(*manager, 1, 2);
        // Typing replaces the old name "dot" instead of adding to it.
        uitest::type(window, "circle");
        uitest::key(window, platform::keycode::Return, "\r");
        EXPECT_EQ(rowTitles(*manager), (std::vector<std::string>{"Mine", "  circle", "  square", "Add Group"}));
        // A name that a standard group has is refused with the reason, and the old name stays.
        clickRow(*manager, 0, 2);
        uitest::type(window, "flags");
        uitest::key(window, platform::keycode::Return, "\r");
        EXPECT_EQ(rowTitles(*manager).front(), "Mine");
        // The exclusive check box of the group.
        auto& outline = manager->outline();
        // Column 1 holds the check box; row 0 is the group "Mine".
        auto box = outline.frameOfCellAtColumnRow(1, 0);
        uitest::click(window, outline.convertPointToView({box.midX(), box.midY()}, nullptr));
        EXPECT_TRUE(manager->storage()->isExclusiveGroup("Mine"));
        // Pending drawing has to reach the backing bitmap before it is compared, or the box just
        // clicked could be missing from the picture.
        window.displayIfNeeded();
        difference = uitest::differenceFromReference(*window.backingBitmap(), "ui/iconsmanager.png");
        // Delete removes the selected icon and selects the row in its place.
        clickRow(*manager, 2);
        // Row 2 is "square". Once it is gone that row is "Add Group", which cannot be selected, so
        // the selection ends on row 1.
        uitest::key(window, platform::keycode::Delete, "\x7f");
        EXPECT_EQ(rowTitles(*manager), (std::vector<std::string>{"Mine", "  circle", "Add Group"}));
        EXPECT_EQ(manager->outline().selectedRow(), 1);
        // Nothing is on disk before "Done".
        EXPECT_FALSE(fs::exists(listPath()));
        press(manager->doneButton());
        // No answer from here: the session's result comes from the button pressed above.
        return std::nullopt;
    });
    EXPECT_EQ(manager->beginModalWithGroup("Mine"), QXIconsStorageManager::DoneTag);
    platform::Application::shared().setModalResponder(nullptr);
    // Just the refused name raised an alert; the skipped image did so silently.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front(), "flags group name cannot be applied.");
    EXPECT_LT(difference, 0.01);
    // The manager lets go of its storage when the session ends, so the result has to be read from
    // disk.
    EXPECT_EQ(manager->storage(), nullptr);

    // The library as written: read back by a fresh storage, image from the ICO file.
    QXIconsStorage reread;
    EXPECT_TRUE(reread.isExclusiveGroup("Mine"));
    EXPECT_EQ(*reread.namesForGroup("Mine"), std::vector<std::string>{"circle"});
    auto image = reread.iconForName("circle");
    ASSERT_TRUE(image);
    // 16 is the size of dot.png, so the renamed icon kept its own image; square.png would give 24.
    EXPECT_EQ(image->size().width, 16);
    EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("QXLastIconsFolder"),
              m_images.path().string());
}

TEST_F(IconsManager, CancelLeavesTheUserFolderUntouchedAndTheGroupIsShownFirst) {
    {
        // The block ends this storage before the manager starts, leaving the flushed file as the
        // only link between them.
        QXIconsStorage library;
        ASSERT_TRUE(library.addGroup("Kept"));
        ASSERT_TRUE(
            library.addImage(platform::Image::withSize({16, 16}, false, [](const platform::Rect&) {}), "one", "Kept"));
        ASSERT_TRUE(library.addGroup("Second"));
        ASSERT_TRUE(library.flushCustomStorage());
    }
    platform::Data before;
    // Taken before the session, so that the comparison at the end covers everything the manager
    // does.
    ASSERT_TRUE(platform::Data::readFile(listPath(), before, false, nullptr));
    auto manager = std::make_shared<QXIconsStorageManager>();
    platform::Application::shared().setModalResponder([&](platform::Window& window) -> std::optional<int64_t> {
        // The asked group is expanded and selected.
        EXPECT_EQ(rowTitles(*manager), (std::vector<std::string>{"Kept", "  one", "Second", "Add Group"}));
        EXPECT_EQ(manager->outline().selectedRow(), 0);
        // Removing the last group selects the group row before the add-group row.
        clickRow(*manager, 2);
        uitest::key(window, platform::keycode::ForwardDelete, "");
        EXPECT_EQ(rowTitles(*manager), (std::vector<std::string>{"Kept", "  one", "Add Group"}));
        EXPECT_EQ(manager->outline().selectedRow(), 1);
        press(manager->addGroupButton());
        // Return with nothing typed accepts the proposed name. The next group finds "New Icon
        // Group" taken and gets a 1 appended.
        uitest::key(window, platform::keycode::Return, "\r");
        // The add-group row cannot be selected, but a click on it adds a group.
        clickRow(*manager, manager->outline().numberOfRows() - 1);
        EXPECT_EQ(rowTitles(*manager),
                  (std::vector<std::string>{"Kept", "  one", "New Icon Group", "New Icon Group1", "Add Group"}));
        press(manager->cancelButton());
        return std::nullopt;
    });
    EXPECT_EQ(manager->beginModalWithGroup("Kept"), QXIconsStorageManager::CancelTag);
    platform::Application::shared().setModalResponder(nullptr);
    platform::Data after;
    ASSERT_TRUE(platform::Data::readFile(listPath(), after, false, nullptr));
    // Comparing bytes also catches a rewrite of the list with equal contents.
    EXPECT_TRUE(before == after);
    QXIconsStorage reread;
    EXPECT_TRUE(reread.isPresentGroupName("Second"));
}

// Drops are played by calling the outline's drag methods directly with a prepared pasteboard,
// without mouse events.
TEST_F(IconsManager, DroppedFilesAndMovedIconsLandInTheTargetGroup) {
    auto wide = writeImage(m_images.path(), "banner.png", 600, 400);
    auto small = writeImage(m_images.path(), "dot.png", 16, 16);
    auto manager = std::make_shared<QXIconsStorageManager>();
    platform::Application::shared().setModalResponder([&](platform::Window&) -> std::optional<int64_t> {
        // Usable only during the session, as the manager gives up its storage at the end.
        auto* storage = manager->storage();
        storage->addGroup("A");
        storage->addGroup("B");
        // The groups were added behind the outline's back; without a reload it would have no rows
        // for them.
        manager->reload();
        auto& outline = manager->outline();
        // Files from outside: every image is taken, the large one too, from position 0 on.
        auto& pasteboard = platform::Pasteboard::pasteboardWithName(platform::PasteboardNameDrag);
        pasteboard.declareTypes({platform::PasteboardTypeFileNames}, nullptr);
        pasteboard.setPropertyListForType(platform::PropertyValue::Array{wide, small},
                                          platform::PasteboardTypeFileNames);
        platform::DraggingInfo outside(pasteboard, outline.window(), {}, platform::DragOperationEvery);
        auto* groupA = const_cast<QXIconsStorageManager::Item*>(manager->itemAtRow(0));
        // Index -1 means a drop on the group itself rather than between its children. A null item
        // is the top level, where files have no group to go to and are refused.
        EXPECT_EQ(manager->validateDrop(outline, outside, groupA, -1), platform::DragOperationCopy);
        EXPECT_EQ(manager->validateDrop(outline, outside, nullptr, 0), platform::DragOperationNone);
        EXPECT_TRUE(manager->acceptDrop(outline, outside, groupA, -1));
        EXPECT_EQ(*storage->namesForGroup("A"), (std::vector<std::string>{"banner", "dot"}));
        // An icon dragged inside the window moves into the other group.
        outline.expandItem(groupA);
        // With A expanded the rows are A, banner, dot, B, "Add Group", hence 2 here and 3 for B
        // below.
        auto* dot = manager->itemAtRow(2);
        EXPECT_EQ(dot->icon, "dot");
        EXPECT_TRUE(manager->writeItems(outline, {const_cast<QXIconsStorageManager::Item*>(dot)}, pasteboard));
        // Naming the outline as the drag's source is what turns the copy into a move.
        platform::DraggingInfo inside(pasteboard, outline.window(), {}, platform::DragOperationEvery, &outline);
        auto* groupB = const_cast<QXIconsStorageManager::Item*>(manager->itemAtRow(3));
        EXPECT_EQ(groupB->group, "B");
        EXPECT_EQ(manager->validateDrop(outline, inside, groupB, 0), platform::DragOperationMove);
        EXPECT_TRUE(manager->acceptDrop(outline, inside, groupB, 0));
        EXPECT_EQ(*storage->namesForGroup("A"), std::vector<std::string>{"banner"});
        EXPECT_EQ(*storage->namesForGroup("B"), std::vector<std::string>{"dot"});
        // Ends the session as the Done button would, which writes the library; the storage pointer
        // must not be used after this.
        manager->done(QXIconsStorageManager::DoneTag);
        return std::nullopt;
    });
    manager->beginModalWithGroup({});
    platform::Application::shared().setModalResponder(nullptr);
    QXIconsStorage reread;
    EXPECT_EQ(*reread.namesForGroup("B"), std::vector<std::string>{"dot"});
}
