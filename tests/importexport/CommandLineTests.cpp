#include "ImportHelpers.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>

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
        {"'" + folder.file("map.data") + "' --export '" + folder.file("x") + "' --type word", 1, "Unknown export type"},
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

TEST(CommandLine, PackAndGoCopiesFilesOfTheDocumentsOwnFolder) {
    testsupport::TemporaryFolder folder;
    // The welcome map links README.md beside it: a file of the document's own folder goes to the zip's top.
    auto packed = run("examples/welcome.zvd --pack-and-go '" + folder.file("Welcome.zip") + "'");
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
