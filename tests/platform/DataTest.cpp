#include "platform/foundation/Data.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using platform::Data;
using platform::MutableData;

TEST(Data, SlicesShareStorageAndOutliveTheirParent) {
    Data slice;
    {
        Data parent(std::string_view("hello, world"));
        slice = parent.subdata(7, 5);
        EXPECT_TRUE(slice.sharesStorageWith(parent));
        EXPECT_EQ(slice.bytes(), parent.bytes() + 7);
    }
    EXPECT_EQ(slice.string(), "world");
    EXPECT_EQ(slice.subdata(1, 100).string(), "orld");
    EXPECT_TRUE(slice.subdata(9, 1).empty());
}

TEST(Data, FileRoundTripMappedAndPlain) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("bytes.bin");
    std::vector<uint8_t> bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    Data original(bytes);
    ASSERT_TRUE(original.writeToFile(path));
    EXPECT_EQ(Data::contentsOfFile(path, true), original);
    EXPECT_EQ(Data::contentsOfFile(path, false), original);

    // An atomic write leaves no temporary file behind.
    size_t entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(Data, ReadingAndWritingFailuresGiveErrors) {
    platform::Error error;
    Data out;
    EXPECT_FALSE(Data::readFile("/nonexistent/file", out, true, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(Data("x").writeToFile("/nonexistent/folder/file", true, &error));
    EXPECT_EQ(error.code, ENOENT);
    testsupport::TemporaryFolder folder;
    EXPECT_FALSE(Data::readFile(folder.path().string(), out, false, &error));
}

TEST(Data, MutableDataAppendsLittleEndian) {
    MutableData data;
    data.appendUInt16LE(0x0102);
    data.appendUInt32LE(0x03040506);
    data.append(std::string_view("ab"));
    Data taken = data.take();
    EXPECT_EQ(taken.toVector(), (std::vector<uint8_t>{0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 'a', 'b'}));
    EXPECT_EQ(data.length(), 0u);
}
