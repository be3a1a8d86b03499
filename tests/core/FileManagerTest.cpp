#include "CoreTestSupport.h"

#include "core/CLDirectoryEnumerator.h"
#include "core/CLException.h"
#include "core/CLFileHandle.h"
#include "core/CLFileManager.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileManagerTest : public CoreTest {
protected:
    CLFileManager* manager = CLFileManager::defaultManager();
};

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(FileManagerTest, ExistenceAndAccess) {
    testsupport::TemporaryFolder folder;
    bool isDirectory = true;
    EXPECT_FALSE(manager->fileExistsAtPathIsDirectory("", &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(manager->fileExistsAtPathIsDirectory(folder.path().string(), &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_FALSE(manager->fileExistsAtPath(folder.file("missing")));
    EXPECT_TRUE(manager->createDirectoryAtPathAttributes(folder.path().string(), nullptr));
    EXPECT_TRUE(manager->isDeletableFileAtPath("bare-name"));
    EXPECT_FALSE(manager->isReadableFileAtPath(""));
    EXPECT_TRUE(manager->contentsEqualAtPathAndPath("/no/such/file", "/no/such/file"));
    EXPECT_STREQ(manager->displayNameAtPath("/a/b/c.txt")->UTF8String(), "c.txt");
    EXPECT_STREQ(manager->fileSystemRepresentationWithPath(""), "");
    EXPECT_STREQ(str("/tmp/caf\xC3\xA9")->fileSystemRepresentation(), "/tmp/caf\xC3\xA9");
    EXPECT_TRUE(isAssertion(raisedText([&] { str("/x")->fileSystemRepresentationUnicode(); }), "TODO"));
    EXPECT_STREQ(manager->currentDirectoryPath()->UTF8String(), fs::current_path().c_str());
}

TEST_F(FileManagerTest, ListingSkipsPipesAndRecursesInOrder) {
    testsupport::TemporaryFolder folder;
    fs::create_directory(folder.path() / "A");
    writeFile(folder.path() / "A" / "B", "b");
    writeFile(folder.path() / "C", "c");
    mkfifo(folder.file("pipe").c_str(), 0600);
    std::string root = folder.path().string();
    EXPECT_EQ(sorted(texts(manager->directoryContentsAtPath(root))), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(manager->directoryContentsAtPath(folder.file("C")), nullptr);
    std::vector<std::string> subpaths = texts(manager->subpathsAtPath(root));
    ASSERT_EQ(subpaths.size(), 3u);
    auto a = std::find(subpaths.begin(), subpaths.end(), root + "/A");
    ASSERT_NE(a, subpaths.end());
    EXPECT_EQ(*(a + 1), root + "/A/B");
    CLDirectoryEnumerator* enumerator = manager->enumeratorAtPath(root + "/A");
    EXPECT_STREQ(static_cast<CLString*>(enumerator->nextObject())->UTF8String(), "B");
    EXPECT_EQ(enumerator->nextObject(), nullptr);
    EXPECT_EQ(enumerator->nextObject(), nullptr);
}

TEST_F(FileManagerTest, RemovingNeverFollowsLinksOutOfTheTree) {
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.path() / "outside" / "keep");
    writeFile(folder.path() / "outside" / "keep" / "precious.txt", "keep me");
    fs::create_directories(folder.path() / "tree" / "sub");
    writeFile(folder.path() / "tree" / "sub" / "file.txt", "x");
    fs::create_directory_symlink(folder.path() / "outside", folder.path() / "tree" / "link");
    EXPECT_FALSE(manager->removeFileAtPathHandler(folder.file("missing"), nullptr));
    EXPECT_TRUE(manager->removeFileAtPathHandler(folder.file("tree"), nullptr));
    EXPECT_FALSE(fs::exists(folder.path() / "tree"));
    EXPECT_TRUE(fs::exists(folder.path() / "outside" / "keep" / "precious.txt"));
}

TEST_F(FileManagerTest, CopyingInChunks) {
    testsupport::TemporaryFolder folder;
    std::string content(10 * 1024 * 1024, '\0');
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i % 251);
    writeFile(folder.path() / "big", content);
    EXPECT_TRUE(manager->copyPathToPathHandler(folder.file("big"), folder.file("copy"), nullptr));
    CLData* copy = CLData::dataWithContentsOfFile(folder.file("copy"));
    ASSERT_EQ(copy->length(), content.size());
    EXPECT_EQ(memcmp(copy->bytes(), content.data(), content.size()), 0);
    writeFile(folder.path() / "empty", "");
    EXPECT_TRUE(manager->copyPathToPathHandler(folder.file("empty"), folder.file("empty2"), nullptr));
    EXPECT_EQ(fs::file_size(folder.path() / "empty2"), 0u);
    if (geteuid() != 0) {
        writeFile(folder.path() / "readonly", "old");
        chmod(folder.file("readonly").c_str(), 0444);
        EXPECT_FALSE(manager->copyPathToPathHandler(folder.file("big"), folder.file("readonly"), nullptr));
        EXPECT_EQ(fs::file_size(folder.path() / "readonly"), 3u);
    }
}

TEST_F(FileManagerTest, AtomicWritesLeaveTheTargetWholeOnFailure) {
    testsupport::TemporaryFolder folder;
    std::string target = folder.file("target.txt");
    writeFile(target, "original");
    chmod(target.c_str(), 0640);
    EXPECT_FALSE(raisedText([&] {
                     manager->_writeFileAtomically(target, [](CLFileHandle* handle) {
                         handle->writeBytesLength("partial", 7);
                         CLException::raiseFormat(CLInvalidArgumentException, "stop");
                     });
                 }).empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::file_size(target), 8u);
    CLData::dataWithBytesLength("new", 3)->writeToFileAtomically(target, false);
    EXPECT_EQ(fs::file_size(target), 3u);
    struct stat status;
    stat(target.c_str(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}
