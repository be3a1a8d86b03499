#include "CoreTestSupport.h"

#include "core/CLMutableArray.h"
#include "core/CLMutableDictionary.h"
#include "core/CLMutableString.h"
#include "core/CLNumber.h"
#include "core/CLThread.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

class DictionaryTest : public CoreTest {};

// One text as each string class makes it: bytes, UTF-8 characters, a mutable string.
CLString* stringOfKind(const std::string& text, int kind) {
    switch (kind % 3) {
    case 0:
        return CLString::stringWithCString(text.c_str());
    case 1:
        return CLString::stringWithUTF8String(text.c_str());
    default:
        return CLMutableString::stringWithCString(text.c_str());
    }
}

std::vector<std::string> keyTexts(const std::map<std::string, std::string>& model) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : model)
        keys.push_back(key);
    return keys;
}

std::vector<std::string> valueTexts(const std::map<std::string, std::string>& model) {
    std::vector<std::string> values;
    for (const auto& [key, value] : model)
        values.push_back(value);
    return values;
}

// Threads reading one dictionary: half of them list its keys, the others look each key up.
struct SharedReads {
    CLMutableDictionary* dictionary = nullptr;
    std::vector<CLString*> keys;
    std::atomic<int> started = 0;
    std::atomic<int> misses = 0;
    std::atomic<int> misordered = 0;
};

int64_t readTogether(void* argument) {
    auto* shared = static_cast<SharedReads*>(argument);
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    const int index = shared->started++;
    while (shared->started.load() < 4) {
    }
    if (index % 2 == 0) {
        std::vector<std::string> seen = texts(shared->dictionary->allKeys());
        if (seen.size() != shared->keys.size() || !std::is_sorted(seen.begin(), seen.end()))
            ++shared->misordered;
    } else {
        for (CLString* key : shared->keys)
            if (shared->dictionary->objectForKey(key) != key)
                ++shared->misses;
    }
    pool->release();
    return 0;
}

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

TEST_F(DictionaryTest, AgreesWithAnOrderedMapThroughChangesAndOrderedReads) {
    // Adds, replacements and removals in random order, read back in key order now and then, with keys given as
    // another string class than they were stored as: the entries added since the last ordered read, removed
    // ones, growth of the index and the copies all have to agree with the map.
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back((i % 4 == 0 ? "caf\xC3\xA9-" : i % 4 == 1 ? "\xE6\x97\xA5" : "k") + std::to_string(i * 7919 % 1000));
    std::mt19937 random(20261213);
    std::map<std::string, std::string> model;
    CLMutableDictionary* dictionary = CLMutableDictionary::dictionaryWithCapacity(0);
    for (int step = 0; step < 20000; ++step) {
        CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
        const std::string& name = names[random() % names.size()];
        CLString* key = stringOfKind(name, static_cast<int>(random()));
        const unsigned action = random() % 100;
        if (action < 45) {
            const std::string value = std::to_string(step);
            dictionary->setObjectForKey(str(value.c_str()), key);
            model[name] = value;
        } else if (action < 75) {
            dictionary->removeObjectForKey(key);
            model.erase(name);
        } else if (action < 97) {
            auto* found = static_cast<CLString*>(dictionary->objectForKey(key));
            auto expected = model.find(name);
            ASSERT_EQ(found != nullptr, expected != model.end()) << step << " " << name;
            if (found) {
                ASSERT_EQ(std::string(found->UTF8String()), expected->second) << step;
            }
        } else {
            ASSERT_EQ(texts(dictionary->allKeys()), keyTexts(model)) << step;
            ASSERT_EQ(texts(dictionary->allValues()), valueTexts(model)) << step;
            CLMutableDictionary* copy = dictionary->mutableCopy();
            EXPECT_TRUE(copy->isEqualToDictionary(dictionary)) << step;
            EXPECT_EQ(texts(copy->allKeys()), keyTexts(model)) << step;
            copy->release();
        }
        ASSERT_EQ(dictionary->count(), model.size()) << step;
        pool->release();
    }
    EXPECT_EQ(texts(dictionary->allKeys()), keyTexts(model));
}

TEST_F(DictionaryTest, EqualStringsOfEveryClassAreOneKey) {
    for (const char* text : {"plain", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "smile \xF0\x9F\x98\x80", ""}) {
        for (int stored = 0; stored < 3; ++stored) {
            CLMutableDictionary* dictionary = CLMutableDictionary::dictionaryWithCapacity(1);
            dictionary->setObjectForKey(str("first"), stringOfKind(text, stored));
            for (int probe = 0; probe < 3; ++probe) {
                SCOPED_TRACE(std::string(text) + " " + std::to_string(stored) + "/" + std::to_string(probe));
                auto* found = static_cast<CLString*>(dictionary->objectForKey(stringOfKind(text, probe)));
                ASSERT_NE(found, nullptr);
                dictionary->setObjectForKey(str("again"), stringOfKind(text, probe));
                EXPECT_EQ(dictionary->count(), 1u);
            }
            dictionary->removeObjectForKey(stringOfKind(text, stored + 1));
            EXPECT_EQ(dictionary->count(), 0u) << text;
        }
    }
}

TEST_F(DictionaryTest, ThreadsReadADictionaryNotYetInOrderTogether) {
    // The first read in key order sorts the entries added since; lookups on other threads meanwhile still
    // find every key.
    for (int round = 0; round < 20; ++round) {
        SharedReads shared;
        shared.dictionary = CLMutableDictionary::alloc()->init();
        for (int i = 0; i < 2000; ++i) {
            shared.keys.push_back(CLString::stringWithFormat("key%d", (i * 7919) % 2000));
            shared.dictionary->setObjectForKey(shared.keys.back(), shared.keys.back());
        }
        CLThread* threads[4];
        for (CLThread*& thread : threads)
            thread = CLThread::detachNewThreadWithFunction(readTogether, &shared);
        for (CLThread* thread : threads)
            while (thread->isRunning())
                CLSleep(1);
        EXPECT_EQ(shared.misses.load(), 0) << round;
        EXPECT_EQ(shared.misordered.load(), 0) << round;
        shared.dictionary->release();
    }
}
