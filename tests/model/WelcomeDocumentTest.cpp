/*
 * Runs the built plexmora and makewelcome programs as child processes and checks their exit
 * status, their printed text and the files they leave. In each test makewelcome first writes a
 * fresh document into the fixture's folder, and plexmora is then run on it. Two of the tests put
 * the committed example through the same checks, so generator and committed file cannot drift
 * apart unnoticed. The example and the template pack are named by relative paths, so the tests
 * need a working directory that holds both.
 */
#include "../../apps/makewelcome/WelcomeDocument.h"

#include "CommandLineTestSupport.h"
#include "support/TestSupport.h"
#include "utilities/HSZipArchive.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

using commandline::builtProgram;
using commandline::run;

struct WelcomeDocumentTest : ::testing::Test {
    std::string plexmora = builtProgram("plexmora");
    std::string makewelcome = builtProgram("makewelcome");
    testsupport::TemporaryFolder folder;

    // A skip raised in SetUp keeps the test body from running, so the bodies may assume that both
    // programs exist.
    void SetUp() override {
        if (!std::filesystem::exists(plexmora) || !std::filesystem::exists(makewelcome))
            GTEST_SKIP() << "the programs are not built";
    }
};

} // namespace

TEST_F(WelcomeDocumentTest, RegeneratedAndCommittedDocumentsPrintTheOutline) {
    const std::string regenerated = folder.file("welcome.zvd");
    ASSERT_EQ(run(makewelcome, {regenerated}).status, 0);
    for (const std::string& path : {regenerated, std::string("examples/welcome.zvd")}) {
        auto printed = run(plexmora, {path});
        EXPECT_EQ(printed.status, 0) << path;
        EXPECT_EQ(printed.output, welcome::Outline) << path;
    }

    const std::string copy = folder.file("copy.zvd");
    // Saving does not replace printing: the outline is still expected on this run. The copy is
    // then opened by a further run, because a status of 0 alone would not show that the file can
    // be read.
    auto saved = run(plexmora, {regenerated, "--save-as", copy});
    EXPECT_EQ(saved.status, 0);
    EXPECT_EQ(saved.output, welcome::Outline);
    EXPECT_EQ(run(plexmora, {copy}).output, welcome::Outline);
}

TEST_F(WelcomeDocumentTest, ErrorsGiveTheReasonAndAStatus) {
    std::FILE* text = std::fopen(folder.file("notes.txt").c_str(), "w");
    std::fputs("not a package", text);
    std::fclose(text);
    ASSERT_EQ(run(makewelcome, {folder.file("welcome.zvd")}).status, 0);

    // Status 1 stands for a file that could not be opened or saved, status 2 for a command line
    // that makes no sense. Messages are prefixes, so the wording of the reason after the last
    // colon stays open.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {{folder.file("missing.zvd")}, 1, "plexmora: cannot open '" + folder.file("missing.zvd") + "': "},
        {{folder.file("notes.txt")}, 1, "plexmora: cannot open '" + folder.file("notes.txt") + "': "},
        {{folder.file("welcome.zvd"), "--save-as", folder.file("no/such/folder/out.zvd")},
         1,
         "plexmora: cannot save '" + folder.file("no/such/folder/out.zvd") + "': "},
        {{"--frobnicate"}, 2, "plexmora: unrecognised option '--frobnicate'"},
        {{folder.file("welcome.zvd"), "--save-as"}, 2, "plexmora: --save-as needs a file name"},
        {{}, 2, "plexmora: no document given"},
    };
    for (const auto& c : cases) {
        auto result = run(plexmora, c.arguments, true);
        EXPECT_EQ(result.status, c.status) << c.message;
        EXPECT_EQ(result.output.substr(0, c.message.size()), c.message);
        if (c.status == 1) { // a reason follows the colon
            // With a prefix of 40 characters, a line break at index 40 would mean an empty reason
            // and fails; index 41 or later passes.
            EXPECT_GT(result.output.find('\n'), c.message.size()) << result.output;
        }
    }
    // A failed save must not create the missing parent folders on its way.
    EXPECT_FALSE(std::filesystem::exists(folder.file("no")));
    // A display that is named but cannot be opened is an error, not the outline printed instead of a window.
    auto noDisplay =
        run("env", {"-u", "WAYLAND_DISPLAY", "DISPLAY=:4711", plexmora, folder.file("welcome.zvd")}, true);
    // env drops WAYLAND_DISPLAY for this child only, which leaves the unreachable DISPLAY as the
    // one display named.
    EXPECT_EQ(noDisplay.status, 1);
    EXPECT_EQ(noDisplay.output, "plexmora: no window system could be opened\n");
    EXPECT_EQ(run(plexmora, {"--version"}).status, 0);
    EXPECT_EQ(run(plexmora, {"--help"}).status, 0);
}

// The welcome map carries what it links: every export of it, and a pack-and-go, runs without a warning or a note, and
// its "Read me" attachment comes out with the map. So do the example and the copy the template pack holds.
TEST_F(WelcomeDocumentTest, EveryExportOfTheWelcomeMapIsClean) {
    const std::string regenerated = folder.file("welcome.zvd");
    ASSERT_EQ(run(makewelcome, {regenerated}).status, 0);
    const std::string fromPack = folder.file("template-welcome.zvd");
    // The pack is itself a zip archive. Its map is written out to a file because plexmora takes
    // paths.
    auto pack = HSZipArchive::withData(platform::Data::contentsOfFile("resources/Templates/DefaultAT.pack"));
    ASSERT_TRUE(pack);
    auto templateCopy = pack->dataByPath("Welcome.zvd");
    ASSERT_TRUE(templateCopy);
    ASSERT_TRUE(templateCopy->writeToFile(fromPack));
    for (const std::string& path : {regenerated, std::string("examples/welcome.zvd"), fromPack}) {
        for (const char* extension :
             {"docx", "pptx", "rtf", "rtfd", "png", "pdf", "svg", "opml", "html", "zvdx", "qxp", "xml"}) {
            // The name does not depend on the document, so the second and third maps export onto
            // the results of the one before and must stay just as silent.
            const std::string out = folder.file(std::string("out.") + extension);
            auto exported = run(plexmora, {path, "--export", out}, true);
            EXPECT_EQ(exported.status, 0) << path << " " << extension;
            EXPECT_EQ(exported.output, "") << path << " " << extension;
        }
        auto packed = run(plexmora, {path, "--pack-and-go", folder.file("welcome.zip")}, true);
        EXPECT_EQ(packed.status, 0) << path;
        EXPECT_EQ(packed.output, "") << path;
        // Removed so that the next document packs to a path where no archive stands.
        std::filesystem::remove(folder.file("welcome.zip"));
    }
    // The site holds the attachment beside its pages.
    bool found = false;
    // The iterator throws if there is no folder named "out", so an export that made no site fails
    // the test here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.file("out")))
        found = found || entry.path().filename() == "README.md";
    EXPECT_TRUE(found) << "the site carries no README.md";
}
