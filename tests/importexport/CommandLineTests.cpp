#include "ImportHelpers.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXReferenceNode.h"
#include "utilities/HSZipArchive.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome run(const std::string& arguments) {
    Outcome outcome;
    FILE* pipe = popen((std::string(PLEXMORA_PROGRAM) + " " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        outcome.output.append(buffer, n);
    int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace

TEST(CommandLine, OpensByContentAndExports) {
    testsupport::TemporaryFolder folder;
    // A FreeMind map under a name that says nothing of its format.
    ASSERT_TRUE(platform::Data("<map><node TEXT=\"Root\"><node TEXT=\"Child\"/></node></map>")
                    .writeToFile(folder.file("map.data")));
    auto opened = run("'" + folder.file("map.data") + "' --export '" + folder.file("out.opml") + "'");
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_EQ(opened.output.substr(0, 13), "Root\n  Child\n");
    auto back = run("'" + folder.file("out.opml") + "' --export '" + folder.file("out.xml") + "' --type project");
    EXPECT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(back.output.substr(0, 13), "Root\n  Child\n");
    auto project = run("'" + folder.file("out.xml") + "' --export '" + folder.file("map.xml") + "'");
    EXPECT_EQ(project.status, 0) << project.output;
    EXPECT_EQ(importtest::importData(platform::Data::contentsOfFile(folder.file("map.xml")), "Plexmora XML Document")
                  .document->allBranches()
                  .size(),
              2u);

    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } failures[] = {
        {"'" + folder.file("map.data") + "' --export '" + folder.file("x") + "' --type bogus", 1, "Unknown export type"},
        {"'" + folder.file("map.data") + "' --type opml", 2, "--type needs --export"},
        {"'" + folder.file("map.data") + "' --export", 2, "--export needs a value"},
        {"'" + folder.file("out.opml") + "' --export '" + folder.file("none/x.opml") + "'", 1, "cannot export"},
    };
    ASSERT_TRUE(platform::Data("not a map").writeToFile(folder.file("bad.mm")));
    for (const auto& failure : failures) {
        auto outcome = run(failure.arguments);
        EXPECT_EQ(outcome.status, failure.status) << failure.arguments;
        EXPECT_NE(outcome.output.find(failure.message), std::string::npos) << outcome.output;
    }
    auto bad = run("'" + folder.file("bad.mm") + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("cannot open"), std::string::npos) << bad.output;
}

// A save of an imported map, whose branches come without identifiers, writes each branch with one, as a window's
// save does, and the preview drawn after the contents.
TEST(CommandLine, ASavedImportGivesEveryBranchAnIdentifierAndAPreview) {
    testsupport::TemporaryFolder folder;
    ASSERT_TRUE(platform::Data("<map><node TEXT=\"Root\"><node TEXT=\"A\"><node TEXT=\"A1\"/></node>"
                               "<node TEXT=\"B\"/></node></map>")
                    .writeToFile(folder.file("map.mm")));
    auto saved = run("'" + folder.file("map.mm") + "' --save-as '" + folder.file("map.zvd") + "'");
    ASSERT_EQ(saved.status, 0) << saved.output;
    auto package = HSZipArchive::withData(platform::Data::contentsOfFile(folder.file("map.zvd")));
    ASSERT_TRUE(package);
    const std::string contents = package->dataByPath("contents.xml")->string();
    size_t branches = 0, identified = 0;
    for (size_t at = contents.find("<branch"); at != std::string::npos; at = contents.find("<branch", at + 1)) {
        if (contents.compare(at, 8, "<branch ") != 0 && contents.compare(at, 8, "<branch>") != 0)
            continue;
        ++branches;
        identified += contents.compare(at, 13, "<branch uid=\"") == 0;
    }
    EXPECT_EQ(branches, 4u) << contents;
    EXPECT_EQ(identified, branches) << contents;
    EXPECT_TRUE(package->dataByPath("preview"));
}

// Exports of a project carry the planned dates, not the dates the file last stored: a copy of the example whose
// summary "Website relaunch" is stored as ending on its first day exports its plan, which runs to 30 April.
TEST(CommandLine, ProjectExportsShowThePlannedDates) {
    testsupport::TemporaryFolder folder;
    auto example = HSZipArchive::withFilePath("examples/project.zvd");
    ASSERT_TRUE(example);
    std::string contents = example->dataByPath("contents.xml").value().string();
    const std::string planned = "end=\"Y2026/4/30 17:0:0\"";
    const size_t rootEnd = contents.find(planned);
    ASSERT_NE(rootEnd, std::string::npos) << "the example is saved planned";
    contents.replace(rootEnd, planned.size(), "end=\"Y2026/3/2 17:0:0\"");
    example->setDataForFilePath(platform::Data(contents), "contents.xml");
    const std::string stale = folder.file("stale.zvd");
    ASSERT_TRUE(example->getZipData().take().writeToFile(stale));

    auto exported = run("'" + stale + "' --export '" + folder.file("plan.xml") + "'");
    ASSERT_EQ(exported.status, 0) << exported.output;
    const std::string xml = platform::Data::contentsOfFile(folder.file("plan.xml")).string();
    EXPECT_NE(xml.find("End=\"2026-04-30T17:00:00\""), std::string::npos);
    // The stored file itself is left as it is.
    EXPECT_NE(run("'" + stale + "' --outline").output.find("Website relaunch [43 days?, 2026-03-02T08:00:00 - "
                                                           "2026-03-02T17:00:00]"),
              std::string::npos);
}

TEST(CommandLine, PackAndGoCopiesFilesOfTheDocumentsOwnFolder) {
    testsupport::TemporaryFolder folder;
    // A map that links README.md beside it: a file of the document's own folder goes to the zip's top.
    {
        auto document = std::make_shared<QXDocumentNode>();
        auto root = std::make_shared<QXBranchNode>();
        document->addRootBranch(root);
        root->setTitle("Welcome");
        root->addAttachmentWithType(QXAttachmentFile)->setTargetRef("file:README.md");
        auto data = document->zipData();
        ASSERT_TRUE(data && data->writeToFile(folder.file("Welcome.zvd"), true));
        std::ofstream(folder.file("README.md")) << "# Read me\n";
    }
    auto packed = run("'" + folder.file("Welcome.zvd") + "' --pack-and-go '" + folder.file("Welcome.zip") + "'");
    ASSERT_EQ(packed.status, 0) << packed.output;
    bool ok = false;
    const std::string listing = testsupport::commandOutput(
        "python3 -c 'import sys,zipfile; print(sorted(zipfile.ZipFile(sys.argv[1]).namelist()))' " +
            testsupport::shellQuoted(folder.file("Welcome.zip")),
        &ok);
    ASSERT_TRUE(ok) << listing;
    EXPECT_NE(listing.find("'README.md', 'Welcome.zvd', 'Welcome.zvdx'"), std::string::npos)
        << listing;
}

namespace {

// A cross-platform document of one branch with the given branch content and extra package entries.
void writeZVDX(const std::string& path, const std::string& branchContent,
               const std::vector<std::pair<std::string, std::string>>& entries, const char* mainPart = nullptr) {
    HSZipArchive archive;
    const std::string main = mainPart ? mainPart
                                      : "<HLDocument3><document OId=\"{D}\"><docnode><subbranches.list><branch "
                                        "OId=\"{B}\"><branchcontent.list><branchtext><properties.list><p "
                                        "n=\"branchtext.text\" v=\"Root\"/></properties.list></branchtext>"
                                        "</branchcontent.list>" +
                                            branchContent + "</branch></subbranches.list></docnode></document>"
                                                            "</HLDocument3>";
    archive.setDataForFilePath(platform::Data(main), "PlexmoraData");
    for (const auto& [name, bytes] : entries)
        archive.setDataForFilePath(platform::Data(bytes), name);
    ASSERT_TRUE(archive.getZipData().take().writeToFile(path));
}

} // namespace

TEST(CommandLine, CrossPlatformDocumentsOpenWithTheirAttachments) {
    testsupport::TemporaryFolder folder;
    const std::string input = folder.file("With files.zvdx"), saved = folder.file("saved.zvd");
    writeZVDX(input,
              "<branchresources.list><attachment><filehandle streamname=\"Resources\\notes.txt\" "
              "filepath=\"Resources\\notes.txt\" embed=\"-1\"/><properties.list><p n=\"attachment.text\" "
              "v=\"notes.txt\"/></properties.list></attachment></branchresources.list>",
              {{"Resources/notes.txt", "attached text"}});
    auto opened = run("'" + input + "' --save-as '" + saved + "'");
    ASSERT_EQ(opened.status, 0) << opened.output;
    EXPECT_EQ(opened.output.substr(0, 5), "Root\n") << opened.output;
    EXPECT_EQ(opened.output.find("Resource is NULL"), std::string::npos) << opened.output;
    // The attachment is packed into the document: nothing points into a folder that is gone.
    auto package = HSZipArchive::withData(platform::Data::contentsOfFile(saved));
    ASSERT_TRUE(package);
    const std::string contents = package->dataByPath("contents.xml")->string();
    EXPECT_EQ(contents.find("file:"), std::string::npos) << contents;
    const size_t local = contents.find("target=\"local:");
    ASSERT_NE(local, std::string::npos) << contents;
    const std::string entry = contents.substr(local + 14, contents.find('"', local + 14) - local - 14);
    ASSERT_TRUE(package->dataByPath(entry)) << entry;
    EXPECT_EQ(package->dataByPath(entry)->string(), "attached text");
}

TEST(CommandLine, DamagedCrossPlatformDocumentsAreRefusedWithTheirReason) {
    testsupport::TemporaryFolder folder;
    // A damaged main part: the message names the user's file, the part and the parser's reason.
    const std::string damaged = folder.file("My map.zvdx");
    writeZVDX(damaged, "", {}, "<HLDocument3><document><docnode>");
    auto refused = run("'" + damaged + "'");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("My map.zvdx/PlexmoraData"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("line 1: "), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("CLError"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("_input"), std::string::npos) << refused.output;

    // Members declaring more than the package may inflate to are refused before any of them is read.
    const std::string bomb = folder.file("bomb.zvdx");
    writeZVDX(bomb, "", {{"Resources/picture.png", std::string(4096, '\0')}});
    std::string bytes = platform::Data::contentsOfFile(bomb).string();
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        if (bytes.compare(at + 46, 21, "Resources/picture.png") != 0)
            continue;
        const uint32_t declared = 1u << 30;
        for (int i = 0; i < 4; ++i)
            bytes[at + 24 + i] = static_cast<char>(declared >> (8 * i));
    }
    ASSERT_TRUE(platform::Data(bytes).writeToFile(bomb));
    auto bombed = run("'" + bomb + "'");
    EXPECT_EQ(bombed.status, 1) << bombed.output;
    EXPECT_NE(bombed.output.find("would inflate to more than 256 MB"), std::string::npos) << bombed.output;
    EXPECT_EQ(bombed.output.find("Resource is NULL"), std::string::npos) << bombed.output;
}
