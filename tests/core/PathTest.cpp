#include "CoreTestSupport.h"

#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"

#include <string>
#include <vector>

namespace {

class PathTest : public CoreTest {};

} // namespace

TEST_F(PathTest, ComponentsAndJoining) {
    EXPECT_EQ(texts(str("/a/b")->pathComponents()), (std::vector<std::string>{"", "a", "b"}));
    EXPECT_STREQ(CLString::pathWithComponents(str("/a/b")->pathComponents())->UTF8String(), "/a/b");
    EXPECT_EQ(texts(str("a\\b")->pathComponents()), (std::vector<std::string>{"a", "b"}));
    EXPECT_STREQ(CLString::pathWithComponents(CLArray::alloc()->init()->autorelease())->UTF8String(), "");
    EXPECT_EQ(raisedText([] { CLString::pathWithComponents(nullptr); }), invalidArgument("components"));
}

TEST_F(PathTest, DerivedPaths) {
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* withoutLast;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"/a/b.txt", "b.txt", "txt", "/a", "/a/b"},
        {"b.txt", "b.txt", "txt", "", "b"},
        {"/a/", "", "", "/a", "/a/"},
        {"/a.b/c", "c", "", "/a.b", "/a.b/c"},
        {"/a/c.tar.gz", "c.tar.gz", "gz", "/a", "/a/c.tar"},
        {".profile", ".profile", "profile", "", ""},
        {"/a", "a", "", "", "/a"},
        {"C:\\dir\\f\xC3\xA4.doc", "f\xC3\xA4.doc", "doc", "C:/dir", "C:\\dir\\f\xC3\xA4"},
    };
    for (const Case& c : cases) {
        // The same answers for byte strings and UTF-8 strings.
        for (CLString* path : {str(c.path), CLString::stringWithUTF8String(c.path)}) {
            EXPECT_STREQ(path->lastPathComponent()->UTF8String(), c.last) << c.path;
            EXPECT_STREQ(path->pathExtension()->UTF8String(), c.extension) << c.path;
            EXPECT_STREQ(path->stringByDeletingLastPathComponent()->UTF8String(), c.withoutLast) << c.path;
            EXPECT_STREQ(path->stringByDeletingPathExtension()->UTF8String(), c.withoutExtension) << c.path;
        }
    }
    CLString* name = CLString::stringWithCString("b.txt");
    EXPECT_EQ(name->lastPathComponent(), name);
    EXPECT_STREQ(CLString::stringWithCString("x.txt")->pathExtension()->UTF8String(), "txt");
    EXPECT_STREQ(str("a")->stringByAppendingPathExtension("txt")->UTF8String(), "a.txt");
    EXPECT_STREQ(str("a")->stringByAppendingPathExtension(".txt")->UTF8String(), "a.txt");
    EXPECT_STREQ(str("a/")->stringByAppendingPathComponent("b\\c")->UTF8String(), "a/b/c");
    EXPECT_STREQ(str("a")->stringByAppendingPathComponent("b")->UTF8String(), "a/b");
    EXPECT_STREQ(str("")->stringByAppendingPathComponent("b")->UTF8String(), "b");
}

TEST_F(PathTest, AbsolutePaths) {
    struct Case {
        const char* path;
        bool absolute;
    };
    const Case cases[] = {{"/x", true},   {"C:\\x", true}, {"C:/x", true}, {"\\\\server", true},
                          {"x/y", false}, {":/x", false},  {"", false},    {"ab:/x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(str(c.path)->isAbsolutePath(), c.absolute) << c.path;
}

TEST_F(PathTest, StandardizingAndResolving) {
    EXPECT_STREQ(str("a\\b//./c")->stringByStandardizingPath()->UTF8String(), "a/b/c");
    EXPECT_STREQ(str("a///b")->stringByStandardizingPath()->UTF8String(), "a//b");
    EXPECT_STREQ(str("")->stringByStandardizingPath()->UTF8String(), "");
    EXPECT_TRUE(isAssertion(raisedText([] { str("~/x")->stringByStandardizingPath(); }), "Not implemented"));
    EXPECT_STREQ(str("c/../d")->absolutePathWithLocation("/a/b")->UTF8String(), "/a/b/d");
    EXPECT_STREQ(str("../../../x")->absolutePathWithLocation("/a")->UTF8String(), "x");
    EXPECT_STREQ(str("/a/c/d")->relativePathWithLocation("/a/b")->UTF8String(), "../c/d");
    EXPECT_STREQ(str("/a/b/c")->relativePathWithLocation("/a/b")->UTF8String(), "c");
    CLString* relative = str("x/y");
    EXPECT_EQ(relative->relativePathWithLocation("/a"), relative);
    CLString* absolute = str("/x/y");
    EXPECT_EQ(absolute->absolutePathWithLocation("/a"), absolute);
    EXPECT_EQ(relative->absolutePathWithLocation("a"), relative);
    EXPECT_TRUE(CLMutableString::stringWithCString("/a/./b")->stringByStandardizingPath()->isMutable());
}
