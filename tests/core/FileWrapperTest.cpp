#include "CoreTestSupport.h"

#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileWrapperTest : public CoreTest {};

CLFileWrapper* directory() {
    return CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
}

CLFileWrapper* regularFile(const char* name, const char* text) {
    CLFileWrapper* file =
        CLFileWrapper::alloc()->initRegularFileWithContents(CLData::dataWithBytesLength(text, strlen(text)));
    file->setPreferredFilename(name);
    return file->autorelease();
}

std::string contentsOf(CLFileWrapper* wrapper) {
    CLData* data = wrapper->regularFileContents();
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(FileWrapperTest, UniqueKeys) {
    CLFileWrapper* root = directory();
    CLFileWrapper* first = regularFile("a.png", "1");
    EXPECT_STREQ(root->addFileWrapper(first)->UTF8String(), "a.png");
    EXPECT_STREQ(root->addFileWrapper(regularFile("a.png", "2"))->UTF8String(), "a1.png");
    EXPECT_STREQ(root->addFileWrapper(first)->UTF8String(), "a.png");
    EXPECT_STREQ(root->addFileWrapper(regularFile("readme", "x"))->UTF8String(), "readme");
    EXPECT_STREQ(root->addFileWrapper(regularFile("readme", "y"))->UTF8String(), "readme1.");
    EXPECT_EQ(root->fileWrappers()->count(), 4u);
    root->removeFileWrapper(first);
    EXPECT_EQ(root->fileWrappers()->count(), 3u);
    EXPECT_EQ(raisedText([&] { root->addFileWrapper(nullptr); }), invalidArgument("doc"));
    EXPECT_EQ(raisedText([&] { first->addFileWrapper(root); }), invalidArgument("_docs"));
}

TEST_F(FileWrapperTest, PathsAndLookups) {
    CLFileWrapper* root = directory();
    CLFileWrapper* c = root->addFileWrapperAtPath("a/b/c.xml");
    EXPECT_TRUE(c->isRegularFile());
    EXPECT_EQ(c->regularFileContents(), nullptr);
    EXPECT_EQ(root->addFileWrapperAtPath("a/b/c.xml"), c);
    EXPECT_EQ(root->lookupFileWrapperAtPath("a/b/c.xml"), c);
    EXPECT_EQ(root->lookupFileWrapperAtPath("/a/b/c.xml"), c);
    EXPECT_EQ(root->lookupFileWrapperAtPath("a/missing/c.xml"), nullptr);
    EXPECT_EQ(root->addDirectoryWrapperAtPath("a/b/c.xml"), nullptr);
    EXPECT_EQ(c->addDirectoryWrapperAtPath("x"), c);
    EXPECT_EQ(root->lookupFilenameRecursively("c.xml", true), c);
    EXPECT_EQ(root->lookupFilename("c.xml"), nullptr);
    EXPECT_EQ(raisedText([&] { root->addFileWrapperAtPath(""); }),
              invalidArgument("filepath && !filepath->isEqualToString(\"\")"));

    CLFileWrapper* b = root->lookupFileWrapperAtPath("a/b");
    b->addFileWrapper(regularFile("a.xml", "1"));
    b->addFileWrapper(regularFile("b.png", "2"));
    std::vector<std::string> xml;
    CLArray* found = b->lookupUsingSuffix(".xml");
    for (size_t i = 0; i < found->count(); ++i)
        xml.push_back(static_cast<CLFileWrapper*>(found->objectAtIndex(i))->filename()->UTF8String());
    EXPECT_EQ(xml, (std::vector<std::string>{"a.xml", "c.xml"}));
    EXPECT_EQ(b->lookupUsingMask("^b\\.(png|gif)$")->count(), 1u);
    EXPECT_EQ(b->lookupUsingMask("(unclosed"), nullptr);
    EXPECT_EQ(b->lookupUsingSuffix(".txt"), nullptr);
}

TEST_F(FileWrapperTest, Metadata) {
    CLFileWrapper* file = regularFile("x", "");
    file->metadata()->setObjectForKey(str("42px"), str("image.width"));
    file->metadata()->setObjectForKey(CLNumber::numberWithInt(7), str("image.height"));
    EXPECT_EQ(file->metadataInt("image.width", 0), 42);
    EXPECT_EQ(file->metadataInt("image.height", 0), 7);
    EXPECT_EQ(file->metadataInt("absent", -1), -1);
    EXPECT_STREQ(file->metadataString("image.height")->UTF8String(), "7");
    EXPECT_EQ(file->metadataString("absent"), nullptr);
}

TEST_F(FileWrapperTest, ReadingAndWritingFolders) {
    testsupport::TemporaryFolder folder;
    fs::create_directories(folder.path() / "in" / "sub");
    std::ofstream(folder.path() / "in" / "sub" / "deep.txt") << "deep";
    std::ofstream(folder.path() / "in" / "top.txt") << "top";

    CLFileWrapper* missing = CLFileWrapper::alloc()->initWithPath(folder.file("nothing.bin"))->autorelease();
    EXPECT_TRUE(missing->isRegularFile());
    EXPECT_STREQ(missing->preferredFilename()->UTF8String(), "nothing.bin");

    CLFileWrapper* lazy = CLFileWrapper::alloc()->initWithPathDeferLoading(folder.file("in"), true)->autorelease();
    EXPECT_EQ(contentsOf(lazy->lookupFileWrapperAtPath("sub/deep.txt")), "deep");
    CLFileWrapper* eager = CLFileWrapper::alloc()->initWithPath(folder.file("in"))->autorelease();
    eager->addFileWrapper(regularFile("new.txt", "new"));
    CLFileWrapper* unnamed = directory();
    unnamed->addFileWrapper(regularFile("inner.txt", "inner"));
    unnamed->setPreferredFilename("made");
    eager->addFileWrapper(unnamed);
    EXPECT_TRUE(eager->writeToFileAtomicallyUpdateFilenames(folder.file("out"), true, true));
    EXPECT_EQ(readFile(folder.path() / "out" / "sub" / "deep.txt"), "deep");
    EXPECT_EQ(readFile(folder.path() / "out" / "new.txt"), "new");
    EXPECT_EQ(readFile(folder.path() / "out" / "made" / "inner.txt"), "inner");
    EXPECT_STREQ(unnamed->lookupFilename("inner.txt")->filename()->UTF8String(), "inner.txt");
    EXPECT_STREQ(eager->filename()->UTF8String(), "out");
}

TEST_F(FileWrapperTest, NamesThatLeaveTheFolderAreNotWritten) {
    testsupport::TemporaryFolder folder;
    for (const char* name : {"..", "."}) {
        CLFileWrapper* root = directory();
        CLFileWrapper* escape = directory();
        escape->setFilename(name);
        escape->addFileWrapper(regularFile("evil.txt", "x"));
        root->fileWrappers()->setObjectForKey(escape, str("k"));
        EXPECT_FALSE(raisedText([&] {
                         root->writeToFileAtomicallyUpdateFilenames(folder.file("out/a"), false, false);
                     }).empty());
    }
    EXPECT_FALSE(fs::exists(folder.path() / "out" / "evil.txt"));
    EXPECT_FALSE(fs::exists(folder.path() / "evil.txt"));
}

TEST_F(FileWrapperTest, NameLookupsFollowAddsRemovalsAndRenames) {
    CLFileWrapper* root = directory();
    for (int i = 0; i < 2000; ++i)
        root->addFileWrapperAtPath(CLString::stringWithFormat("f%d.xml", i));
    ASSERT_EQ(root->fileWrappers()->count(), 2000u);
    CLFileWrapper* five = root->lookupFilename("f5.xml");
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(root->addFileWrapperAtPath("f5.xml"), five);

    // A member renamed after it was added is found by its new name only.
    five->setFilename("renamed.xml");
    EXPECT_EQ(root->lookupFilename("renamed.xml"), five);
    EXPECT_EQ(root->lookupFilename("f5.xml"), nullptr);
    CLFileWrapper* fresh = root->addFileWrapperAtPath("f5.xml");
    EXPECT_NE(fresh, five);
    EXPECT_EQ(root->lookupFilename("f5.xml"), fresh);

    // Of two members of one name the first key wins; once it is removed, the other is found.
    CLFileWrapper* first = regularFile("g.xml", "1");
    CLFileWrapper* second = regularFile("g.xml", "2");
    root->addFileWrapper(first);
    EXPECT_STREQ(root->addFileWrapper(second)->UTF8String(), "g1.xml");
    EXPECT_EQ(root->lookupFilename("g.xml"), first);
    root->removeFileWrapper(first);
    EXPECT_EQ(root->lookupFilename("g.xml"), second);
    root->removeFileWrapper(second);
    EXPECT_EQ(root->lookupFilename("g.xml"), nullptr);
    EXPECT_EQ(root->lookupFilename("f8.xml")->filename()->UTF8String(), std::string("f8.xml"));
    root->removeAllFileWrappers();
    EXPECT_EQ(root->lookupFilename("f8.xml"), nullptr);
}

TEST_F(FileWrapperTest, AFolderChangedThroughItsDictionaryIsSearchedAfresh) {
    CLFileWrapper* root = directory();
    root->addFileWrapper(regularFile("a.xml", "a"));
    CLFileWrapper* aliased = regularFile("x.xml", "x");
    root->fileWrappers()->setObjectForKey(aliased, str("k.xml"));
    EXPECT_EQ(root->lookupFilename("x.xml"), aliased);

    // Replaced under the same keys, so the folder keeps its count: lookups follow the new members.
    CLFileWrapper* newA = regularFile("a.xml", "new");
    CLFileWrapper* other = regularFile("y.xml", "y");
    root->fileWrappers()->setObjectForKey(newA, str("a.xml"));
    root->fileWrappers()->setObjectForKey(other, str("k.xml"));
    EXPECT_EQ(root->lookupFilename("a.xml"), newA);
    EXPECT_EQ(root->lookupFilename("x.xml"), nullptr);
    EXPECT_EQ(root->lookupFilename("y.xml"), other);
    EXPECT_EQ(root->addFileWrapperAtPath("y.xml"), other);
    EXPECT_EQ(root->fileWrappers()->count(), 2u);
}

namespace {

// The key rule itself, tried from the start on the folder as it stands: the preferred name when free or already
// the child's, else "<stem><n>.<extension>" for the first n from 1 that is.
std::string keyByFirstFreeNumber(CLFileWrapper* folder, CLFileWrapper* child) {
    CLMutableDictionary* docs = folder->fileWrappers();
    CLString* name = child->preferredFilename() ? child->preferredFilename() : CLString::string();
    CLObject* holder = docs->objectForKey(name);
    if (!holder || holder == child)
        return name->UTF8String();
    CLString* stem = name->stringByDeletingPathExtension();
    CLString* extension = name->pathExtension();
    for (int n = 1;; ++n) {
        CLString* candidate =
            CLString::stringWithFormat("%s%d", stem->UTF8String(), n)->stringByAppendingPathExtension(extension);
        holder = docs->objectForKey(candidate);
        if (!holder || holder == child)
            return candidate->UTF8String();
    }
}

} // namespace

// Keys numbered for many files of one name are those of the first free number, whatever was added, removed or
// changed through the folder's dictionary before: a freed key is taken again, a member added again keeps its key.
TEST_F(FileWrapperTest, NumberedKeysAreTheFirstFreeAfterAnyAddsAndRemovals) {
    enum Op { Add, AddAgain, Remove, RemoveThroughDictionary, ReplaceThroughDictionary, AddElsewhereFirst, RemoveAll };
    struct Step {
        Op op;
        const char* name; // the preferred name of an add; the key of a removal
        const char* key;  // the key the add must give
    };
    const Step script[] = {
        {Add, "a.png", "a.png"},
        {Add, "a.png", "a1.png"},
        {Add, "a.png", "a2.png"},
        {Add, "a1.png", "a11.png"},
        {Add, "a.png", "a3.png"},
        {Add, "a.png", "a4.png"},
        {Remove, "a2.png", nullptr},
        {Add, "a.png", "a2.png"},
        {Add, "a.png", "a5.png"},
        {RemoveThroughDictionary, "a1.png", nullptr},
        {Add, "a.png", "a1.png"},
        {Add, "a1.png", "a12.png"},
        {AddAgain, "a3.png", "a3.png"},
        {ReplaceThroughDictionary, "a7.png", nullptr},
        {Add, "a.png", "a6.png"},
        {Add, "a.png", "a8.png"},
        {AddElsewhereFirst, "a.png", "a9.png"},
        {Add, "readme", "readme"},
        {Add, "readme", "readme1."},
        {Remove, "a.png", nullptr},
        {Add, "a.png", "a.png"},
        {Add, "a.png", "a10.png"},
        {RemoveAll, nullptr, nullptr},
        {Add, "a.png", "a.png"},
        {Add, "a.png", "a1.png"},
    };
    CLFileWrapper* root = directory();
    CLFileWrapper* elsewhere = directory();
    int made = 0;
    for (const auto& step : script) {
        const std::string label = std::to_string(&step - script) + ": " + (step.name ? step.name : "all");
        CLFileWrapper* child = nullptr;
        switch (step.op) {
        case Add:
            child = regularFile(step.name, std::to_string(++made).c_str());
            break;
        case AddAgain:
            child = static_cast<CLFileWrapper*>(root->fileWrappers()->objectForKey(str(step.name)));
            break;
        case AddElsewhereFirst:
            child = regularFile(step.name, std::to_string(++made).c_str());
            elsewhere->addFileWrapper(child);
            break;
        case Remove:
            root->removeFileWrapper(static_cast<CLFileWrapper*>(root->fileWrappers()->objectForKey(str(step.name))));
            break;
        case RemoveThroughDictionary:
            root->fileWrappers()->removeObjectForKey(str(step.name));
            break;
        case ReplaceThroughDictionary:
            root->fileWrappers()->setObjectForKey(regularFile("other", "x"), str(step.name));
            break;
        case RemoveAll:
            root->removeAllFileWrappers();
            break;
        }
        if (step.op == Remove || step.op == RemoveThroughDictionary) {
            EXPECT_EQ(root->fileWrappers()->objectForKey(str(step.name)), nullptr) << label;
        }
        if (!child)
            continue;
        const std::string expected = keyByFirstFreeNumber(root, child);
        EXPECT_EQ(expected, step.key) << label;
        EXPECT_EQ(root->keyForFileWrapper(child)->UTF8String(), expected) << label;
        EXPECT_EQ(root->addFileWrapper(child)->UTF8String(), expected) << label;
        EXPECT_EQ(root->fileWrappers()->objectForKey(str(expected.c_str())), child) << label;
    }

    // A long run of adds and removals in a fixed pseudo-random order over names whose numbered keys meet.
    const char* names[] = {"b.txt", "b1.txt", "b", "b.txt.gz"};
    std::vector<CLFileWrapper*> members;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int i = 0; i < 1000; ++i) {
        const uint32_t roll = next(10);
        if (roll < 3 && !members.empty()) {
            const size_t place = next(static_cast<uint32_t>(members.size()));
            CLFileWrapper* gone = members[place];
            if (roll == 0) {
                CLArray* keys = root->fileWrappers()->allKeysForObject(gone);
                ASSERT_TRUE(keys && keys->count() == 1) << i;
                root->fileWrappers()->removeObjectForKey(keys->objectAtIndex(0));
            } else {
                root->removeFileWrapper(gone);
            }
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(place));
            gone->release();
            continue;
        }
        CLFileWrapper* child = regularFile(names[next(4)], "x")->retain();
        const std::string expected = keyByFirstFreeNumber(root, child);
        ASSERT_EQ(root->addFileWrapper(child)->UTF8String(), expected) << i;
        members.push_back(child);
    }
    for (CLFileWrapper* member : members)
        member->release();
}

namespace {

// The member a lookup of that file name must find: of those named so, the one whose key sorts first.
CLFileWrapper* firstNamed(CLFileWrapper* folder, const char* name) {
    CLMutableDictionary* docs = folder->fileWrappers();
    CLMutableArray* keys = docs->allKeys();
    CLFileWrapper* first = nullptr;
    std::string firstKey;
    for (size_t i = 0; i < keys->count(); ++i) {
        auto* key = static_cast<CLString*>(keys->objectAtIndex(i));
        auto* child = static_cast<CLFileWrapper*>(docs->objectForKey(key));
        if (child->filename() && child->filename()->isEqualToString(name) && (!first || key->UTF8String() < firstKey)) {
            first = child;
            firstKey = key->UTF8String();
        }
    }
    return first;
}

} // namespace

// Many members of a few names whose numbered keys meet are removed in runs (the oldest, the newest, every other
// one, at random), members are added again, renamed or held under a second key, and fresh ones fill the keys freed:
// every key is still the first free one, and lookups find the member of the first key.
TEST_F(FileWrapperTest, NumberedKeysAndLookupsStayRightThroughRunsOfRemovals) {
    const char* names[] = {"c.txt", "c1.txt", "c", "c.txt.gz", "c10.txt"};
    CLFileWrapper* root = directory();
    std::vector<CLFileWrapper*> members;
    uint32_t seed = 777;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    auto add = [&](CLFileWrapper* child, const std::string& label) {
        const std::string expected = keyByFirstFreeNumber(root, child);
        ASSERT_EQ(root->addFileWrapper(child)->UTF8String(), expected) << label;
    };
    // Each removal takes one key: a member held under two goes in two.
    auto remove = [&](size_t place, const std::string& label) {
        CLFileWrapper* gone = members[place];
        for (int keys = 2; keys > 0; --keys) {
            CLArray* held = root->fileWrappers()->allKeysForObject(gone);
            if (!held || held->count() == 0)
                break;
            root->removeFileWrapper(gone);
            CLArray* left = root->fileWrappers()->allKeysForObject(gone);
            EXPECT_EQ(left ? left->count() : 0, held->count() - 1) << label;
        }
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(place));
        gone->release();
    };
    for (int round = 0; round < 6; ++round) {
        const std::string label = "round " + std::to_string(round);
        for (int i = 0; i < 150; ++i) {
            members.push_back(regularFile(names[next(5)], "x")->retain());
            add(members.back(), label + " add " + std::to_string(i));
        }
        switch (round % 3) {
        case 0: // every other one, from the oldest
            for (size_t place = 0; place < members.size(); ++place)
                remove(place, label);
            break;
        case 1: // the newest half, newest first
            for (size_t count = members.size() / 2; count > 0; --count)
                remove(members.size() - 1, label);
            break;
        default: // at random, a member added again or renamed now and then
            for (int i = 0; i < 120 && !members.empty(); ++i) {
                const size_t place = next(static_cast<uint32_t>(members.size()));
                if (i % 10 == 0) {
                    add(members[place], label + " again");
                } else if (i % 17 == 0) {
                    // Renamed, then added once more under a key of its new name: held under two keys.
                    members[place]->setPreferredFilename(names[next(5)]);
                    add(members[place], label + " renamed");
                }
                remove(place, label);
            }
            break;
        }
        for (const char* name : names)
            EXPECT_EQ(root->lookupFilename(name), firstNamed(root, name)) << label << " " << name;
    }
    // Emptied one by one from the newest: the folder holds nothing, and the first keys are given again.
    while (!members.empty())
        remove(members.size() - 1, "emptying");
    EXPECT_EQ(root->fileWrappers()->count(), 0u);
    EXPECT_STREQ(root->addFileWrapper(regularFile("c.txt", "x"))->UTF8String(), "c.txt");
    EXPECT_STREQ(root->addFileWrapper(regularFile("c.txt", "x"))->UTF8String(), "c1.txt");
}
