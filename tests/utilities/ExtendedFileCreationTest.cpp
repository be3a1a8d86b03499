#include "utilities/ExtendedFileCreation.h"
#include "utilities/QXBundleLocalizedResourceExtension.h"

#include "platform/foundation/Data.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using platform::Data;
using platform::FileManager;
namespace fs = std::filesystem;

namespace {

class ExtendedFileCreationTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(Data(text).writeToFile(folder.file(name)));
    }
    std::string read(const std::string& name) { return Data::contentsOfFile(folder.file(name)).string(); }

    testsupport::TemporaryFolder folder;
    FileManager& manager = FileManager::defaultManager();
};

} // namespace

TEST_F(ExtendedFileCreationTest, CreatesEachMissingComponent) {
    EXPECT_TRUE(createPathComponentsForPath(manager, folder.file("a/b/c/")));
    bool isDirectory = false;
    EXPECT_TRUE(manager.fileExists(folder.file("a/b/c"), &isDirectory) && isDirectory);
    EXPECT_TRUE(createPathComponentsForPath(manager, folder.file("a/b/c")));
    EXPECT_TRUE(createPathComponentsForPath(manager, ""));
    write("file", "x");
    EXPECT_FALSE(createPathComponentsForPath(manager, folder.file("file/sub")));
}

TEST_F(ExtendedFileCreationTest, CopiesTreesAndMergesIntoExistingFolders) {
    ASSERT_TRUE(createPathComponentsForPath(manager, folder.file("src/sub")));
    write("src/one.txt", "1");
    write("src/sub/two.txt", "2");
    ASSERT_TRUE(createPathComponentsForPath(manager, folder.file("dst")));
    write("dst/kept.txt", "k");

    EXPECT_TRUE(recursiveCopyPathToPath(manager, folder.file("src"), folder.file("dst")));
    EXPECT_EQ(read("dst/one.txt"), "1");
    EXPECT_EQ(read("dst/sub/two.txt"), "2");
    EXPECT_EQ(read("dst/kept.txt"), "k");

    // A file that exists already is not replaced, and the failure is reported.
    EXPECT_FALSE(recursiveCopyPathToPath(manager, folder.file("src"), folder.file("dst")));
    EXPECT_FALSE(recursiveCopyPathToPath(manager, folder.file("missing"), folder.file("other")));
    EXPECT_TRUE(recursiveCopyPathToPath(manager, folder.file("src/one.txt"), folder.file("single.txt")));
    EXPECT_EQ(read("single.txt"), "1");
}

TEST_F(ExtendedFileCreationTest, SymbolicLinksAreNeverFollowed) {
    ASSERT_TRUE(createPathComponentsForPath(manager, folder.file("outside")));
    write("outside/precious.txt", "p");
    ASSERT_TRUE(createPathComponentsForPath(manager, folder.file("tree")));
    fs::create_directory_symlink(folder.file("outside"), folder.file("tree/link"));
    // A link back to its own folder would make a copy that follows links run forever.
    fs::create_directory_symlink(folder.file("tree"), folder.file("tree/loop"));

    EXPECT_TRUE(recursiveCopyPathToPath(manager, folder.file("tree"), folder.file("copy")));
    EXPECT_TRUE(fs::is_symlink(folder.file("copy/link")));
    EXPECT_TRUE(fs::is_symlink(folder.file("copy/loop")));

    EXPECT_TRUE(recursiveRemoveFileAtPath(manager, folder.file("tree")));
    EXPECT_TRUE(recursiveRemoveFileAtPath(manager, folder.file("copy")));
    EXPECT_FALSE(fs::exists(folder.file("tree")));
    EXPECT_EQ(read("outside/precious.txt"), "p");
    EXPECT_TRUE(recursiveRemoveFileAtPath(manager, folder.file("never-was")));
}

TEST(QXBundleLocalizedResourceExtension, FirstPreferredLocalizationThatHasTheResource) {
    testsupport::TemporaryFolder resources;
    ASSERT_TRUE(createPathComponentsForPath(FileManager::defaultManager(), resources.file("localized/de/Export")));
    ASSERT_TRUE(createPathComponentsForPath(FileManager::defaultManager(), resources.file("localized/en")));
    ASSERT_TRUE(Data(std::string_view("de")).writeToFile(resources.file("localized/de/Export/Office.plist")));
    ASSERT_TRUE(Data(std::string_view("en")).writeToFile(resources.file("localized/en/Office.plist")));
    ASSERT_TRUE(Data(std::string_view("unlocalized")).writeToFile(resources.file("Only.plist")));

    platform::Bundle& bundle = platform::Bundle::main();
    std::string original = bundle.resourcePath();
    bundle.setResourcePath(resources.path().string());
    {
        testsupport::ScopedEnvironment language("LANGUAGE", "de_AT:fr");
        EXPECT_EQ(preferredLocalizations(), (std::vector<std::string>{"de", "fr", "en"}));
        EXPECT_EQ(localizedPathForResourceOfTypeInDirectory(bundle, "Office", "plist", "Export"),
                  resources.file("localized/de/Export/Office.plist"));
        EXPECT_EQ(localizedPathForResourceOfTypeInDirectory(bundle, "Office", "plist"),
                  resources.file("localized/en/Office.plist"));
        EXPECT_EQ(localizedPathForResourceOfTypeInDirectory(bundle, "Only", "plist"), "");
    }
    bundle.setResourcePath(original);
}
