#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDirectories.h"

#include "platform/foundation/Data.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

class FileManagerTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(Data(text).writeToFile(folder.file(name)));
    }

    testsupport::TemporaryFolder folder;
    FileManager& manager = FileManager::defaultManager();
};

using testsupport::ScopedEnvironment;

} // namespace

TEST_F(FileManagerTest, CreatesFoldersAndReportsWhatExists) {
    std::string deep = folder.file("a/b/c");
    Error error;
    EXPECT_FALSE(manager.createDirectory(deep, false, &error));
    EXPECT_EQ(error.code, ENOENT);
    ASSERT_TRUE(manager.createDirectory(deep));
    EXPECT_TRUE(manager.createDirectory(deep)); // exists already
    bool isDirectory = false;
    EXPECT_TRUE(manager.fileExists(deep, &isDirectory));
    EXPECT_TRUE(isDirectory);

    write("file", "12345");
    EXPECT_TRUE(manager.fileExists(folder.file("file"), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_FALSE(manager.createDirectory(folder.file("file"), true, &error));
    EXPECT_FALSE(manager.fileExists(folder.file("nothing")));

    auto attributes = manager.attributesOfItem(folder.file("file"));
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->size, 5u);
    EXPECT_EQ(attributes->type, FileAttributes::Type::Regular);
    EXPECT_LT(std::abs(attributes->modificationDate.timeIntervalSinceDate(Date::now())), 60);
    EXPECT_FALSE(manager.attributesOfItem(folder.file("nothing"), &error));
    EXPECT_EQ(error.code, ENOENT);

    EXPECT_EQ(manager.contentsOfDirectory(folder.path().string()), (std::vector<std::string>{"a", "file"}));
    EXPECT_FALSE(manager.contentsOfDirectory(folder.file("file"), &error));
}

TEST_F(FileManagerTest, CopiesAndMovesWithoutOverwriting) {
    ASSERT_TRUE(manager.createDirectory(folder.file("tree/sub")));
    write("tree/sub/x.txt", "x");
    fs::create_symlink("sub/x.txt", folder.file("tree/link"));

    ASSERT_TRUE(manager.copyItem(folder.file("tree"), folder.file("copy")));
    EXPECT_EQ(Data::contentsOfFile(folder.file("copy/sub/x.txt")).string(), "x");
    EXPECT_TRUE(fs::is_symlink(folder.file("copy/link")));

    Error error;
    EXPECT_FALSE(manager.copyItem(folder.file("tree"), folder.file("copy"), &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_FALSE(manager.copyItem(folder.file("none"), folder.file("other"), &error));
    EXPECT_EQ(error.code, ENOENT);

    ASSERT_TRUE(manager.moveItem(folder.file("copy"), folder.file("moved")));
    EXPECT_FALSE(manager.fileExists(folder.file("copy")));
    EXPECT_TRUE(manager.fileExists(folder.file("moved/sub/x.txt")));
    EXPECT_FALSE(manager.moveItem(folder.file("moved"), folder.file("tree"), &error));
    EXPECT_EQ(error.code, EEXIST);
}

TEST_F(FileManagerTest, RemovingNeverFollowsSymbolicLinks) {
    ASSERT_TRUE(manager.createDirectory(folder.file("outside")));
    write("outside/keep.txt", "keep");
    ASSERT_TRUE(manager.createDirectory(folder.file("doomed/inner")));
    fs::create_directory_symlink(folder.file("outside"), folder.file("doomed/inner/link"));
    fs::create_directory_symlink(folder.file("outside"), folder.file("toplink"));

    ASSERT_TRUE(manager.removeItem(folder.file("toplink")));
    ASSERT_TRUE(manager.removeItem(folder.file("doomed")));
    EXPECT_FALSE(manager.fileExists(folder.file("doomed")));
    EXPECT_TRUE(manager.fileExists(folder.file("outside/keep.txt")));

    Error error;
    EXPECT_FALSE(manager.removeItem(folder.file("doomed"), &error));
    EXPECT_EQ(error.code, ENOENT);
}

TEST_F(FileManagerTest, UserFoldersFollowTheXdgVariables) {
    ScopedEnvironment data("XDG_DATA_HOME", folder.file("data"));
    ScopedEnvironment cache("XDG_CACHE_HOME", folder.file("cache"));
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.file("config"));
    EXPECT_EQ(FileManager::applicationSupportDirectory(), folder.file("data/plexmora"));
    EXPECT_EQ(FileManager::cachesDirectory(), folder.file("cache/plexmora"));
    EXPECT_EQ(FileManager::preferencesDirectory(), folder.file("config/plexmora"));
    bool isDirectory = false;
    EXPECT_TRUE(manager.fileExists(folder.file("cache/plexmora"), &isDirectory) && isDirectory);

    // A relative value is ignored in favour of the home folder.
    ScopedEnvironment home("HOME", folder.file("home"));
    ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/path");
    EXPECT_EQ(FileManager::preferencesDirectory(), folder.file("home/.config/plexmora"));
}

TEST_F(FileManagerTest, TheDocumentsFolderFollowsTheDesktopsUserFolders) {
    ScopedEnvironment home("HOME", folder.file("home"));
    ScopedEnvironment config("XDG_CONFIG_HOME", folder.file("config"));
    ASSERT_TRUE(manager.createDirectory(folder.file("home"), true, nullptr));
    // No user folders file and no Documents: choosers start at home.
    EXPECT_EQ(documentsDirectory(), folder.file("home/Documents"));
    EXPECT_EQ(chooserStartDirectory(), folder.file("home"));
    ASSERT_TRUE(manager.createDirectory(folder.file("home/Documents"), true, nullptr));
    EXPECT_EQ(chooserStartDirectory(), folder.file("home/Documents"));

    // The desktop's own names, relative to home or absolute, win over the default.
    ASSERT_TRUE(manager.createDirectory(folder.file("config"), true, nullptr));
    write("config/user-dirs.dirs", "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\nXDG_MUSIC_DIR=\"" +
                                       folder.file("music") + "\"\n");
    EXPECT_EQ(documentsDirectory(), folder.file("home/Papiers"));
    EXPECT_EQ(userDirectory("MUSIC", "Music"), folder.file("music"));
    EXPECT_EQ(chooserStartDirectory(), folder.file("home")) << "a named folder that is missing is not offered";
    ASSERT_TRUE(manager.createDirectory(folder.file("home/Papiers"), true, nullptr));
    EXPECT_EQ(chooserStartDirectory(), folder.file("home/Papiers"));
}
