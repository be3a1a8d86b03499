#include "CoreTestSupport.h"

#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLNumber.h"
#include "support/TestSupport.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

class DictionaryTest : public CoreTest {};

} // namespace

TEST_F(DictionaryTest, KeysInByteOrder) {
    CLMutableDictionary* dictionary = CLMutableDictionary::dictionaryWithCapacity(3);
    dictionary->setObjectForKey(str("1"), str("b"));
    dictionary->setObjectForKey(str("2"), str("a"));
    dictionary->setObjectForKey(str("3"), CLString::stringWithUTF8String("B"));
    EXPECT_EQ(texts(dictionary->allKeys()), (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_EQ(texts(dictionary->allValues()), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_STREQ(static_cast<CLString*>(dictionary->objectForKey(str("a")))->UTF8String(), "2");
    EXPECT_EQ(dictionary->objectForKey(str("zz")), nullptr);
    dictionary->removeObjectForKey(str("zz"));
    EXPECT_EQ(dictionary->count(), 3u);
    EXPECT_EQ(raisedText([&] { dictionary->setObjectForKey(str("x"), nullptr); }), invalidArgument("aKey"));
    EXPECT_EQ(raisedText([&] { dictionary->setObjectForKey(nullptr, str("x")); }), invalidArgument("anObject"));
    EXPECT_EQ(raisedText([&] { dictionary->objectForKey(nullptr); }), invalidArgument("aKey"));
}

TEST_F(DictionaryTest, ReplacingKeepsTheKeyAndReleasesTheOldObject) {
    CLMutableDictionary* dictionary = CLMutableDictionary::dictionaryWithCapacity(1);
    CLString* first = str("first");
    dictionary->setObjectForKey(first, str("k"));
    EXPECT_EQ(first->retainCount(), 2);
    dictionary->setObjectForKey(str("second"), str("k"));
    EXPECT_EQ(first->retainCount(), 1);
    EXPECT_EQ(dictionary->count(), 1u);
    CLMutableString* key = CLMutableString::stringWithCString("mutable");
    dictionary->setObjectForKey(first, key);
    key->appendString("!");
    EXPECT_NE(dictionary->objectForKey(str("mutable")), nullptr);
    EXPECT_EQ(dictionary->objectForKey(key), nullptr);
}

TEST_F(DictionaryTest, ObjectsAndKeysArgumentLists) {
    CLString* object = str("o");
    EXPECT_EQ(CLDictionary::dictionaryWithObjectsAndKeys(object, nullptr)->count(), 0u);
    EXPECT_EQ(raisedText([] { CLDictionary::dictionaryWithObjectsAndKeys(nullptr); }),
              invalidArgument("firstObject!=NULL"));
    std::string text =
        raisedText([&] { CLDictionary::dictionaryWithObjectsAndKeys(object, str("k"), object, nullptr); });
    EXPECT_TRUE(isAssertion(text, "Dictionary Key can not be nil")) << text;
    CLMutableDictionary* pairs =
        CLDictionary::dictionaryWithObjectsAndKeys(str("1"), str("a"), str("2"), str("b"), nullptr);
    EXPECT_STREQ(pairs->description()->UTF8String(), "{a = \"1\"; b = \"2\"}");
    EXPECT_STREQ(CLMutableDictionary::dictionaryWithCapacity(0)->description()->UTF8String(), "{}");
}

TEST_F(DictionaryTest, IdentityQueriesAndEquality) {
    CLString* shared = str("shared");
    CLString* a = str("a");
    CLString* b = str("b");
    CLMutableDictionary* dictionary = CLDictionary::dictionaryWithObjectsAndKeys(shared, b, shared, a, nullptr);
    EXPECT_EQ(texts(dictionary->allKeysForObject(shared)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dictionary->allKeysForObject(str("shared"))->count(), 0u);
    CLMutableDictionary* same = CLDictionary::dictionaryWithObjectsAndKeys(shared, a, shared, b, nullptr);
    EXPECT_TRUE(dictionary->isEqualToDictionary(same));
    CLMutableDictionary* distinct = CLDictionary::dictionaryWithObjectsAndKeys(
        shared, CLMutableString::stringWithCString("a"), shared, CLMutableString::stringWithCString("b"), nullptr);
    EXPECT_FALSE(dictionary->isEqualToDictionary(distinct));
    CLDictionary* copies = CLMutableDictionary::alloc()->initWithDictionaryCopyItems(
        CLDictionary::dictionaryWithObjectForKey(CLMutableString::stringWithCString("v"), a), true);
    EXPECT_STREQ(static_cast<CLString*>(copies->objectForKey(a))->UTF8String(), "v");
    copies->release();
}

TEST_F(DictionaryTest, FileAttributes) {
    CLMutableDictionary* attributes = CLMutableDictionary::dictionaryWithCapacity(2);
    EXPECT_EQ(attributes->fileSize(), ~0ULL);
    EXPECT_FALSE(attributes->fileExtensionHidden());
    attributes->setObjectForKey(CLNumber::numberWithLongLong(5000000000LL), CLFileSize.clString());
    attributes->setObjectForKey(CLNumber::numberWithBool(true), CLFileExtensionHidden.clString());
    attributes->setObjectForKey(str("NSFileTypeRegular"), CLFileType.clString());
    EXPECT_EQ(attributes->fileSize(), 5000000000ULL);
    EXPECT_TRUE(attributes->fileExtensionHidden());
    EXPECT_STREQ(attributes->fileType()->UTF8String(), "NSFileTypeRegular");
    EXPECT_EQ(attributes->fileOwnerAccountName(), nullptr);
}

TEST_F(DictionaryTest, ContentsOfFile) {
    testsupport::TemporaryFolder folder;
    std::ofstream(folder.file("strings")) << "\xEF\xBB\xBF/* note */\n\"hello\" = \"gr\xC3\xBC\xC3\x9F"
                                             "e\";\n\"n\" = 5\n";
    std::ofstream(folder.file("braced")) << "{ a = 1; b = { c = x; }; }";
    std::ofstream(folder.file("list")) << "(a, b)";
    CLMutableDictionary* strings = CLDictionary::dictionaryWithContentsOfFile(folder.file("strings"));
    ASSERT_NE(strings, nullptr);
    EXPECT_STREQ(static_cast<CLString*>(strings->objectForKey(str("hello")))->UTF8String(), "gr\xC3\xBC\xC3\x9F"
                                                                                            "e");
    EXPECT_EQ(static_cast<CLNumber*>(strings->objectForKey(str("n")))->intValue(), 5);
    CLMutableDictionary* braced = CLDictionary::dictionaryWithContentsOfFile(folder.file("braced"));
    ASSERT_NE(braced, nullptr);
    EXPECT_NE(dynamic_cast<CLDictionary*>(braced->objectForKey(str("b"))), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CLDictionary::dictionaryWithContentsOfFile(folder.file("list")), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("does not contain a dictionary"), std::string::npos);
    EXPECT_EQ(CLDictionary::dictionaryWithContentsOfFile(folder.file("missing")), nullptr);
}
