#include "CoreTestSupport.h"

#include "core/CLMutableData.h"
#include "core/CLString.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <sys/stat.h>

namespace {

class DataTest : public CoreTest {};

std::vector<uint8_t> bytesOf(CLData* data) {
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    return std::vector<uint8_t>(bytes, bytes + data->length());
}

CLMutableData* dataOf(std::vector<uint8_t> bytes) {
    return CLMutableData::dataWithBytesLength(bytes.data(), bytes.size());
}

} // namespace

TEST_F(DataTest, EmptyBuffersAndRanges) {
    CLData* empty = CLData::dataWithBytesLength("x", 0);
    EXPECT_EQ(empty->bytes(), nullptr);
    EXPECT_TRUE(empty->isEqual(CLMutableData::dataWithCapacity(0)));
    CLData* data = CLData::dataWithBytesLength("abcd", 4);
    char buffer[4] = {'-', '-', '-', '-'};
    data->getBytesRange(buffer, CLRange{2, 3});
    EXPECT_EQ(buffer[0], '-');
    data->getBytesRange(buffer, CLRange{1, 2});
    EXPECT_EQ(memcmp(buffer, "bc", 2), 0);
    EXPECT_EQ(data->subdataWithRange(CLRange{4, 0})->length(), 0u);
    EXPECT_EQ(data->subdataWithRange(CLRange{4, 1}), nullptr);
    EXPECT_FALSE(data->isEqual(CLString::stringWithCString("abcd")));
    EXPECT_STREQ(data->description()->UTF8String(), "CLData");
    EXPECT_STREQ(CLMutableData::dataWithLength(3)->description()->UTF8String(), "CLMutableData");
}

TEST_F(DataTest, LengthChangesZeroFill) {
    CLMutableData* data = CLMutableData::dataWithLength(16);
    EXPECT_EQ(bytesOf(data), std::vector<uint8_t>(16, 0));
    memset(data->mutableBytes(), 7, 16);
    data->setLength(4);
    data->setLength(8);
    EXPECT_EQ(bytesOf(data), (std::vector<uint8_t>{7, 7, 7, 7, 0, 0, 0, 0}));
    CLMutableData* grown = CLMutableData::dataWithCapacity(0);
    grown->appendBytesLength("xy", 2);
    grown->appendData(CLData::dataWithBytesLength("z", 1));
    EXPECT_EQ(bytesOf(grown), (std::vector<uint8_t>{'x', 'y', 'z'}));
}

TEST_F(DataTest, ReplacingRanges) {
    struct Case {
        std::vector<uint8_t> bytes;
        CLRange range;
        std::vector<uint8_t> replacement;
        std::vector<uint8_t> result;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5}, {2, 2}, {9, 9, 9}, {0, 1, 9, 9, 9, 4, 5}},
        {{0, 1, 2, 3, 4, 5}, {1, 3}, {7}, {0, 7, 4, 5}},
        {{0, 1}, {2, 0}, {3}, {0, 1, 3}},
        {{0, 1}, {0, 2}, {5, 6}, {5, 6}},
        {{0, 1}, {3, 0}, {5}, {0, 1}},
        {{0, 1, 2}, {1, 5}, {8}, {0, 8}},
    };
    for (const Case& c : cases) {
        CLMutableData* data = dataOf(c.bytes);
        data->replaceBytesInRangeWithBytesLength(c.range, c.replacement.data(), c.replacement.size());
        EXPECT_EQ(bytesOf(data), c.result);
    }
    CLMutableData* reset = dataOf({1, 2, 3, 4});
    reset->resetBytesInRange(CLRange{1, 2});
    EXPECT_EQ(bytesOf(reset), (std::vector<uint8_t>{1, 0, 0, 4}));
}

TEST_F(DataTest, AdoptedBytes) {
    char* owned = static_cast<char*>(malloc(3));
    memcpy(owned, "abc", 3);
    CLData* adopted = CLData::dataWithBytesNoCopyLength(owned, 3);
    EXPECT_EQ(adopted->bytes(), owned);
    EXPECT_EQ(raisedText([&] { adopted->initWithBytesNoCopyLength(owned, 3); }),
              invalidArgument("_bytes == NULL && _length == 0"));
    char foreign[4] = "xyz";
    CLMutableData* borrowed = CLMutableData::alloc();
    borrowed->initWithBytesNoCopyLengthFreeWhenDone(foreign, 3, false);
    borrowed->appendBytesLength("!", 1);
    EXPECT_EQ(memcmp(borrowed->bytes(), "xyz!", 4), 0);
    EXPECT_STREQ(foreign, "xyz");
    borrowed->release();
    CLMutableData* twice = CLMutableData::dataWithLength(2);
    EXPECT_TRUE(isAssertion(raisedText([&] { twice->initWithCapacity(4); }), "Repeated initializing"));
}

TEST_F(DataTest, Files) {
    testsupport::TemporaryFolder folder;
    std::string path = folder.file("bytes.bin");
    std::vector<uint8_t> content(100000);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i * 7);
    CLData* data = CLData::dataWithBytesLength(content.data(), content.size());
    EXPECT_TRUE(data->writeToFileAtomically(path, true));
    EXPECT_TRUE(data->isEqualToData(CLData::dataWithContentsOfFile(path)));
    EXPECT_TRUE(CLData::dataWithBytesLength("x", 1)->writeToFileAtomically(path, false));
    CLData* read = CLData::alloc()->initWithContentsOfFile(path);
    EXPECT_EQ(bytesOf(read), (std::vector<uint8_t>{'x'}));
    read->release();
    EXPECT_EQ(raisedText([&] { CLData::dataWithContentsOfFile(folder.file("missing")); }),
              "CLFileHandleOperationException: could not open file " + folder.file("missing") +
                  ": No such file or directory");
    // A failed write names the file and the system's reason; a device at the path is never replaced.
    EXPECT_EQ(raisedText([&] { data->writeToFileAtomically(folder.file("no/such/dir/file"), true); }),
              "CLFileHandleOperationException: could not open file " + folder.file("no/such/dir/file") +
                  ": No such file or directory");
    EXPECT_FALSE(raisedText([&] { data->writeToFileAtomically(folder.file("no/such/dir/file"), false); }).empty());
    EXPECT_EQ(raisedText([&] { data->writeToFileAtomically("/dev/null", true); }),
              "CLFileHandleOperationException: could not write file /dev/null: it is not a regular file");
    struct stat device;
    EXPECT_TRUE(stat("/dev/null", &device) == 0 && S_ISCHR(device.st_mode));
}
