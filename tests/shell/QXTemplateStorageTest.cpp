/*
 * Checks how template packs and the user's template folder become the categories and items of the
 * shared template storage. A pack goes through QXTemplatePack to be installed or refused, then the
 * storage lists its templates behind an "All" category that gathers the rest. The tests put packs,
 * folders and preferences in place before first asking for the shared storage, and call reset() to
 * see a later removal of a pack. User templates differ: they are rescanned on request within the
 * same storage.
 */
#include "shell/ShellTestSupport.h"

#include "model/QXTemplatePack.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/QXPreferences.h"
#include "shell/QXTemplateFolder.h"
#include "shell/QXTemplateItem.h"

#include <fstream>

using shelltest::TemporaryHome;

namespace {

std::vector<std::string> titles(const std::vector<std::shared_ptr<QXTemplateFolder>>& categories) {
    std::vector<std::string> result;
    for (const auto& category : categories)
        result.push_back(category->title());
    return result;
}

std::vector<std::string> titles(const std::vector<std::shared_ptr<QXTemplateItem>>& items) {
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item->title());
    return result;
}

// Gives the position of the first category with this title, or size_t(-1) if there is none. It
// asks for the shared storage, so files the storage should find must be on disk before the first
// call.
size_t indexOf(const std::string& title) {
    auto categories = QXTemplateStorage::sharedStorage().categories();
    for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i]->title() == title)
            return i;
    return size_t(-1);
}

// Marks the first entry of a zip file as a symbolic link made on Unix.
void markFirstEntryAsLink(const std::string& path) {
    // The file is patched in memory and written back whole. A failed ASSERT leaves only this
    // function, which has to return void for that, and the calling test carries on.
    std::string bytes = shelltest::fileContents(path);
    // This signature opens a central directory record, the part of a zip that holds an entry's
    // attributes. Offset 5 in it is the system that made the entry and offset 38 the start of its
    // four bytes of external attributes.
    auto at = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5] = 3; // made on Unix
    // Unix file modes occupy the upper half of the external attributes. Octal 120777, a link with
    // full permissions, is 0xA1FF, so the shifted value is 0xA1FF0000 and the loop stores it low
    // byte first as 00 00 FF A1. The unsigned suffix keeps the shift from overflowing an int.
    const uint32_t mode = 0120777u << 16;
    for (int i = 0; i < 4; ++i)
        bytes[at + 38 + size_t(i)] = char((mode >> (8 * i)) & 0xff);
    std::ofstream(path, std::ios::binary) << bytes;
}

// A valid list with one template in one category, "Tools". Packs that carry it can be refused only
// for what else is in them.
std::string goodPlist() {
    return shelltest::templatesPlist({{"one", {"One", "One.zvd"}}}, {{"c", {"Tools", {"one"}}}});
}

} // namespace

using TemplateStorageTest = TemporaryHome;

TEST_F(TemplateStorageTest, BundledPacksComeAfterAllWithBasicFirst) {
    auto& storage = QXTemplateStorage::sharedStorage();
    EXPECT_TRUE(storage.packProblems().empty());
    auto categories = storage.categories();
    ASSERT_EQ(titles(categories), (std::vector<std::string>{"All", "Basic", "Projects"}));
    EXPECT_TRUE(categories[0]->marker());
    EXPECT_EQ(categories[0]->numberOfFolders(), 2u);
    EXPECT_EQ(titles(categories[1]->items()), (std::vector<std::string>{"Blank Map", "Welcome"}));

    // "All" stands for every category, each a range of its own.
    std::vector<std::pair<size_t, size_t>> ranges;
    std::set<size_t> used;
    // Each range is a start and a length in the returned items: {0, 2} covers the two "Basic"
    // templates and {2, 1} the one in "Projects". The set receives the indexes of the categories
    // that "All" was expanded to, without 0 itself.
    auto items = storage.itemsForCategoryIndexes({0}, &ranges, &used);
    EXPECT_EQ(titles(items), (std::vector<std::string>{"Blank Map", "Welcome", "Project Plan"}));
    EXPECT_EQ(ranges, (std::vector<std::pair<size_t, size_t>>{{0, 2}, {2, 1}}));
    EXPECT_EQ(used, (std::set<size_t>{1, 2}));

    // The templates were unpacked where they can be opened, each with its package's preview.
    ASSERT_TRUE(storage.defaultTemplateItem());
    EXPECT_EQ(storage.defaultTemplateItem()->title(), "Blank Map");
    EXPECT_TRUE(std::filesystem::is_regular_file(storage.defaultTemplateItem()->filePath()));
    EXPECT_TRUE(storage.defaultTemplateItem()->previewImage().has_value());
    // The lookup by path returns the very same item object, since shared pointers compare by
    // address.
    EXPECT_EQ(storage.itemAtPath(items[2]->filePath()), items[2]);
}

TEST_F(TemplateStorageTest, InstalledPacksAreListedGroupedAndRemoved) {
    // Two entries are deliberately incomplete: "gone" is listed but its file is not in the
    // archive, and "unknown" is named by a category without being listed at all. Neither stops the
    // pack from being installed.
    const std::string pack = shelltest::writeZip(
        path("Office.pack"),
        {{"templates.plist", shelltest::templatesPlist(
                                 {{"memo", {"Memo", "files/Memo.zvd"}},
                                  {"plan", {"Plan", "files/Plan.zvd"}},
                                  {"gone", {"Gone", "files/Missing.zvd"}}},
                                 {{"z", {"Zeta", {"memo", "plan", "unknown"}}}, {"a", {"alpha", {"plan", "gone"}}}})},
         {"files/Memo.zvd", shelltest::fileContents("examples/welcome.zvd")},
         {"files/Plan.zvd", shelltest::fileContents("examples/project.zvd")}});
    platform::Error error;
    const std::string installed = QXTemplatePack::installPack(pack, &error);
    ASSERT_FALSE(installed.empty()) << error.localizedDescription();
    EXPECT_EQ(QXTemplatePack::installedPackPaths(), std::vector<std::string>{installed});

    auto& storage = QXTemplateStorage::sharedStorage();
    // Categories sorted by id without regard to case; missing ids and files are left out.
    EXPECT_EQ(titles(storage.categories()), (std::vector<std::string>{"All", "Basic", "Projects", "alpha", "Zeta"}));
    EXPECT_EQ(titles(storage.categoriesAtIndex(indexOf("Zeta"))->items()), (std::vector<std::string>{"Memo", "Plan"}));
    EXPECT_EQ(titles(storage.categoriesAtIndex(indexOf("alpha"))->items()), (std::vector<std::string>{"Plan"}));
    // A template in two categories is shown once under "All", in the first of them.
    std::vector<std::pair<size_t, size_t>> ranges;
    auto all = storage.itemsForCategoryIndexes({0}, &ranges);
    EXPECT_EQ(titles(all), (std::vector<std::string>{"Blank Map", "Welcome", "Project Plan", "Plan", "Memo"}));
    // The pack's "Plan" sits at index 3 under "alpha", so "Zeta" adds only "Memo" and its range is
    // {4, 1}. The "Plan" category entry is a different template from "Project Plan" at index 2.
    EXPECT_EQ(ranges.back(), (std::pair<size_t, size_t>{4, 1}));

    // A pack is removed by its file name without the extension. Asking again returns false, as
    // nothing of that name is left.
    ASSERT_TRUE(QXTemplatePack::removePack("Office", &error));
    EXPECT_TRUE(QXTemplatePack::installedPackPaths().empty());
    EXPECT_FALSE(QXTemplatePack::removePack("Office", &error));
    // The storage was built while the pack was installed, so it is discarded here and the next
    // call builds one from what remains.
    QXTemplateStorage::reset();
    EXPECT_EQ(titles(QXTemplateStorage::sharedStorage().categories()),
              (std::vector<std::string>{"All", "Basic", "Projects"}));
}

TEST_F(TemplateStorageTest, BadPacksAreRefusedWithAReasonAndSkipped) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> entries;
        const char* reason;
        bool link = false;
    } cases[] = {
        {"climbing", {{"templates.plist", goodPlist()}, {"../evil.zvd", "x"}}, "climbs out"},
        {"absolute", {{"templates.plist", goodPlist()}, {"/tmp/evil.zvd", "x"}}, "absolute path"},
        {"linked", {{"One.zvd", "/etc/passwd"}, {"templates.plist", goodPlist()}}, "symbolic link", true},
        {"unlisted", {{"One.zvd", "x"}}, "no \u201ctemplates.plist\u201d"},
        {"listless", {{"templates.plist", "<plist><dict/></plist>"}}, "does not list templates"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pack = shelltest::writeZip(path(std::string(c.name) + ".pack"), c.entries);
        // The map orders "One.zvd" before "templates.plist", capitals sorting first, so it is the
        // entry meant to become the link and its content is the link's target.
        if (c.link)
            markFirstEntryAsLink(pack);
        platform::Error error;
        EXPECT_TRUE(QXTemplatePack::installPack(pack, &error).empty());
        // The message has to give both the reason and the pack's file name, so that the user can
        // tell which pack was refused.
        EXPECT_NE(error.localizedDescription().find(c.reason), std::string::npos) << error.localizedDescription();
        EXPECT_NE(error.localizedDescription().find(std::string(c.name) + ".pack"), std::string::npos);
    }
    // Not a zip at all.
    std::ofstream(path("text.pack")) << "just text";
    platform::Error error;
    EXPECT_TRUE(QXTemplatePack::installPack(path("text.pack"), &error).empty());
    EXPECT_NE(error.failureReason.find("It is not a zip archive."), std::string::npos);
    EXPECT_TRUE(QXTemplatePack::installedPackPaths().empty());

    // A bad pack that lies among the installed ones is reported and skipped; the good ones still load and
    // nothing is written outside the unpacked folder.
    const std::string folder = QXTemplatePack::installedPacksFolder();
    std::filesystem::create_directories(folder);
    // Written straight into the folder, this pack never passes through installPack, so the checks
    // must also hold when the storage loads packs.
    shelltest::writeZip(folder + "/Bad.pack", {{"templates.plist", goodPlist()}, {"../../evil.zvd", "x"}});
    shelltest::writeZip(folder + "/Good.pack", {{"templates.plist", goodPlist()}, {"One.zvd", "x"}});
    auto& storage = QXTemplateStorage::sharedStorage();
    ASSERT_EQ(storage.packProblems().size(), 1u);
    EXPECT_NE(storage.packProblems().front().localizedDescription().find("Bad.pack"), std::string::npos);
    EXPECT_NE(indexOf("Tools"), size_t(-1));
    // The walk covers the whole temporary home, so the stray file would be found at whatever level
    // of it the entry had landed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
        EXPECT_NE(entry.path().filename(), "evil.zvd") << entry.path();
}

TEST_F(TemplateStorageTest, UserTemplatesAreRescannedInPlace) {
    const auto folder = home.path() / "Documents" / "Plexmora Templates";
    std::filesystem::create_directories(folder / "nested");
    // Only the first two names should be listed: the extension is matched without regard to case,
    // "notes.txt" is of another type, and the file in "nested" shows that subfolders are not
    // searched.
    for (const char* name : {"Alpha.zvd", "Beta.ZVDX", "notes.txt", "nested/Deep.zvd"})
        std::ofstream(folder / name) << "x";
    auto& storage = QXTemplateStorage::sharedStorage();
    const size_t user = indexOf("User templates");
    ASSERT_NE(user, size_t(-1));
    // This pointer is kept across the rescan below and then shows the new titles, so the category
    // object is updated and not replaced.
    auto category = storage.categoriesAtIndex(user);
    EXPECT_TRUE(category->marker());
    EXPECT_TRUE(category->isDynamic());
    EXPECT_EQ(titles(category->items()), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(category->items().front()->isUserItem());

    int posted = 0;
    // The observer listens to this storage only and captures a local counter by reference, so it
    // must be removed before the test returns. One file removed and one added in a single rescan
    // give one notification.
    platform::NotificationCenter::defaultCenter().addObserver(this, QXTemplateStorageStateDidChangeNotificationName,
                                                              &storage,
                                                              [&](const platform::Notification&) { ++posted; });
    std::filesystem::remove(folder / "Alpha.zvd");
    std::ofstream(folder / "Gamma.zvdx") << "x";
    storage.updateDynamicItems();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(titles(category->items()), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_FALSE(storage.itemAtPath((folder / "Alpha.zvd").string()));
    // "All" follows the rescan too: the removed template is gone from it and the new one appears
    // once.
    auto all = titles(storage.itemsForCategoryIndexes({0}));
    EXPECT_EQ(std::count(all.begin(), all.end(), "Alpha"), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Gamma"), 1);
    EXPECT_TRUE(QXTemplateStorage::isSupportedType("a.QXP"));
    EXPECT_FALSE(QXTemplateStorage::isSupportedType("a.zip"));
}

TEST_F(TemplateStorageTest, MissingUserFolderGivesNoCategoryAndTheDefaultFallsBack) {
    // The preference is set before the storage is first asked for, so the missing folder is what
    // it finds. Looking for templates there must not create it.
    QXPreferences::setUserTemplatesFolder(path("nowhere"));
    auto& storage = QXTemplateStorage::sharedStorage();
    EXPECT_EQ(indexOf("User templates"), size_t(-1));
    EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
    // A default that names no template falls back to the first template after "All".
    QXPreferences::setDefaultUserTemplate(path("nowhere/x.zvd"));
    EXPECT_EQ(storage.defaultTemplateItem()->title(), "Blank Map");
    auto welcome = storage.categoriesAtIndex(1)->items()[1];
    QXPreferences::setDefaultUserTemplate(welcome->filePath());
    // The default is worked out from the preference at each call: the new choice takes effect with
    // no reset in between.
    EXPECT_EQ(storage.defaultTemplateItem(), welcome);
}
