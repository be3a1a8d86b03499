#include "platform/foundation/FileWrapper.h"

#include "platform/foundation/Exception.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using platform::Data;
using platform::FileWrapper;

namespace {

std::shared_ptr<FileWrapper> sampleTree() {
    auto root = FileWrapper::directory();
    root->setPreferredFilename("Resources");
    root->addRegularFileWithContents(Data(std::string_view("hello")), "a.txt");
    root->addRegularFileWithContents(Data(), "empty");
    auto sub = FileWrapper::directory();
    sub->setPreferredFilename("sub");
    sub->addRegularFileWithContents(Data(std::string_view("\0\1\2", 3)), "bin");
    root->addFileWrapper(sub);
    return root;
}

void expectSameTree(const FileWrapper& a, const FileWrapper& b) {
    ASSERT_EQ(a.isDirectory(), b.isDirectory());
    if (a.isRegularFile()) {
        EXPECT_EQ(a.regularFileContents(), b.regularFileContents());
        return;
    }
    ASSERT_EQ(a.fileWrappers().size(), b.fileWrappers().size());
    for (const auto& [key, child] : a.fileWrappers()) {
        auto other = b.fileWrappers().find(key);
        ASSERT_NE(other, b.fileWrappers().end()) << key;
        expectSameTree(*child, *other->second);
    }
}

} // namespace

TEST(FileWrapper, SerializedRepresentationRoundTrips) {
    auto root = sampleTree();
    Data bytes = root->serializedRepresentation();
    EXPECT_EQ(bytes.string().substr(0, 4), "PXFW");
    auto back = FileWrapper::withSerializedRepresentation(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->preferredFilename(), "Resources");
    expectSameTree(*root, *back);
    EXPECT_EQ(back->fileWrappers().at("sub")->filename(), "sub");

    auto file = FileWrapper::regularFile(Data(std::string_view("x")));
    auto fileBack = FileWrapper::withSerializedRepresentation(file->serializedRepresentation());
    ASSERT_TRUE(fileBack);
    EXPECT_TRUE(fileBack->isRegularFile());
    EXPECT_EQ(fileBack->regularFileContents().string(), "x");
}

TEST(FileWrapper, DamagedSerializedBytesGiveNull) {
    Data good = sampleTree()->serializedRepresentation();
    for (size_t length = 0; length < good.length(); ++length)
        EXPECT_FALSE(FileWrapper::withSerializedRepresentation(good.subdata(0, length))) << length;
    std::vector<uint8_t> longer = good.toVector();
    longer.push_back(0);
    EXPECT_FALSE(FileWrapper::withSerializedRepresentation(Data(longer)));
    // A declared length far beyond the buffer.
    std::vector<uint8_t> huge = {'P', 'X', 'F', 'W', 1, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_FALSE(FileWrapper::withSerializedRepresentation(Data(huge)));
    // Nesting deeper than any real folder tree.
    std::vector<uint8_t> deep = {'P', 'X', 'F', 'W', 1};
    for (int i = 0; i < 100000; ++i)
        deep.insert(deep.end(), {2, 0, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_FALSE(FileWrapper::withSerializedRepresentation(Data(deep)));
}

TEST(FileWrapper, AddingUniquifiesKeysAndRemoving) {
    auto folder = FileWrapper::directory();
    EXPECT_EQ(folder->addRegularFileWithContents(Data(std::string_view("1")), "x"), "x");
    EXPECT_EQ(folder->addRegularFileWithContents(Data(std::string_view("2")), "x"), "x 2");
    EXPECT_EQ(folder->fileWrappers().at("x 2")->filename(), "x 2");
    EXPECT_EQ(folder->fileWrappers().at("x 2")->preferredFilename(), "x");
    folder->removeFileWrapper(folder->fileWrappers().at("x").get());
    EXPECT_EQ(folder->fileWrappers().size(), 1u);
    EXPECT_THROW(folder->addRegularFileWithContents(Data(), ""), platform::InternalInconsistencyException);
}

TEST(FileWrapper, WritesAndReadsFolderTrees) {
    testsupport::TemporaryFolder temp;
    auto root = sampleTree();
    std::string target = temp.file("out");
    ASSERT_TRUE(root->writeToPath(target));
    EXPECT_EQ(Data::contentsOfFile(target + "/sub/bin").length(), 3u);

    std::filesystem::create_symlink("/etc", target + "/link");
    auto back = FileWrapper::withPath(target);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->filename(), "out");
    EXPECT_FALSE(back->fileWrappers().count("link"));
    expectSameTree(*root, *back);

    platform::Error error;
    EXPECT_FALSE(FileWrapper::withPath(temp.file("missing"), &error));
    EXPECT_EQ(error.code, ENOENT);
}

TEST(FileWrapper, WritingNeverLeavesTheFolder) {
    testsupport::TemporaryFolder temp;
    FileWrapper::Children children;
    children["ok"] = FileWrapper::regularFile(Data(std::string_view("fine")));
    for (const char* name : {"..", ".", "", "a/../../escaped"})
        children[name] = FileWrapper::regularFile(Data(std::string_view("bad")));
    auto folder = FileWrapper::directory(std::move(children));
    std::filesystem::create_directories(temp.path() / "inner");
    platform::Error error;
    EXPECT_FALSE(folder->writeToPath(temp.file("inner/target"), &error));
    EXPECT_TRUE(std::filesystem::exists(temp.path() / "inner/target/ok"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "escaped"));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "inner/escaped"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "inner/target"));
    EXPECT_FALSE(std::filesystem::is_regular_file(temp.path() / "inner"));
}
