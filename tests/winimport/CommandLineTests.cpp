/*
 * Runs the plexmora program as a child process and checks its exit status, the outline it prints
 * and the files it leaves in a temporary folder. One test writes an in-memory Windows document to
 * disk, has the program save it as a package, then reads contents.xml back by XPath and compares
 * it with the sample's own ids. The others export the welcome map to the Windows format, import it
 * again, and try overwriting and refused option combinations. The expected statuses are 0 for
 * success, 1 for failure, 2 for wrong usage and 3 for a document opened with remarks.
 */
#include "WINSampleDocument.h"

#include "support/TestSupport.h"

#include "platform/xml/XMLDocument.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>

using testsupport::TemporaryFolder;

namespace {

// Runs plexmora; standard output and the exit status.
std::string runPlexmora(const std::string& arguments, int& status) {
    // The string goes through a shell, so callers must quote paths with shellQuoted. Standard
    // error is dropped so that only the outline is compared.
    const std::string command = std::string(PLEXMORA_PROGRAM) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    // Reads to the end before pclose, so the child can finish writing instead of being cut off by
    // a closed pipe.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose waits for the child and returns a wait status, not the exit code; a raw 0x0300
    // becomes 3 here.
    status = WEXITSTATUS(pclose(pipe));
    return output;
}

// Takes the first match. A failed query and an empty result both give "(none)", so a comparison
// fails readably instead of indexing an empty list.
std::string xpathText(const platform::XMLDocument& document, const std::string& xpath) {
    auto nodes = document.nodesForXPath(xpath);
    return nodes && !nodes->empty() ? (*nodes)[0].stringValue() : std::string("(none)");
}

} // namespace

TEST(WindowsImportCommandLine, OutlineAndSavedDocument) {
    wintest::Sample sample;
    wintest::sampleDocument(sample);
    TemporaryFolder folder;
    const std::string input = folder.file("Sample map.qxp");
    ASSERT_TRUE(wintest::repository({{"QuennixData", sample.stream.bytes()}}, true).writeToFile(input));
    const std::string saved = folder.file("saved.zvd");
    int status = -1;
    const std::string outline =
        runPlexmora("--save-as " + testsupport::shellQuoted(saved) + " " + testsupport::shellQuoted(input), status);
    // Opened with the general import warning: status 3, as any document opened with remarks.
    EXPECT_EQ(status, 3);
    EXPECT_EQ(outline, "Root topic\n"
                       "  First child\n"
                       "  Second child\n"
                       "    Grandchild\n"
                       "Second root\n"
                       "5 branches, 2 notes, 2 pictures, 3 connections\n");

    auto archive = HSZipArchive::withFilePath(saved);
    ASSERT_TRUE(archive);
    auto contents = archive->dataByPath("contents.xml");
    ASSERT_TRUE(contents);
    auto xml = platform::XMLDocument::withData(*contents);
    ASSERT_TRUE(xml);
    const std::string root = "/document/branch[1]";
    EXPECT_EQ(xpathText(xml, root + "/@uid"), sample.root->id());
    EXPECT_EQ(xpathText(xml, "//*[@uid='" + sample.secondChild->id() + "']/title"), "Second child");
    EXPECT_EQ(xpathText(xml, root + "/connection/@target"), "branch:" + sample.secondChild->id());
    EXPECT_EQ(xpathText(xml, root + "/reference[@title='Website']/@target"), "https://example.com/page");
    EXPECT_EQ(xpathText(xml, root + "/reference[@title='Picture link']/link/@target"), "https://example.com/pic.png");
    EXPECT_EQ(xpathText(xml, root + "/note[2]/title"), "Old note");
    EXPECT_EQ(xpathText(xml, root + "/@start"), "Y2012/5/3");
    EXPECT_EQ(xpathText(xml, "/document/comment[1]/connection/@target"), "branch:" + sample.root->id());
    // The saved part is a valid package part.
    if (testsupport::hasTool("xmllint")) {
        // xmllint is given a path, so the part taken from the archive is first written out as a
        // file of its own.
        const std::string part = folder.file("contents.xml");
        ASSERT_TRUE(contents->writeToFile(part));
        bool valid = false;
        testsupport::commandOutput(
            "xmllint --noout --schema " +
                testsupport::shellQuoted(std::string(PLEXMORA_SOURCE_DIR) + "/resources/XMLSchema/contents.xsd") + " " +
                testsupport::shellQuoted(part) + " 2>&1",
            &valid);
        EXPECT_TRUE(valid);
    }

    // Damaged files: a clear reason and status 1.
    auto bytes = sample.stream.bytes();
    // This file holds the bare object stream less its last three bytes, without the repository
    // that wraps the input above.
    bytes.resize(bytes.size() - 3);
    const std::string damaged = folder.file("damaged.qxp");
    ASSERT_TRUE(platform::Data(bytes).writeToFile(damaged));
    // Not run through runPlexmora, which discards standard error; here both streams are searched
    // for the reason.
    const std::string command = std::string(PLEXMORA_PROGRAM) + " " + testsupport::shellQuoted(damaged) + " 2>&1";
    bool succeeded = true;
    const std::string message = testsupport::commandOutput(command, &succeeded);
    EXPECT_FALSE(succeeded);
    EXPECT_NE(message.find("failed to parse Windows document file"), std::string::npos) << message;
}

TEST(WindowsExportCommandLine, WelcomeMapExportsAndOpensAgain) {
    TemporaryFolder folder;
    const std::string welcome = testsupport::shellQuoted(std::string(PLEXMORA_SOURCE_DIR) + "/examples/welcome.zvd");
    const std::string exported = folder.file("welcome.qxp");
    int status = -1;
    const std::string outline = runPlexmora(welcome + " --export " + testsupport::shellQuoted(exported), status);
    EXPECT_EQ(status, 0);
    // Read back by the Windows-document import: the same outline, with the import's remark (status 3).
    EXPECT_EQ(runPlexmora(testsupport::shellQuoted(exported), status), outline);
    EXPECT_EQ(status, 3);
    // --type qxp writes the same format whatever the name.
    const std::string named = folder.file("welcome.bin");
    runPlexmora(welcome + " --type qxp --export " + testsupport::shellQuoted(named), status);
    EXPECT_EQ(status, 0);
    // Only the lengths are compared, not the bytes.
    EXPECT_EQ(platform::Data::contentsOfFile(named).length(), platform::Data::contentsOfFile(exported).length());
    // An independent reader of the byte layout walks the whole stream.
    if (testsupport::hasTool("python3")) {
        bool succeeded = false;
        const std::string listing = testsupport::commandOutput(
            "python3 " +
                testsupport::shellQuoted(std::string(PLEXMORA_SOURCE_DIR) + "/tests/winimport/read_object_stream.py") +
                " " + testsupport::shellQuoted(exported) + " 2>&1",
            &succeeded);
        EXPECT_TRUE(succeeded) << listing;
        // The newlines on both sides make the search match a whole line, so "CNode 6" cannot be
        // satisfied by "CNode 60".
        EXPECT_NE(listing.find("\nCMindMapDoc 1\n"), std::string::npos) << listing;
        EXPECT_NE(listing.find("\nCNode 6\n"), std::string::npos) << listing;
        EXPECT_NE(listing.find("\nCNoteTextView 1\n"), std::string::npos) << listing;
    }
    // Over its own file only with --force: what the import lost would be lost from the file.
    const auto before = platform::Data::contentsOfFile(exported);
    const std::string quoted = testsupport::shellQuoted(exported);
    runPlexmora(quoted + " --export " + quoted, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(platform::Data::contentsOfFile(exported), before);
    runPlexmora("--force " + quoted + " --export " + quoted, status);
    // Forcing permits the overwrite but does not silence the import's remark, so the status is 3
    // and not 0.
    EXPECT_EQ(status, 3);
}

TEST(WindowsExportCommandLine, WrongCombinationsAreUsageErrors) {
    TemporaryFolder folder;
    const std::string welcome = testsupport::shellQuoted(std::string(PLEXMORA_SOURCE_DIR) + "/examples/welcome.zvd");
    const std::string target = testsupport::shellQuoted(folder.file("out.qxp"));
    // In turn: a type other than the Windows format for a .qxp target, that format to standard
    // output, and that format with a template or a scale.
    for (const std::string& arguments : std::vector<std::string>{
             "--export " + target + " --type opml", "--export - --type qxp",
             "--export " + target + " --type qxp --template Standard", "--export " + target + " --scale 2"}) {
        int status = -1;
        runPlexmora(arguments + " " + welcome, status);
        EXPECT_EQ(status, 2) << arguments;
    }
    // A usage error must be found before the target is created.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.qxp")));
}
