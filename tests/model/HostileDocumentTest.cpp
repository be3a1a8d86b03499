#include "CommandLineTestSupport.h"
#include "PackageTestSupport.h"
#include "platform/xml/XMLDocument.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Damaged and hostile packages through the command line: what it says, how it exits and what a save writes.

namespace {

using commandline::builtProgram;
using commandline::run;
using platform::Data;

// The cuts below fall where they do in this file: a welcome map saved without preview entries.
std::string welcomeBytes() {
    return Data::contentsOfFile("tests/data/model/welcome.zvd").string();
}

// The welcome document with contents.xml changed by `edit` (and other entries as they are).
std::string withContents(const std::function<std::string(std::string)>& edit) {
    auto archive = HSZipArchive::withData(Data(welcomeBytes()));
    archive->setDataForFilePath(Data(edit(archive->dataByPath("contents.xml")->string())), "contents.xml");
    return archive->getZipData().take().string();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A contents.xml of its own in an otherwise empty package.
std::string packageOf(const std::string& contents) {
    return packagetest::package({{"contents.xml", contents}}).string();
}

std::string nested(size_t levels) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document>";
    for (size_t i = 0; i < levels; ++i)
        text += "<branch><title>x</title>";
    for (size_t i = 0; i < levels; ++i)
        text += "</branch>";
    return text + "</document>";
}

bool isUTF8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        const size_t length = byte < 0x80         ? 1
                              : (byte >> 5) == 6  ? 2
                              : (byte >> 4) == 14 ? 3
                              : (byte >> 3) == 30 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

struct HostileDocumentTest : ::testing::Test {
    std::string plexmora = builtProgram("plexmora");
    testsupport::TemporaryFolder folder;

    void SetUp() override {
        if (!std::filesystem::exists(plexmora))
            GTEST_SKIP() << "the program is not built";
    }
};

} // namespace

TEST_F(HostileDocumentTest, EachDamageHasItsStatusWarningsAndSavedResult) {
    const std::string whole = welcomeBytes();
    std::string legendMethod = whole;
    {
        // The legend's method field becomes 12 (bzip2), which this reader does not have.
        const size_t legend = whole.find("legend.xml") - 30;
        legendMethod[legend + 8] = 12;
    }
    std::string lostLocalHeader = whole;
    lostLocalHeader[whole.find("PK\3\4", whole.find("legend.xml") - 30)] = 'X';

    struct Case {
        std::string name;
        std::string bytes;
        int status;
        std::vector<std::string> messages;                  // each in standard error
        std::function<void(const std::string&)> checkSaved; // of a --save-as to another file; none when refused
    };
    auto savedWithout = [](std::vector<std::string> names) {
        return [names](const std::string& saved) {
            auto archive = HSZipArchive::withData(Data(saved));
            ASSERT_TRUE(archive);
            EXPECT_TRUE(archive->hasItemByFilePath("contents.xml"));
            for (const auto& name : names)
                EXPECT_FALSE(archive->dataByPath(name)) << name;
        };
    };
    const std::vector<Case> cases = {
        {"whole", whole, 0, {}, savedWithout({})},
        {"cut at three quarters",
         whole.substr(0, whole.size() * 3 / 4),
         3,
         {"warning: '", "The archive's directory is missing"},
         savedWithout({})},
        {"cut in half",
         whole.substr(0, whole.size() / 2),
         3,
         {"The entry \"document.filters.xml\" is cut short.", "The archive's directory is missing",
          "The body of a note of the branch \"Branches hold subbranches\" (entry "
          "\"{86D8EB87-2B12-46D6-A7D6-3A7FADD9E10C}\") is lost.",
          "The body of a note of the branch \"Notes and comments\" (entry "
          "\"{912B4ED4-B9B0-4B9A-8C83-162ECEC00A95}\") is lost."},
         savedWithout({"document.filters.xml", "legend.xml"})},
        {"cut inside contents.xml", whole.substr(0, whole.find("contents.xml") + 100), 1, {"cannot open"}, nullptr},
        {"a part lost from the middle",
         lostLocalHeader,
         3,
         {"The entry \"legend.xml\" is missing."},
         savedWithout({"legend.xml"})},
        {"an entry of an unknown method",
         legendMethod,
         3,
         {"The entry \"legend.xml\" is damaged (unsupported compression method 12)."},
         savedWithout({"legend.xml"})},
        {"titles that are not UTF-8",
         withContents([](std::string text) { return replaced(text, "Welcome to Plexmora", "Welc\xFFme \xC3 to"); }),
         3,
         {"contents.xml holds 2 bytes that are not UTF-8"},
         [](const std::string& saved) {
             const std::string contents = packagetest::entry(Data(saved), "contents.xml");
             EXPECT_TRUE(isUTF8(contents));
             EXPECT_NE(contents.find("Welc\xEF\xBF\xBDme \xEF\xBF\xBD to"), std::string::npos);
         }},
        {"titles in a declared single-byte encoding",
         withContents([](std::string text) {
             return replaced(replaced(text, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\""), "Welcome to Plexmora",
                             "Caf\xE9");
         }),
         0,
         {},
         [](const std::string& saved) {
             EXPECT_NE(packagetest::entry(Data(saved), "contents.xml").find("Caf\xC3\xA9"), std::string::npos);
         }},
        {"a root that is no document",
         packageOf("<?xml version=\"1.0\"?><styles><branch/></styles>"),
         1,
         {"not a document"},
         nullptr},
        {"an entity loop",
         packageOf("<?xml version=\"1.0\"?><!DOCTYPE document [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]>"
                   "<document><branch><title>&a;</title></branch><branch><title>kept</title></branch></document>"),
         1,
         {"cannot open '", "': its XML entities refer to themselves or expand beyond bounds\n"},
         nullptr},
        {"an exponential entity",
         packageOf("<?xml version=\"1.0\"?><!DOCTYPE document [<!ENTITY a \"aaaaaaaaaa\">"
                   "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                   "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                   "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                   "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>"
                   "<document><branch><title>&i;</title></branch></document>"),
         1,
         {"': its XML entities refer to themselves or expand beyond bounds\n"},
         nullptr},
        {"100,000 levels deep",
         packageOf(nested(100000)),
         0,
         {},
         [](const std::string& saved) {
             const std::string contents = packagetest::entry(Data(saved), "contents.xml");
             size_t branches = 0;
             for (size_t at = contents.find("<branch"); at != std::string::npos; at = contents.find("<branch", at + 1))
                 ++branches;
             EXPECT_EQ(branches, 100000u);
             EXPECT_NE(contents.find(" level=\"99999\""), std::string::npos);
         }},
        {"deeper than the bound",
         packageOf(nested(platform::XMLDocumentMaximumDepth)),
         1,
         {"': its elements are nested more than 200000 levels deep\n"},
         nullptr},
        {"a priority out of range",
         withContents([](std::string text) {
             return replaced(text, "<branch level=\"0\"", "<branch priority=\"4294967796\" level=\"0\"");
         }),
         3,
         {"\"4294967796\" of \"priority\" is out of range"},
         [](const std::string& saved) {
             EXPECT_EQ(packagetest::entry(Data(saved), "contents.xml").find("priority"), std::string::npos);
         }},
        {"a percentage out of range",
         withContents([](std::string text) {
             return replaced(text, "<branch level=\"0\"", "<branch percentcomplete=\"-1e23\" level=\"0\"");
         }),
         3,
         {"\"-1e23\" of \"percentcomplete\" is out of range"},
         [](const std::string& saved) {
             EXPECT_EQ(packagetest::entry(Data(saved), "contents.xml").find("percentcomplete"), std::string::npos);
         }},
        {"a date of month 13",
         withContents([](std::string text) {
             return replaced(text, "<branch level=\"0\"", "<branch start=\"2024-13-01T00:00:00\" level=\"0\"");
         }),
         3,
         {"2024-13-01T00:00:00"},
         [](const std::string& saved) {
             EXPECT_EQ(packagetest::entry(Data(saved), "contents.xml").find("2024-13"), std::string::npos);
         }},
        {"a schema location without extension",
         withContents([](std::string text) { return replaced(text, "\"contents.xsd\"", "\"a\""); }),
         0,
         {},
         savedWithout({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("in.zvd");
        const std::string out = folder.file("out.zvd");
        std::filesystem::remove(out);
        ASSERT_TRUE(Data(c.bytes).writeToFile(path));
        auto result = run(plexmora, {path, "--save-as", out}, true);
        EXPECT_EQ(result.status, c.status) << result.output;
        for (const auto& message : c.messages)
            EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
        if (c.status == 0) {
            EXPECT_EQ(result.output.find("warning"), std::string::npos) << result.output;
        }
        if (c.checkSaved) {
            ASSERT_TRUE(std::filesystem::exists(out));
            c.checkSaved(Data::contentsOfFile(out).string());
        } else {
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        // Saving a document that opened with losses over its own file needs --force.
        if (c.status == 3) {
            auto refused = run(plexmora, {path, "--save-as", path}, true);
            EXPECT_EQ(refused.status, 1);
            EXPECT_NE(refused.output.find("give --force"), std::string::npos);
            EXPECT_EQ(Data::contentsOfFile(path).string(), c.bytes);
            EXPECT_EQ(run(plexmora, {"--force", path, "--save-as", path}).status, 3);
            EXPECT_NE(Data::contentsOfFile(path).string(), c.bytes);
        }
    }
}

TEST_F(HostileDocumentTest, ADeepMapPrintsItsWholeOutlineInProportionToItsSize) {
    const std::string path = folder.file("deep.zvd");
    ASSERT_TRUE(Data(packageOf(nested(100000))).writeToFile(path));
    auto result = run(plexmora, {path});
    EXPECT_EQ(result.status, 0);
    // Indented two spaces a level down to level 100; deeper lines name their level.
    EXPECT_NE(result.output.find("\n" + std::string(200, ' ') + "x\n" + std::string(200, ' ') + "(level 101) x\n"),
              std::string::npos);
    EXPECT_TRUE(result.output.ends_with("\n" + std::string(200, ' ') +
                                        "(level 99999) x\n100000 branches, 0 notes, 0 pictures, 0 connections\n"));
    EXPECT_LT(result.output.size(), 100000u * 220);
}

TEST_F(HostileDocumentTest, FilesThatAreNoPackagesAreRefusedBeforeReading) {
    const std::string big = folder.file("big.zvd");
    // Sparse: it takes no room, but claims more than 4 GiB.
    ASSERT_TRUE(Data("PK").writeToFile(big));
    ASSERT_EQ(::truncate(big.c_str(), (off_t(4) << 30) + 1), 0);
    std::filesystem::create_directory(folder.path() / "folder.zvd");
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/dev/zero", "plexmora: cannot open '/dev/zero': it is not a regular file\n"},
        {"/dev/null", "plexmora: cannot open '/dev/null': it is not a regular file\n"},
        {big, "plexmora: cannot open '" + big + "': it is larger than 4 GiB\n"},
        {folder.file("folder.zvd"), "plexmora: cannot open '" + folder.file("folder.zvd") + "': it is a folder\n"},
    };
    for (const auto& c : cases) {
        auto result = run(plexmora, {c.path}, true);
        EXPECT_EQ(result.status, 1) << c.path;
        EXPECT_EQ(result.output, c.message);
    }
}

TEST_F(HostileDocumentTest, OptionsEndAtTwoDashesAndOneDashIsStandardInput) {
    const std::string dashed = folder.file("-n.zvd");
    ASSERT_TRUE(Data(welcomeBytes()).writeToFile(dashed));
    // The working folder goes back before the temporary folder goes: later tests name files from it.
    struct WorkingFolder {
        std::filesystem::path saved = std::filesystem::current_path();
        ~WorkingFolder() { std::filesystem::current_path(saved); }
    } workingFolder;
    std::filesystem::current_path(folder.path());
    EXPECT_EQ(run(plexmora, {"-n.zvd"}, true).status, 2);
    EXPECT_EQ(run(plexmora, {"--", "-n.zvd"}).status, 0);
    EXPECT_EQ(run(plexmora, {"--", "--help"}, true).output,
              "plexmora: cannot open '--help': No such file or directory\n");

    auto piped = run(plexmora, {"-", "--save-as", "copy.zvd"}, false, dashed);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.output, run(plexmora, {"--", "-n.zvd"}).output);
    EXPECT_EQ(run(plexmora, {"copy.zvd"}).output, piped.output);
    EXPECT_EQ(run(plexmora, {"-n.zvd", "--save-as", "-"}, true).status, 2);
}
