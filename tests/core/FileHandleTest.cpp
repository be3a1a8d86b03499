#include "CoreTestSupport.h"

#include "core/CLFileHandle.h"
#include "core/CLMemoryFileHandle.h"
#include "core/CLMutableData.h"
#include "core/CLStdFileHandle.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class FileHandleTest : public CoreTest {};

std::vector<uint8_t> fileHandleBytesOf(CLData* data) {
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    return std::vector<uint8_t>(bytes, bytes + data->length());
}

void fileHandleWriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

TEST_F(FileHandleTest, ShortReadsOfPathHandles) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("forty.bin");
    fileHandleWriteFile(path, std::string(40, 'x'));
    CLFileHandle* handle = CLFileHandle::fileHandleForReadingAtPath(path);
    EXPECT_EQ(handle->readDataOfLength(0)->length(), 0u);
    EXPECT_EQ(handle->offsetInFile(), 0u);
    EXPECT_EQ(handle->readDataOfLength(100)->length(), 40u);
    handle->seekToFileOffset(0);
    char buffer[100];
    EXPECT_EQ(raisedText([&] { handle->readBytesLength(buffer, 100); }),
              "CLFileHandleOperationException: read file failed");
    handle->seekToFileOffset(20);
    EXPECT_EQ(handle->readDataToEndOfFile()->length(), 40u);
    EXPECT_EQ(raisedText([&] { CLFileHandle::fileHandleForReadingAtPath(folder.file("none")); }),
              "CLFileHandleOperationException: could not open file " + folder.file("none") +
                  ": No such file or directory");
    EXPECT_EQ(raisedText([&] { CLFileHandle::fileHandleForReadingAtPath(nullptr); }), invalidArgument("path"));
}

TEST_F(FileHandleTest, WritingAndUpdating) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("out.bin");
    CLFileHandle* writer = CLFileHandle::fileHandleForWritingAtPath(path);
    EXPECT_EQ(raisedText([&] { writer->writeBytesLength("x", 0); }), invalidArgument("buffer && len > 0"));
    EXPECT_EQ(raisedText([&] { writer->writeData(nullptr); }), invalidArgument("data"));
    writer->writeData(CLData::dataWithBytesLength("", 0));
    writer->writeBytesLength("hello", 5);
    writer->closeFile();
    writer->closeFile();
    EXPECT_EQ(static_cast<CLStdFileHandle*>(writer)->fileDescriptor(), -1);
    EXPECT_EQ(raisedText([&] { writer->offsetInFile(); }), invalidArgument("_handle"));

    CLFileHandle* updater = CLFileHandle::fileHandleForUpdatingAtPath(path);
    EXPECT_EQ(updater->offsetInFile(), 0u);
    updater->writeBytesLength("!", 1);
    updater->synchronizeFile();
    EXPECT_EQ(fileHandleBytesOf(updater->readDataToEndOfFile()), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '!'}));
    updater->truncateFileAtOffset(2);
    updater->closeFile();
    EXPECT_EQ(fileHandleBytesOf(CLData::dataWithContentsOfFile(path)), (std::vector<uint8_t>{'h', 'e'}));
}

TEST_F(FileHandleTest, MemoryHandles) {
    CLMutableData* buffer = CLMutableData::dataWithBytesLength("0123456789", 10);
    CLFileHandle* writer = CLFileHandle::fileHandleForWritingWithData(buffer);
    writer->seekToFileOffset(20);
    writer->writeBytesLength("abcde", 5);
    ASSERT_EQ(buffer->length(), 25u);
    EXPECT_EQ(fileHandleBytesOf(buffer->subdataWithRange(CLRange{10, 10})), std::vector<uint8_t>(10, 0));
    EXPECT_EQ(writer->seekToEndOfFile(), 25u);
    writer->truncateFileAtOffset(4);
    EXPECT_EQ(fileHandleBytesOf(writer->readDataToEndOfFile()), (std::vector<uint8_t>{'0', '1', '2', '3'}));

    CLFileHandle* reader = CLFileHandle::fileHandleForReadingWithData(CLData::dataWithBytesLength("abc", 3));
    EXPECT_EQ(raisedText([&] { reader->writeBytesLength("x", 1); }), invalidArgument("_mdata"));
    EXPECT_EQ(raisedText([&] { reader->truncateFileAtOffset(0); }), invalidArgument("_mdata"));
    reader->seekToFileOffset(10);
    EXPECT_EQ(reader->readDataOfLength(5)->length(), 0u);
    EXPECT_TRUE(reader->_endOfFile());
    reader->closeFile();
    EXPECT_EQ(raisedText([&] { reader->readDataOfLength(1); }), invalidArgument("_data"));
    EXPECT_EQ(raisedText([&] { CLFileHandle::fileHandleForReadingWithData(nullptr); }), invalidArgument("data"));

    CLMemoryFileHandle* own = CLMemoryFileHandle::alloc()->initWithDataReadOnly(nullptr, false);
    own->writeBytesLength("xy", 2);
    EXPECT_EQ(own->data()->length(), 2u);
    own->release();
}

TEST_F(FileHandleTest, NullDevice) {
    CLFileHandle* null = CLFileHandle::fileHandleWithNullDevice();
    EXPECT_TRUE(null->_endOfFile());
    EXPECT_EQ(fileHandleBytesOf(null->readDataOfLength(3)), std::vector<uint8_t>(3, 0));
    null->writeBytesLength("abc", 3);
    EXPECT_EQ(null->seekToEndOfFile(), 0u);
    EXPECT_TRUE(isAssertion(raisedText([&] { null->readInBackgroundAndNotify(); }), "Not implemented"));
    EXPECT_GE(static_cast<CLStdFileHandle*>(CLFileHandle::fileHandleWithStandardError())->fileDescriptor(), 0);
}

TEST_F(FileHandleTest, FilesTooBigForMemory) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("sparse.bin");
    std::ofstream(path).close();
    std::filesystem::resize_file(path, 0x7ffffffe);
    EXPECT_TRUE(isAssertion(raisedText([&] { CLFileHandle::fileHandleForReadingAtPath(path)->readDataToEndOfFile(); }),
                            "File too big to read in memory"));
    EXPECT_TRUE(
        isAssertion(raisedText([&] { CLData::dataWithContentsOfFile(path); }), "File too big to read in memory"));
}
