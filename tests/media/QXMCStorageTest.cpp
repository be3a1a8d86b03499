/*
 * Exercises the media catalog through its shared storage: loading and overriding packages,
 * ordering children, links, smart folders, search, saving, reset, path mapping and the glue used
 * by the model. The fixture supplies separate directories for the application's, the shared and
 * the user's data, and the tests write property lists there, query the storage and read back what
 * flushStorage() saved. Once the catalog has been read, changed files count only after unload(),
 * which makes the next query load everything anew. Item pointers taken before an unload belong to
 * the old catalog, so the tests look items up again by id. The cache test at the end needs no
 * catalog.
 */
#include "media/MediaTestSupport.h"

#include "media/QXMCCache.h"
#include "media/QXMCFolder.h"
#include "media/QXMCImage.h"
#include "media/QXMCLink.h"
#include "media/QXMCMedia.h"
#include "media/QXMCSmartFolder.h"
#include "media/QXMCSystemFolder.h"
#include "model/QXMediaLibraryGlue.h"
#include "platform/foundation/NotificationCenter.h"

#include <fstream>
#include <set>

using namespace mediatest;

namespace {

std::vector<std::string> names(const QXMCStorage::ItemList& items) {
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item->name());
    return result;
}

// Adds a count of smart folder notifications to the catalog fixture, so tests can tell a real
// change from a call that had no effect.
struct StorageTest : CatalogFixture {
    QXMCStorage& storage = QXMCStorage::sharedInstance();
    int smartChanges = 0;
    platform::NotificationCenter::Token token{};
    void SetUp() override {
        CatalogFixture::SetUp();
        token = platform::NotificationCenter::defaultCenter().addObserver(
            this, QXMCSmartFoldersDidChangeNotification, nullptr, [this](const auto&) { ++smartChanges; });
    }
    // The observer's lambda holds a pointer to this fixture, so it is removed before the fixture
    // goes away.
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserverWithToken(token);
        CatalogFixture::TearDown();
    }
    // Looked up on each call rather than kept, so it also gives the current folder after an unload
    // or reset.
    std::shared_ptr<QXMCFolder> userArea() {
        return std::dynamic_pointer_cast<QXMCFolder>(storage.itemForId("AREA-USER"));
    }
    // The group is marked as a user item, which is what lets it be saved by a flush and removed
    // again; packaged items stay when removal is asked for.
    std::shared_ptr<QXMCFolder> addUserCategory(const std::string& name) {
        auto group = storage.addGroup();
        group->setUserItem(true);
        group->setName(name);
        userArea()->addSubitem(group);
        return group;
    }
};

} // namespace

TEST_F(StorageTest, LoadsRootsPackagesAndOverridesInOrder) {
    // A shared package replaces an entry of the application's package; a user package replaces both; the user's
    // own items win over every package and are user items.
    writePlist(shared / "plexmora" / "mmc" / "More.qxmc" / "content.plist",
               Dictionary{{"DOG", entry("Image", "ANIMALS", {{"Name", "Shared Dog"}, {"FileName", "dog.png"}})},
                          {"CAT", entry("Image", "ANIMALS", {{"Name", "Shared Cat"}})}});
    writePicture(shared / "plexmora" / "mmc" / "More.qxmc" / "dog.png", 10, 10);
    writePlist(user / "Mine.qxmc" / "content.plist",
               Dictionary{{"CAT", entry("Image", "ANIMALS", {{"Name", "User Cat"}})}});
    // The name contains .qxmc but does not end with it, so this folder does not count as a
    // package.
    fs::create_directories(user / "Ignored.qxmc.txt");
    writePicture(folder.path() / "pic.png", 4, 4);
    writePlist(user / "content.plist",
               Dictionary{{"BIRD", entry("Image", "ANIMALS",
                                         {{"Name", "My Bird"}, {"FileName", (folder.path() / "pic.png").string()}})},
                          {"ODD", entry("Gadget", "ANIMALS", {{"Name", "Unknown type"}})}});

    // The first query, made after the lists above are in place, so that loading finds them all.
    EXPECT_EQ(names(storage.rootItems()),
              (std::vector<std::string>{"Clipart", "My Items", "Recent", "Favorites", "Search"}));
    EXPECT_EQ(storage.itemForId("DOG")->name(), "Shared Dog");
    // A relative FileName is resolved against the package that supplied the winning entry, here
    // the shared one.
    EXPECT_EQ(*storage.itemForId("DOG")->filePath(), (shared / "plexmora" / "mmc" / "More.qxmc" / "dog.png").string());
    EXPECT_EQ(storage.itemForId("CAT")->name(), "User Cat");
    // Coming from a package in the user's folder does not make an item the user's own; only
    // entries of the user's content.plist, like BIRD, are.
    EXPECT_FALSE(storage.itemForId("CAT")->isUserItem());
    EXPECT_EQ(storage.itemForId("BIRD")->name(), "My Bird");
    EXPECT_TRUE(storage.itemForId("BIRD")->isUserItem());
    // An entry whose type is unknown is left out, and asking for it gives null just as an id that
    // was never there.
    EXPECT_EQ(storage.itemForId("ODD"), nullptr);
    EXPECT_EQ(storage.itemForId("nothing"), nullptr);
    for (const auto& root : storage.rootItems())
        EXPECT_TRUE(root->isReadOnly());
    EXPECT_FALSE(storage.itemForId("ANIMALS")->isReadOnly());
}

TEST_F(StorageTest, UserRootListReplacesTheBundlesAndLocalizedAttributesApply) {
    EXPECT_EQ(storage.itemForId("BIRD")->name(), "Robin");
    fs::create_directories(user / "qxmcroot.plist"); // a folder of that name is ignored
    storage.unload();
    EXPECT_EQ(storage.rootItems().size(), 5u);
    // The folder has to go before a file can be written under the same name.
    fs::remove(user / "qxmcroot.plist");
    writePlist(user / "qxmcroot.plist",
               Dictionary{{"Root Items", Dictionary{{"ONLY", entry("Section", nullptr, {{"Name", "Only"}})}}}});
    storage.unload();
    EXPECT_EQ(names(storage.rootItems()), std::vector<std::string>{"Only"});
    // The new root list holds no smart folders, so there is none to return.
    EXPECT_EQ(storage.recentFolder(), nullptr);
    storage.addToRecent(storage.itemForId("CAT")); // without smart folders nothing happens
}

TEST_F(StorageTest, FileNamesStayInsideTheirPackage) {
    EXPECT_TRUE(storage.itemForId("CAT")->filePath().has_value());
    EXPECT_FALSE(storage.itemForId("ESCAPE")->filePath().has_value());
    EXPECT_FALSE(std::dynamic_pointer_cast<QXMCImage>(storage.itemForId("ESCAPE"))->image().has_value());
    // A link inside the package that points out of it is refused as well.
    fs::create_symlink(resources / "secret.png", resources / "mmc" / "Animals.qxmc" / "Animals" / "out.png");
    // The path as written stays inside the package; only resolving the link shows that it ends in
    // the resources folder above. A check of the text alone would let it through.
    storage.itemForId("CAT")->setFilePath("Animals/out.png");
    EXPECT_FALSE(storage.itemForId("CAT")->filePath().has_value());
}

TEST_F(StorageTest, ChildrenSortByOrderThenNameAndInsertRenumbers) {
    auto category = addUserCategory("Pets");
    std::vector<std::shared_ptr<QXMCItem>> links;
    for (const char* id : {"CAT", "DOG", "BIRD"}) {
        auto link = storage.addLinkToItem(storage.itemForId(id));
        category->addSubitem(link);
        links.push_back(link);
    }
    // Appending gives the count of the others and renumbers nothing.
    EXPECT_EQ(links[0]->order(), 0);
    EXPECT_EQ(links[2]->order(), 2);
    auto extra = storage.addLinkToItem(storage.itemForId("SOUND"));
    category->insertSubitemAtIndex(extra, 0);
    EXPECT_EQ(names(category->subitems()), (std::vector<std::string>{"Meow", "Wildcat", "Dog", "Robin"}));
    // Inserting at 0 moves the rest up by one: the sound link takes 0, then CAT 1, DOG 2 and BIRD
    // 3.
    EXPECT_EQ(extra->order(), 0);
    EXPECT_EQ(links[0]->order(), 1);
    EXPECT_EQ(links[2]->order(), 3);
    // A second link to the same item is refused.
    auto again = storage.addLinkToItem(storage.itemForId("CAT"));
    category->addSubitem(again);
    // Refusal is silent: the second link exists, but its parent is not the category.
    EXPECT_NE(again->parentId(), category->uniqueId());
    // Equal orders sort by name; no order sorts last.
    auto animals = std::dynamic_pointer_cast<QXMCFolder>(storage.itemForId("ANIMALS"));
    // The orders given above belong to the links alone. Had they reached the packaged items, CAT
    // would come first here instead of the list being alphabetical.
    EXPECT_EQ(names(animals->subitems()), (std::vector<std::string>{"Dog", "Escape", "Meow", "Robin", "Wildcat"}));
    EXPECT_TRUE(storage.itemForId("CAT")->descendantOf(*storage.itemForId("AREA-CLIP")));
    EXPECT_FALSE(storage.itemForId("AREA-CLIP")->descendantOf(*storage.itemForId("CAT")));
}

TEST_F(StorageTest, LinksReadTheirTargetButKeepTheirOrder) {
    auto link = std::dynamic_pointer_cast<QXMCLink>(storage.addLinkToItem(storage.itemForId("CAT")));
    // Order is the one value here that stays on the link, so an item can have a different place in
    // each folder that links to it. Setting the name, by contrast, changes the target.
    link->setOrder(7);
    EXPECT_EQ(link->name(), "Wildcat");
    EXPECT_TRUE(link->isImage());
    EXPECT_EQ(link->filePath(), storage.itemForId("CAT")->filePath());
    EXPECT_EQ(link->order(), 7);
    EXPECT_EQ(storage.itemForId("CAT")->order(), QXMCItem::NoOrder);
    EXPECT_FALSE(link->isExternalItem());
    link->setName("Big Cat");
    EXPECT_EQ(storage.itemForId("CAT")->name(), "Big Cat");
    // A link to a link targets the original.
    auto second = std::dynamic_pointer_cast<QXMCLink>(storage.addLinkToItem(link));
    EXPECT_EQ(second->representedItem(), storage.itemForId("CAT"));
    // A link without target answers as an empty item, and goes at the next load.
    auto orphan = std::make_shared<QXMCLink>("ORPHAN", Dictionary{{"Target", "GONE"}}, "AREA-USER", nullptr);
    orphan->setUserItem(true);
    storage.addItem(orphan);
    EXPECT_EQ(orphan->name(), "");
    EXPECT_FALSE(orphan->isImage());
    EXPECT_FALSE(orphan->filePath());
    EXPECT_TRUE(orphan->isExternalItem());
}

TEST_F(StorageTest, FolderIconsComeFromTheNearestAncestor) {
    auto clip = storage.itemForId("AREA-CLIP");
    auto animals = storage.itemForId("ANIMALS");
    ASSERT_TRUE(clip->icon());
    auto rootIcon = storage.iconForIconKey("mmcatalog_clipart");
    ASSERT_TRUE(rootIcon);
    EXPECT_EQ(clip->icon()->size(), rootIcon->size());
    clip->setAttributeValue("Icon", "mmcatalog_sysfolder");
    // ANIMALS shows the icon just set on the area above it, so the ancestor's current attribute
    // counts. Comparing representations proves it is the same picture, not one of equal size.
    EXPECT_EQ(animals->icon()->representations().front(),
              storage.iconForIconKey("mmcatalog_sysfolder")->representations().front());
    EXPECT_FALSE(storage.iconForIconKey("no such image"));
    // Inheriting stops at folders: CAT lies below the same area but has no icon.
    EXPECT_FALSE(storage.itemForId("CAT")->icon());
}

TEST_F(StorageTest, SmartFoldersAreSavedCrosswiseAndReloaded) {
    auto cat = storage.itemForId("CAT"), dog = storage.itemForId("DOG");
    storage.addToRecent(cat);
    storage.addToRecent(dog);
    // Adding an item already in the list neither notifies nor moves it, so the count stays at 2
    // and the order stays CAT, DOG.
    storage.addToRecent(cat);
    EXPECT_EQ(smartChanges, 2);
    auto link = storage.addLinkToItem(dog);
    storage.addToFavorites(link);
    // The link was stored as its target, which makes this a duplicate: only one of the two calls
    // notifies, taking the count from 2 to 3.
    storage.addToFavorites(dog);
    EXPECT_EQ(smartChanges, 3);
    EXPECT_EQ(storage.favoritesFolder()->subitems().front(), dog);
    EXPECT_TRUE(storage.inFavorites(*dog));
    storage.flushStorage();
    // The two lists are written under each other's names: the recent items CAT and DOG go to
    // favorites.plist, and the favorite DOG goes to recent.plist. Saving and loading must keep the
    // same swap, or the folders would change places after a restart.
    EXPECT_EQ(readPlist(user / "favorites.plist"), platform::PropertyValue(Array{"CAT", "DOG"}));
    EXPECT_EQ(readPlist(user / "recent.plist"), platform::PropertyValue(Array{"DOG"}));
    storage.unload();
    EXPECT_EQ(names(storage.recentFolder()->subitems()), (std::vector<std::string>{"Wildcat", "Dog"}));
    EXPECT_EQ(names(storage.favoritesFolder()->subitems()), std::vector<std::string>{"Dog"});
    storage.removeFromRecent(storage.itemForId("CAT"));
    storage.removeFromRecent(storage.itemForId("DOG"));
    storage.flushStorage();
    // Emptying the recent folder removes favorites.plist, since that is where its list is kept; an
    // empty list leaves no file.
    EXPECT_FALSE(fs::exists(user / "favorites.plist"));
}

TEST_F(StorageTest, StepSearchFindsOneMatchPerCall) {
    auto context = storage.searchContextWithKeyword("CAT");
    ASSERT_TRUE(context);
    // A set, as the order of the matches does not matter here.
    std::set<std::string> found;
    // The context remembers how far the search has come; null marks the end.
    while (auto item = storage.searchNextForContext(*context))
        found.insert(item->uniqueId());
    // DOG is found although its name does not contain the keyword, so more than the name is
    // searched.
    EXPECT_EQ(found, (std::set<std::string>{"CAT", "DOG"}));
    EXPECT_EQ(storage.searchContextWithKeyword(""), nullptr);
    // Only the listed items are looked at. Dog also contains an "o" and lies in ANIMALS, yet it is
    // not returned, because the search does not go down into the folder.
    auto limited = storage.searchContextWithKeyword(
        "o", QXMCStorage::ItemList{storage.itemForId("ANIMALS"), storage.itemForId("BIRD")});
    EXPECT_EQ(storage.searchNextForContext(*limited), storage.itemForId("BIRD")); // folders are never returned
    EXPECT_EQ(storage.searchNextForContext(*limited), nullptr);
    storage.addToSearchFolder(storage.addLinkToItem(storage.itemForId("DOG")));
    EXPECT_EQ(storage.searchFolder()->subitems().front(), storage.itemForId("DOG"));
    const int before = smartChanges;
    storage.cleanSearchFolder();
    storage.cleanSearchFolder();
    // The second call finds the folder already empty and still notifies, unlike the lists above,
    // where a repeated add is silent.
    EXPECT_EQ(smartChanges, before + 2);
}

TEST_F(StorageTest, FlushWritesTheUsersPartAndReloadKeepsIt) {
    auto category = addUserCategory("Pets");
    writePicture(folder.path() / "own.png", 5, 5);
    auto file = storage.addLinkToFile((folder.path() / "own.png").string());
    category->addSubitem(file);
    storage.itemForId("BIRD")->setName("Sparrow"); // a packaged item: saved as an override
    storage.flushStorage();
    auto content = readPlist(user / "content.plist").dictionaryValue();
    // Just the category and the file: the renamed BIRD is no user item, so its new name goes to
    // attributes.plist instead.
    EXPECT_EQ(content.size(), 2u);
    EXPECT_EQ(content.at(category->uniqueId())["Type"].stringValue(), "Section");
    EXPECT_EQ(content.at(file->uniqueId())["Parent"].stringValue(), category->uniqueId());
    EXPECT_EQ(readPlist(user / "attributes.plist")["BIRD"]["Name"].stringValue(), "Sparrow");
    storage.unload();
    // The saved override is laid over the packaged entry at load, so the package itself stays
    // unchanged.
    EXPECT_EQ(storage.itemForId("BIRD")->name(), "Sparrow");
    ASSERT_TRUE(storage.itemForId(file->uniqueId()));
    EXPECT_TRUE(storage.itemForId(file->uniqueId())->isImage());
    // A user file that has gone is dropped at load.
    fs::remove(folder.path() / "own.png");
    storage.unload();
    // The old pointer now serves only for its id. The category that held the file stays, even
    // though it is empty.
    EXPECT_EQ(storage.itemForId(file->uniqueId()), nullptr);
    EXPECT_TRUE(storage.itemForId(category->uniqueId()));
}

TEST_F(StorageTest, RemovingTakesUserItemsTheirChildrenAndLinks) {
    auto category = addUserCategory("Pets");
    writePicture(folder.path() / "own.png", 5, 5);
    auto file = storage.addLinkToFile((folder.path() / "own.png").string());
    category->addSubitem(file);
    auto link = storage.addLinkToItem(file);
    // The link sits outside the category, so it is not removed as one of its children but because
    // its target goes.
    userArea()->addSubitem(link);
    storage.addToRecent(file);
    storage.removeItem(storage.itemForId("CAT")); // packaged: stays
    EXPECT_TRUE(storage.itemForId("CAT"));
    // One call has to clear four places: the category, the file in it, the link in the user's area
    // and the entry in the recent folder.
    storage.removeItem(category);
    EXPECT_EQ(storage.itemForId(file->uniqueId()), nullptr);
    EXPECT_EQ(storage.itemForId(link->uniqueId()), nullptr);
    EXPECT_TRUE(storage.recentFolder()->subitems().empty());
    EXPECT_TRUE(userArea()->subitems().empty());
}

TEST_F(StorageTest, ResetDropsTheUsersChanges) {
    addUserCategory("Pets");
    storage.itemForId("BIRD")->setName("Sparrow");
    storage.addToRecent(storage.itemForId("CAT"));
    int changes = 0;
    // Observed only from here on, so the edits above are not counted. The lambda refers to a local
    // variable, so the observer must be removed before the test returns.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(this, QXMCStorageDidChangeNotification,
                                                                           nullptr, [&](const auto&) { ++changes; });
    storage.resetStorage();
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(token);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(storage.itemForId("BIRD")->name(), "Robin");
    EXPECT_TRUE(userArea()->subitems().empty());
    EXPECT_TRUE(storage.recentFolder()->subitems().empty());
    // The edits were not flushed before the reset, so this also shows that resetting does not
    // write them out.
    for (const char* file : {"content.plist", "attributes.plist", "favorites.plist", "recent.plist"})
        EXPECT_FALSE(fs::exists(user / file)) << file;
}

TEST_F(StorageTest, FileItemsAndExtensionLists) {
    writePicture(folder.path() / "a.png", 2, 2);
    writePicture(folder.path() / "b.PNG", 2, 2);
    std::ofstream(folder.path() / "c.wav") << "RIFF";
    std::ofstream(folder.path() / "d.xyz") << "x";
    EXPECT_TRUE(storage.addLinkToFile((folder.path() / "a.png").string())->isImage());
    auto upper = std::dynamic_pointer_cast<QXMCMedia>(storage.addLinkToFile((folder.path() / "b.PNG").string()));
    ASSERT_TRUE(upper);
    // The extension is compared with its case: a.png becomes an image, while b.PNG is an ordinary
    // media file of no special type.
    EXPECT_EQ(upper->mediaFileType(), "OTHER");
    EXPECT_EQ(std::dynamic_pointer_cast<QXMCMedia>(storage.addLinkToFile((folder.path() / "c.wav").string()))
                  ->mediaFileType(),
              "SOUND");
    // Only an existing regular file can be linked; a missing file, a folder and an empty path all
    // give null.
    EXPECT_EQ(storage.addLinkToFile((folder.path() / "missing.png").string()), nullptr);
    EXPECT_EQ(storage.addLinkToFile(folder.path().string()), nullptr);
    EXPECT_EQ(storage.addLinkToFile(""), nullptr);

    // Commas and spaces both separate, letters become lower case and a repeated type is dropped,
    // so *.PNG and *.png give a single "png" at the first position.
    EXPECT_EQ(QXMCStorage::fileTypesForExtensions("*.PNG *.jpg, *.gif *.png"),
              (std::vector<std::string>{"png", "jpg", "gif"}));
    // Every pattern is followed by a space, the last one included.
    EXPECT_EQ(QXMCStorage::extensionsForFileTypes({"png", "gif"}), "*.png *.gif ");
    // A part counts only if it has "*." followed by an extension; each of the three lacks
    // something.
    EXPECT_TRUE(QXMCStorage::fileTypesForExtensions("png *. nothing").empty());
    const std::pair<const char*, int> references[] = {{"VIDEO", 7}, {"FLASH", 9}, {"SOUND", 8},
                                                      {"IMAGE", 6}, {"TEXT", 5},  {"OTHER", -1}};
    for (auto [type, reference] : references)
        EXPECT_EQ(QXMCStorage::referenceTypeForMediaType(type), reference) << type;
    EXPECT_EQ(QXMCStorage::itemTypeForItem(*storage.itemForId("SMART-FAV")), "SmartSection");
    EXPECT_EQ(QXMCStorage::itemTypeForItem(*storage.addLinkToFolder("/tmp")), "SystemFolder");
}

TEST_F(StorageTest, ClipArtPathsMapToCatalogPictures) {
    struct Case {
        const char* path;
        const char* separator;
        const char* expected; // item id or null
    };
    // Neighbouring rows differ in one trait. "01.Clipart" matches and "Clipart" does not, so a
    // folder needs its number; "mmc\cat.png" matches and "cat.png" does not, so the leading part
    // is needed. A second dot in the file name or another extension finds nothing, while case
    // makes no difference.
    const Case cases[] = {
        {"mmc\\01.Clipart\\05.Animals\\cat.png", nullptr, "CAT"},
        {"$MMCDIR/01.Clipart/05.ANIMALS/CAT.PNG", "/", "CAT"},
        {"mmc\\cat.png", nullptr, "CAT"},
        {"mmc\\Clipart\\cat.png", nullptr, nullptr},
        {"mmc\\01.Clipart\\cat.png", nullptr, "CAT"},
        {"mmc\\01.Clipart\\02.Clipart\\cat.png", nullptr, nullptr},
        {"mmc\\05.Animals\\cat.jpg", nullptr, nullptr},
        {"cat.png", nullptr, nullptr},
        {"mmc\\05.Animals\\my.cat.png", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Left empty for a null separator, in which case the backslash is expected to work as the
        // default.
        std::optional<std::string> separator;
        if (c.separator)
            separator = c.separator;
        // Both functions must settle on the same item: one returns its id behind "mmc:", the other
        // its file path.
        auto mmc = storage.mmcPathFromWindowsPath(c.path, separator);
        auto file = storage.systemPathFromWindowsPath(c.path, separator);
        if (c.expected) {
            EXPECT_EQ(mmc.value_or(""), std::string("mmc:") + c.expected) << c.path;
            EXPECT_EQ(file, storage.itemForId(c.expected)->filePath()) << c.path;
        } else {
            EXPECT_FALSE(mmc) << c.path;
        }
    }
}

TEST_F(StorageTest, TheGlueResolvesItemsForTheModel) {
    QXMCStorage::installGlue();
    auto item = QXMediaLibraryGlue::installed().itemForId("CAT");
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isImage);
    EXPECT_FALSE(item->isExternal);
    EXPECT_EQ(item->filePath, *storage.itemForId("CAT")->filePath());
    // The model passes only an id; the glue finds the item and adds it to the storage's own recent
    // folder.
    QXMediaLibraryGlue::installed().addToRecent("CAT");
    EXPECT_EQ(storage.recentFolder()->subitems().size(), 1u);
    // Clears the global glue, so later tests do not reach this storage through it. Afterwards a
    // lookup gives nothing instead of failing.
    QXMediaLibraryGlue::install(nullptr);
    EXPECT_FALSE(QXMediaLibraryGlue::installed().itemForId("CAT"));
}

TEST(QXMCCacheTest, HoldsLimitPlusOneAndEvictsTheOldestStore) {
    QXMCCache cache("/nowhere", 3);
    // One blank picture serves for every key, since only the keys and their age matter here.
    platform::Image picture = platform::Image::withSize(platform::Size(2, 2), false, [](const auto&) {});
    for (const char* key : {"a", "b", "c", "d"})
        cache.saveInCacheObject(picture, key);
    // Four entries stay with a limit of 3: eviction starts when the count would pass the limit
    // plus one.
    EXPECT_EQ(cache.count(), 4u);
    cache.cachedObjectForKey("a"); // reading refreshes nothing
    cache.saveInCacheObject(picture, "e");
    EXPECT_EQ(cache.count(), 4u);
    // The read above did not save "a": age runs from the last store, so "e" pushes it out and
    // leaves b, c, d, e.
    EXPECT_FALSE(cache.containsKey("a"));
    cache.saveInCacheObject(picture, "b"); // stored again: now the newest
    // Storing "b" again made the order c, d, e, b, so "f" evicts "c" and "b" survives.
    cache.saveInCacheObject(picture, "f");
    EXPECT_FALSE(cache.containsKey("c"));
    EXPECT_TRUE(cache.containsKey("b"));
    // An empty key is ignored: nothing is stored and nothing is evicted.
    cache.saveInCacheObject(picture, "");
    EXPECT_EQ(cache.count(), 4u);
    cache.close();
    EXPECT_EQ(cache.count(), 0u);
    // Without an explicit limit the number of processors decides, and a single processor gets the
    // larger one.
    EXPECT_EQ(QXMCCache("/x").limit(), QXMCCache::countProcessors() <= 1 ? 3000u : 1000u);
}
