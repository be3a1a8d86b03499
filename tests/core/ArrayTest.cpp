#include "CoreTestSupport.h"

#include "core/CLArrayEnumerator.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"
#include "core/CLNumber.h"
#include "support/TestSupport.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class ArrayTest : public CoreTest {};

} // namespace

TEST_F(ArrayTest, AddInsertAndRemove) {
    CLMutableArray* array = CLMutableArray::arrayWithCapacity(4);
    EXPECT_EQ(array->lastObject(), nullptr);
    array->removeLastObject();
    CLString* a = str("a");
    array->addObject(a);
    EXPECT_EQ(a->retainCount(), 2);
    array->insertObjectAtIndex(str("b"), 1);
    EXPECT_EQ(texts(array), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(raisedText([&] { array->insertObjectAtIndex(str("c"), 3); }),
              "RangeException: Index 3 is out of range (0, 3)");
    EXPECT_EQ(raisedText([&] { array->removeObjectAtIndex(2); }), "RangeException: Index 2 is out of range (0, 2)");
    EXPECT_EQ(raisedText([&] { array->addObject(nullptr); }), invalidArgument("anObject!=NULL"));
    EXPECT_THROW(array->objectAtIndex(5), std::out_of_range);
    array->replaceObjectAtIndexWithObject(0, a);
    EXPECT_EQ(a->retainCount(), 2);
    array->insertObjectAtIndex(str("z"), 0);
    EXPECT_EQ(texts(array), (std::vector<std::string>{"z", "a", "b"}));
    array->removeObjectAtIndex(1);
    EXPECT_EQ(a->retainCount(), 1);
    EXPECT_STREQ(static_cast<CLString*>(array->lastObject())->UTF8String(), "b");
}

TEST_F(ArrayTest, RemovingEqualObjects) {
    CLString* x = str("x");
    CLMutableArray* array = CLArray::arrayWithObjects(x, str("y"), CLMutableString::stringWithCString("x"), nullptr);
    array->removeObject(str("x"));
    EXPECT_EQ(texts(array), (std::vector<std::string>{"y", "x"}));
    array->addObject(x);
    array->removeObjectsInArray(CLArray::arrayWithObject(str("x")));
    EXPECT_EQ(texts(array), (std::vector<std::string>{"y"}));
    array->addObject(x);
    array->removeObjectIdenticalTo(x);
    EXPECT_EQ(array->count(), 1u);
    EXPECT_EQ(raisedText([] { CLArray::arrayWithObjects(nullptr); }), invalidArgument("firstObj!=NULL"));
}

TEST_F(ArrayTest, SearchesRangesAndEquality) {
    CLString* a = str("a");
    CLString* b = str("b");
    CLMutableArray* array = CLArray::arrayWithObjects(a, b, nullptr);
    CLMutableArray* same = CLArray::arrayWithObjects(a, b, nullptr);
    CLMutableArray* equal = CLArray::arrayWithObjects(str("a"), str("b"), nullptr);
    EXPECT_TRUE(array->isEqualToArray(same));
    EXPECT_FALSE(array->isEqualToArray(equal));
    EXPECT_EQ(array->indexOfObject(str("b")), 1u);
    EXPECT_EQ(array->indexOfObjectIdenticalTo(str("b")), CLNotFound);
    EXPECT_EQ(array->subarrayWithRange(CLRange{1, 0})->count(), 0u);
    EXPECT_EQ(texts(array->subarrayWithRange(CLRange{1, 1})), (std::vector<std::string>{"b"}));
    CLMutableArray* empty = CLMutableArray::arrayWithCapacity(0);
    CLObject* objects[2];
    const std::string rangeCheck = invalidArgument("(count()>range.location && cnt<=count())");
    EXPECT_EQ(raisedText([&] { empty->getObjects(objects); }), rangeCheck);
    EXPECT_EQ(raisedText([&] { empty->subarrayWithRange(CLRange{0, 0}); }), rangeCheck);
    EXPECT_EQ(raisedText([&] { array->subarrayWithRange(CLRange{1, 2}); }), rangeCheck);
    EXPECT_EQ(empty->indexOfObject(a), CLNotFound);
    EXPECT_EQ(empty->indexOfObjectIdenticalTo(a), CLNotFound);
    array->getObjects(objects);
    EXPECT_EQ(objects[1], b);
}

TEST_F(ArrayTest, DescriptionSortingAndCopies) {
    CLMutableArray* nested = CLArray::arrayWithObjects(str("x"), CLArray::arrayWithObject(str("y")), nullptr);
    EXPECT_STREQ(nested->description()->UTF8String(), "(\"x\", \"(\"y\")\")");
    EXPECT_STREQ(CLMutableArray::arrayWithCapacity(0)->description()->UTF8String(), "()");
    CLMutableArray* unsorted = CLArray::arrayWithObjects(str("b"), str("a"), str("c"), nullptr);
    EXPECT_EQ(texts(unsorted->sortedArray()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(texts(unsorted), (std::vector<std::string>{"b", "a", "c"}));
    CLMutableString* mutableText = CLMutableString::stringWithCString("m");
    CLArray* copies = CLMutableArray::alloc()->initWithArrayCopyItems(CLArray::arrayWithObject(mutableText), true);
    EXPECT_NE(copies->objectAtIndex(0), mutableText);
    mutableText->appendString("!");
    EXPECT_EQ(texts(copies), (std::vector<std::string>{"m"}));
    copies->release();
    CLArray* copy = unsorted->copy();
    EXPECT_TRUE(copy->isEqualToArray(unsorted));
    copy->release();
}

TEST_F(ArrayTest, EnumeratorSeesAppendedObjects) {
    CLMutableArray* array = CLArray::arrayWithObject(str("a"));
    CLEnumerator* enumerator = array->objectEnumerator();
    EXPECT_STREQ(static_cast<CLString*>(enumerator->nextObject())->UTF8String(), "a");
    EXPECT_EQ(enumerator->nextObject(), nullptr);
    EXPECT_EQ(enumerator->nextObject(), nullptr);
    array->addObject(str("b"));
    array->addObject(str("c"));
    EXPECT_STREQ(static_cast<CLString*>(enumerator->nextObject())->UTF8String(), "b");
    CLMutableArray* rest = enumerator->allObjects();
    EXPECT_EQ(texts(rest), (std::vector<std::string>{"c"}));
    rest->release();
}

TEST_F(ArrayTest, ContentsOfFile) {
    testsupport::TemporaryFolder folder;
    std::ofstream(folder.file("list.plist")) << "(\n  \"one\",\n  two, /* comment */ 3\n)\n";
    std::ofstream(folder.file("dict.plist")) << "\"key\" = \"value\";\n";
    CLMutableArray* array = CLArray::arrayWithContentsOfFile(folder.file("list.plist"));
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->count(), 3u);
    EXPECT_STREQ(static_cast<CLString*>(array->objectAtIndex(1))->UTF8String(), "two");
    EXPECT_EQ(static_cast<CLNumber*>(array->objectAtIndex(2))->intValue(), 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CLArray::arrayWithContentsOfFile(folder.file("dict.plist")), nullptr);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Contents of file '" + folder.file("dict.plist") + "' does not contain a array"),
              std::string::npos);
    EXPECT_EQ(CLArray::arrayWithContentsOfFile(folder.file("missing.plist")), nullptr);
}
