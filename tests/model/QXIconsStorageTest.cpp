#include "model/QXBranchNode.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXDocumentNode.h"
#include "model/QXIconNode.h"
#include "model/QXSharedIconsStorage.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Graphics.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::TemporaryFolder;

namespace {

// The fixture library as the standard icons and an empty data folder for the custom ones.
class IconLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        m_resources = platform::Bundle::main().resourcePath();
        platform::Bundle::main().setResourcePath(fs::path(testsupport::fixturePath("icons")).string());
        m_dataHome.emplace("XDG_DATA_HOME", m_data.path().string());
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        defaults.removeObjectForKey("qx_recent_icons");
        defaults.removeObjectForKey("qxmaxrecent");
    }
    void TearDown() override {
        m_dataHome.reset();
        platform::Bundle::main().setResourcePath(m_resources);
        platform::UserDefaults::standardUserDefaults().removeObjectForKey("qx_recent_icons");
    }
    std::string customFile(const std::string& name) const {
        return (fs::path(QXIconsStorage::customStoragePath()) / name).string();
    }

    TemporaryFolder m_data;
    std::optional<testsupport::ScopedEnvironment> m_dataHome;
    std::string m_resources;
};

platform::Image solidImage(double width, double height) {
    return platform::Image::withSize({width, height}, false, [](const platform::Rect& rect) {
        platform::Graphics::current()->setFillColor(platform::Color::rgb(0.2, 0.4, 0.8));
        platform::Graphics::current()->fillRect(rect);
    });
}

} // namespace

TEST_F(IconLibrary, LoadsTheStandardIconsAndResolvesFormerNames) {
    QXIconsStorage storage;
    EXPECT_EQ(storage.names(), (std::vector<std::string>{"flag_red", "flag_green", "star"}));
    EXPECT_EQ(storage.groups(), (std::vector<std::string>{"flags", "symbols"}));
    EXPECT_TRUE(storage.isExclusiveGroup("flags"));
    EXPECT_FALSE(storage.isExclusiveGroup("symbols"));
    EXPECT_FALSE(storage.isCustomGroup("flags"));
    EXPECT_EQ(storage.toolTipForName("star"), "Star");
    EXPECT_EQ(*storage.namesForGroup("flags"), (std::vector<std::string>{"flag_red", "flag_green"}));
    EXPECT_FALSE(storage.namesForGroup("nothing"));
    auto image = storage.iconForName("star");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 16);
    // A former name is no icon of its own but finds the current one's image.
    EXPECT_FALSE(storage.hasIconForName("red_flag"));
    EXPECT_EQ(storage.synonymForName("red_flag"), "flag_red");
    EXPECT_TRUE(storage.iconForName("red_flag"));
    EXPECT_FALSE(storage.iconForName("unknown"));
    EXPECT_EQ(storage.iconsForNames({"star", "unknown", "flag_green"}).size(), 2u);
    std::string type;
    auto data = storage.loadDataIconForFileName("flag_red", &type);
    ASSERT_TRUE(data);
    EXPECT_EQ(type, "png");
}

TEST_F(IconLibrary, RecentIconsKeepTheNewestFirstUpToTheMaximum) {
    QXIconsStorage storage;
    for (int i = 0; i < 10; ++i)
        storage.addToRecent("icon" + std::to_string(i));
    auto recents = QXIconsStorage::recents();
    ASSERT_EQ(recents.size(), 9u);
    EXPECT_EQ(recents.front(), "icon9");
    EXPECT_EQ(recents.back(), "icon1");
    storage.addToRecent("icon5");
    recents = QXIconsStorage::recents();
    EXPECT_EQ(recents.size(), 9u);
    EXPECT_EQ(recents.front(), "icon5");
    EXPECT_EQ(*storage.namesForGroup("recent"), recents);
    storage.removeFromRecent("icon5");
    EXPECT_EQ(QXIconsStorage::recents().size(), 8u);
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(2, "qxmaxrecent");
    storage.addToRecent("last");
    EXPECT_EQ(QXIconsStorage::recents(), (std::vector<std::string>{"last", "icon9"}));
    platform::UserDefaults::standardUserDefaults().setIntegerForKey(0, "qxmaxrecent");
    storage.addToRecent("only");
    EXPECT_EQ(QXIconsStorage::recents(), (std::vector<std::string>{"only"}));
    platform::UserDefaults::standardUserDefaults().removeObjectForKey("qxmaxrecent");
}

TEST_F(IconLibrary, EditsTheCustomGroupsOnly) {
    QXIconsStorage storage;
    EXPECT_FALSE(storage.addGroup("flags")); // a standard group's name
    ASSERT_TRUE(storage.addGroup("Mine"));
    ASSERT_TRUE(storage.addGroupToIndex("First", 0));
    EXPECT_EQ(storage.groups(), (std::vector<std::string>{"flags", "symbols", "First", "Mine"}));
    EXPECT_TRUE(storage.isCustomGroup("Mine"));
    EXPECT_FALSE(storage.setNameForGroup("symbols", "Mine"));
    EXPECT_FALSE(storage.setNameForGroup("Other", "flags"));
    EXPECT_TRUE(storage.setNameForGroup("Ours", "Mine"));
    EXPECT_TRUE(storage.moveGroupAtIndex(1, 0));
    EXPECT_FALSE(storage.moveGroupAtIndex(0, 2));
    EXPECT_EQ(storage.customGroups().front().name, "Ours");
    EXPECT_TRUE(storage.setExclusiveForGroup(true, "Ours"));
    EXPECT_TRUE(storage.isExclusiveGroup("Ours"));
    EXPECT_FALSE(storage.setExclusiveForGroup(true, "flags"));

    auto image = solidImage(16, 16);
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_TRUE(storage.addImage(image, name, "Ours"));
    EXPECT_EQ(storage.addImage(image, "a", "Ours"), "a1");
    EXPECT_EQ(storage.addImage(image, "star", "First"), "star1");
    EXPECT_FALSE(storage.addImage(image, "x", "flags"));
    EXPECT_FALSE(storage.addImage(image, "", "Ours"));
    EXPECT_TRUE(storage.isCustomIconName("a1"));
    EXPECT_FALSE(storage.isCustomIconName("star"));
    EXPECT_TRUE(storage.iconForName("a1"));

    // Moving forward inside one group lands one before the asked index.
    ASSERT_TRUE(storage.moveIconFromIndex(0, "Ours", 3, "Ours"));
    EXPECT_EQ(storage.customGroupForName("Ours")->icons, (std::vector<std::string>{"b", "c", "a", "d", "a1"}));
    EXPECT_FALSE(storage.moveIconFromIndex(0, "Ours", 0, "flags"));
    EXPECT_FALSE(storage.moveIconFromIndex(9, "Ours", 0, "First"));
    EXPECT_EQ(storage.customGroupForName("Ours")->icons.size(), 5u);
    ASSERT_TRUE(storage.moveIconFromIndex(4, "Ours", 0, "First"));
    EXPECT_EQ(storage.parentGroupForIcon("a1")->name, "First");

    EXPECT_FALSE(storage.setNameForIcon("star", "b")); // taken by a standard icon
    EXPECT_FALSE(storage.setNameForIcon("z", "star")); // not a custom icon
    EXPECT_TRUE(storage.setNameForIcon("bee", "b"));
    EXPECT_TRUE(storage.hasIconForName("bee"));
    EXPECT_FALSE(storage.hasIconForName("b"));

    EXPECT_TRUE(storage.removeIconAtIndex(0, "Ours"));
    EXPECT_FALSE(storage.hasIconForName("bee"));
    EXPECT_FALSE(storage.removeIconAtIndex(7, "Ours"));
    EXPECT_FALSE(storage.removeGroup("flags"));
    EXPECT_TRUE(storage.removeGroup("First"));
    EXPECT_FALSE(storage.hasIconForName("a1"));
    EXPECT_EQ(storage.makeUniqueGroupName("Ours"), "Ours1");
    EXPECT_EQ(storage.makeUniqueGroupName("New"), "New");
    // Nothing reached the disk yet.
    EXPECT_FALSE(fs::exists(customFile("icons_list.plist")));
}

TEST_F(IconLibrary, FlushWritesTheCustomLibraryAndOthersReloadIt) {
    QXIconsStorage editor;
    QXIconsStorage other;
    auto shared = QXSharedIconsStorage::sharedStorage();
    EXPECT_EQ(shared, QXSharedIconsStorage::sharedStorage());
    ASSERT_TRUE(editor.addGroup("Mine"));
    // A file of the wanted name already in the folder makes the new one numbered.
    fs::create_directories(QXIconsStorage::customStoragePath());
    platform::Data::fromString("old").writeToFile(customFile("N.ico"));
    EXPECT_EQ(editor.addImage(solidImage(16, 16), "N", "Mine"), "N");
    EXPECT_EQ(editor.addImage(solidImage(24, 24), "N", "Mine"), "N1");
    EXPECT_EQ(editor.addImage(solidImage(16, 16), "gone", "Mine"), "gone");
    platform::Error error;
    ASSERT_TRUE(editor.flushCustomStorage(&error)) << error.localizedDescription();
    EXPECT_EQ(editor.customStorage().at("N").file, "N1.ico");
    EXPECT_EQ(editor.customStorage().at("N1").file, "N11.ico");
    EXPECT_TRUE(fs::exists(customFile("gone.ico")));

    // The other storages read the flushed library: names, groups and images from the ICO files.
    for (QXIconsStorage* storage : {static_cast<QXIconsStorage*>(&other), static_cast<QXIconsStorage*>(shared.get())}) {
        EXPECT_TRUE(storage->isCustomGroup("Mine"));
        EXPECT_EQ(*storage->namesForGroup("Mine"), (std::vector<std::string>{"N", "N1", "gone"}));
        auto image = storage->iconForName("N1");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size().width, 24);
    }
    // A removed icon loses its file and its place among the recent icons when flushed.
    editor.addToRecent("gone");
    ASSERT_TRUE(editor.removeIconAtIndex(2, "Mine"));
    ASSERT_TRUE(editor.flushCustomStorage());
    EXPECT_FALSE(fs::exists(customFile("gone.ico")));
    EXPECT_TRUE(QXIconsStorage::recents().empty());
    EXPECT_FALSE(other.hasIconForName("gone"));

    // A fresh storage reads the same library back.
    QXIconsStorage reread;
    EXPECT_EQ(*reread.namesForGroup("Mine"), (std::vector<std::string>{"N", "N1"}));
    EXPECT_TRUE(reread.iconForName("N"));

    // Unsaved edits are dropped by a reload.
    ASSERT_TRUE(reread.addGroup("Draft"));
    reread.reloadStorage();
    EXPECT_FALSE(reread.isPresentGroupName("Draft"));
}

TEST_F(IconLibrary, AListNamingFilesOutsideTheFolderIsNotFollowed) {
    fs::create_directories(QXIconsStorage::customStoragePath());
    auto outside = (m_data.path() / "victim.png").string();
    platform::Data::fromString("keep").writeToFile(outside);
    platform::PropertyValue list(platform::PropertyValue::Dictionary{
        {"GROUPS", platform::PropertyValue::Array{platform::PropertyValue::Dictionary{
                       {"groupname", "Mine"}, {"icons", platform::PropertyValue::Array{"evil"}}}}},
        {"ID_STORAGE", platform::PropertyValue::Array{"evil"}},
        {"INFO_STORAGE", platform::PropertyValue::Dictionary{
                             {"evil", platform::PropertyValue::Dictionary{{"ICON_FILE", "../../victim.png"}}}}}});
    ASSERT_TRUE(list.writeXMLPropertyListFile(customFile("icons_list.plist")));
    QXIconsStorage storage;
    EXPECT_TRUE(storage.isCustomIconName("evil"));
    EXPECT_FALSE(storage.iconForName("evil"));
    EXPECT_FALSE(storage.loadDataIconForFileName("evil"));
    ASSERT_TRUE(storage.removeGroup("Mine"));
    ASSERT_TRUE(storage.flushCustomStorage());
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(IconLibrary, ADocumentListsItsOwnIconsFirst) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = std::make_shared<QXBranchNode>();
    document->addRootBranch(root);
    auto child = std::make_shared<QXBranchNode>();
    root->insertBranchAtIndex(child, 0);
    root->setIcons({"star", "own"});
    child->setIcons({"flag_red", "star"});
    auto storage = document->iconStorage();
    EXPECT_EQ(storage, document->iconStorage());
    EXPECT_EQ(storage->groups().front(), "document");
    EXPECT_EQ(storage->names(), (std::vector<std::string>{"star", "own", "flag_red"}));
    EXPECT_EQ(*storage->namesForGroup("document"), storage->names());
    EXPECT_EQ(*storage->namesForGroup("flags"), (std::vector<std::string>{"flag_red", "flag_green"}));
    EXPECT_TRUE(storage->hasIconForName("own"));
    EXPECT_TRUE(storage->hasIconForName("flag_green"));
    EXPECT_FALSE(storage->iconForName("own"));
    EXPECT_TRUE(storage->iconForName("star"));
    EXPECT_EQ(storage->toolTipForName("star"), "Star");
}

TEST(QXIconsStorageResources, EveryShippedIconHasAnImageOfTheIconSize) {
    TemporaryFolder data;
    auto storage = [&] {
        testsupport::ScopedEnvironment dataHome("XDG_DATA_HOME", data.path().string());
        return QXIconsStorage();
    }();
    ASSERT_FALSE(storage.names().empty());
    for (auto& name : storage.names()) {
        auto image = storage.iconForName(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->size().width, QXIconsStorage::iconSize().width) << name;
        EXPECT_EQ(image->size().height, QXIconsStorage::iconSize().height) << name;
        EXPECT_NE(storage.toolTipForName(name), "") << name;
    }
    for (auto& group : storage.groups()) {
        EXPECT_FALSE(storage.namesForGroup(group)->empty()) << group;
        EXPECT_NE(storage.titleForGroup(group), group) << group;
    }
}

TEST_F(IconLibrary, AFailedFlushKeepsTheEditsAndSaysWhy) {
    QXIconsStorage storage;
    ASSERT_TRUE(storage.addGroup("Mine"));
    ASSERT_TRUE(storage.addImage(solidImage(16, 16), "a", "Mine"));
    // A file stands where the folder should be.
    ASSERT_TRUE(platform::Data::fromString("x").writeToFile(QXIconsStorage::customStoragePath()));
    platform::Error error;
    EXPECT_FALSE(storage.flushCustomStorage(&error));
    EXPECT_FALSE(error.localizedDescription().empty());
    EXPECT_TRUE(storage.hasIconForName("a"));
    EXPECT_EQ(storage.customStorage().at("a").mode, QXIconsStorage::Mode::New);
    fs::remove(QXIconsStorage::customStoragePath());
    EXPECT_TRUE(storage.flushCustomStorage());
    EXPECT_TRUE(fs::exists(customFile("a.ico")));
}
