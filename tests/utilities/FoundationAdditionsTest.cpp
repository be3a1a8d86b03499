#include "utilities/CSV.h"
#include "utilities/Encoder.h"
#include "utilities/NSNumberEx.h"
#include "utilities/NSProcessInfoEx.h"
#include "utilities/NSStingUUID.h"
#include "utilities/NSWorkspaceEx.h"
#include "utilities/QXDynamicCast.h"
#include "utilities/QXStringPathExtension.h"
#include "utilities/QuennixErrors.h"
#include "utilities/Statistic.h"

#include "platform/foundation/Exception.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/utsname.h>

TEST(QuennixErrors, ErrorsOfTheApplicationDomain) {
    platform::Error error = errorWithFailureReason("Cannot open");
    EXPECT_EQ(error.domain, "Plex Mora");
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.failureReason, "Cannot open");
    EXPECT_EQ(error.localizedDescription(), "Cannot open");

    try {
        errorWithFailureReason("");
        FAIL() << "an empty reason must raise";
    } catch (const platform::InternalInconsistencyException& exception) {
        EXPECT_EQ(exception.reason(), "Invalid parameter not satisfying: [reason length] > 0");
    }

    platform::Error coded = errorWithCode(42);
    EXPECT_EQ(coded.domain, QXErrorDomain);
    EXPECT_EQ(coded.code, 42);
    EXPECT_TRUE(coded.failureReason.empty());
}

TEST(QXStringPathExtension, Prefixes) {
    EXPECT_TRUE(isMMCPath("mmc:Pictures/a.png"));
    EXPECT_FALSE(isLocalPath("mmc:Pictures/a.png"));
    EXPECT_FALSE(isMMCPath("MMC:x"));
    EXPECT_FALSE(isLocalPath("MMC:x"));
    EXPECT_TRUE(isLocalPath("local:Resources/a.png"));
    EXPECT_FALSE(isMMCPath("mmc"));
    EXPECT_FALSE(isMMCPath(""));
}

TEST(QXStringPathExtension, StandardizingAgainstABase) {
    struct Case {
        const char* path;
        const char* base;
        const char* result;
    };
    const Case cases[] = {
        {"../img/a.png", "/docs/maps", "/docs/img/a.png"},
        {"img/./a.png", "/docs", "/docs/img/./a.png"},
        {"", "/docs", "/docs"},
        {"../../..", "/docs/maps", "/"},
        {"a//b/", "base", "base/a/b"},
        {"/abs/x", "/docs", "/docs/abs/x"},
        {"../x", "", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringByStandardizingPathForBasePath(c.path, c.base), c.result) << c.path << " from " << c.base;
}

TEST(QXStringPathExtension, RelativePaths) {
    struct Case {
        const char* path;
        const char* base;
        const char* result;
    };
    const Case cases[] = {
        {"/word/document.xml", "/word", "document.xml"},
        {"/word/media/image1.png", "/word", "media/image1.png"},
        {"/customXml/item1.xml", "/word", "../customXml/item1.xml"},
        {"/a/x/c", "/a/y/c", "../../x/c"},
        {"/word", "/word", ""},
        {"", "/word", ""},
        {"/a", "/a/b", "../"},
        {"/a/b", "", "/a/b"},
        {"rel/a", "rel", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringByGeneratingRelativePathForBasePath(c.path, c.base), c.result) << c.path << " to " << c.base;
}

TEST(QXStringPathExtension, EmailAddresses) {
    for (const char* good : {"john.doe@example.com", "a_b%c+d-e@mail.example.info", "x@y.co.uk", "1@2a.de"})
        EXPECT_TRUE(isValidAsEmail(good)) << good;
    for (const char* bad :
         {"john@localhost", "john@example.museum", "@example.com", "john@.com", "john@example.c",
          "john doe@example.com", "john@example.com ", "", "a\\b@example.com", "j\xC3\xB6hn@example.com"})
        EXPECT_FALSE(isValidAsEmail(bad)) << bad;
}

TEST(QXStringPathExtension, FoldingWhitespace) {
    struct Case {
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {"  one\t two\n\nthree  ", "one two three"},
        {"", ""},
        {" \t\r\n ", ""},
        {"single", "single"},
        {"a\x01\x7F"
         "b",
         "a b"},
        {"non\xC2\xA0"
         "breaking\xE2\x80\xA8line",
         "non breaking line"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringByReplacingLineEndingsWithSpace(c.text), c.result) << c.text;
}

TEST(NSStingUUID, ThreeFormsInUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string bracketed = bracketedUUID();
        ASSERT_EQ(bracketed.size(), 38u);
        EXPECT_EQ(bracketed.front(), '{');
        EXPECT_EQ(bracketed.back(), '}');
        for (size_t dash : {9u, 14u, 19u, 24u})
            EXPECT_EQ(bracketed[dash], '-');
        EXPECT_EQ(bracketed.find_first_not_of("{}-0123456789ABCDEF"), std::string::npos);

        std::string plain = UUID();
        EXPECT_EQ(plain.size(), 36u);
        EXPECT_EQ(plain.find_first_not_of("-0123456789ABCDEF"), std::string::npos);

        std::string compact = uniqueId();
        EXPECT_EQ(compact.size(), 32u);
        EXPECT_EQ(compact.find_first_not_of("0123456789ABCDEF"), std::string::npos);

        EXPECT_TRUE(seen.insert(bracketed).second);
        EXPECT_TRUE(seen.insert(plain).second);
        EXPECT_TRUE(seen.insert(compact).second);
    }
}

TEST(CSV, SemicolonLists) {
    EXPECT_EQ(stringCSVFromList({"a", "b", "c"}), "a;b;c");
    EXPECT_EQ(stringCSVFromList({}), "");
    EXPECT_EQ(stringCSVFromList({"only"}), "only");
    EXPECT_EQ(stringCSVFromList({"", ""}), ";");

    std::string list;
    appendCSVString(list, "x");
    EXPECT_EQ(list, "x");
    appendCSVString(list, "y");
    EXPECT_EQ(list, "x;y");
    appendCSVString(list, "");
    EXPECT_EQ(list, "x;y");
}

TEST(Encoder, StrictBase64) {
    auto data = dataFromBase64String("SGVsbG8=");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->string(), "Hello");
    EXPECT_TRUE(dataFromBase64String("")->empty());
    for (const char* bad : {"SGVsbG8", "SGVs bG8=", "SGVsbG8=\n", "SGV*bG8=", "SGVsbG8=="})
        EXPECT_FALSE(dataFromBase64String(bad)) << bad;
}

TEST(Statistic, WordsAndCharacters) {
    struct Case {
        const char* text;
        int64_t words;
        int64_t chars;
        int64_t charsNoSpaces;
    };
    const Case cases[] = {
        {"Hello, big world.", 3, 13, 17},       {"", 0, 0, 0},
        {"one\ntwo  three\r\n", 3, 11, 13},     {" \xF0\x9F\x98\x80 ", 0, 0, 4},
        {"na\xC3\xAFve caf\xC3\xA9", 2, 9, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countOfWords(c.text), c.words) << c.text;
        EXPECT_EQ(countOfChars(c.text), c.chars) << c.text;
        EXPECT_EQ(countOfCharsNoSpaces(c.text), c.charsNoSpaces) << c.text;
    }
}

TEST(OperatingSystemVersion, ComparisonsOnAGivenVersion) {
    OperatingSystemVersion version{10, 9, 5};
    EXPECT_TRUE(version.isAtLeast(10, 9));
    EXPECT_FALSE(version.isAtLeast(10, 10));
    EXPECT_TRUE(version.isAtLeast(9, 12));
    EXPECT_FALSE(version.isAtLeast(11, 0));
    EXPECT_TRUE(version.is(10, 9));
    EXPECT_FALSE(version.is(10, 8));
    EXPECT_DOUBLE_EQ(version.asFloat(), 10.9);
    EXPECT_EQ(version.text(), "10.9.5");
}

TEST(OperatingSystemVersion, KernelReleaseAndFeatureChecks) {
    utsname names;
    ASSERT_EQ(::uname(&names), 0);
    int64_t major = -1, minor = -1, bugFix = -1;
    std::string text = versionOSMinorBugFix(&major, &minor, &bugFix);
    EXPECT_EQ(std::to_string(major), std::string(names.release).substr(0, std::string(names.release).find('.')));
    EXPECT_EQ(text, OSVersion().text());
    EXPECT_EQ(text, std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(bugFix));
    EXPECT_EQ(versionOSMinorBugFix(), text);

    // The platform layer offers every feature the version checks guard.
    EXPECT_TRUE(sinceOSXVersion(10, 9));
    EXPECT_TRUE(sinceOSXVersion(10, 14));
    EXPECT_FALSE(sinceOSXVersion(11, 0));
    EXPECT_TRUE(sinceOSX(10.9));
    EXPECT_FALSE(isOSXVersion(10, 9));
    EXPECT_FALSE(platformModel().empty());
}

namespace {
struct Shape {
    virtual ~Shape() = default;
};
struct Circle : Shape {};
struct Square : Shape {};
} // namespace

TEST(QXDynamicCast, AnswersTheObjectOnlyForItsClass) {
    std::shared_ptr<Shape> shape = std::make_shared<Circle>();
    EXPECT_EQ(dynamicCastToClass<Circle>(shape).get(), shape.get());
    EXPECT_EQ(dynamicCastToClass<Shape>(shape).get(), shape.get());
    EXPECT_FALSE(dynamicCastToClass<Square>(shape));
    EXPECT_FALSE(dynamicCastToClass<Circle>(std::shared_ptr<Shape>()));
}

TEST(NSNumberEx, IntegerOrFloat) {
    EXPECT_TRUE(isInteger(platform::PropertyValue(3)));
    EXPECT_FALSE(isInteger(platform::PropertyValue(3.0)));
    EXPECT_TRUE(isFloat(platform::PropertyValue(3.0)));
    EXPECT_FALSE(isFloat(platform::PropertyValue(true)));
    EXPECT_FALSE(isInteger(platform::PropertyValue(true)));
}
