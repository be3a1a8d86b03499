#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Data.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// A package large enough that the program restarts itself with a heap of large pages before opening it: the restart
// must hand the arguments and the output over whole, and leave a heap setting the caller gave alone.

namespace {

using testsupport::commandOutput;
using testsupport::shellQuoted;

// Titles that compress badly, so that a package past the restart's threshold (128 KiB) needs few branches.
std::string writeLargePackage(const std::string& path) {
    auto document = std::make_shared<QXDocumentNode>();
    auto root = std::make_shared<QXBranchNode>();
    root->setTitle("Large map");
    document->addRootBranch(root);
    std::vector<std::shared_ptr<QXBranchNode>> mains;
    uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (int area = 0; area < 20; ++area) {
        auto main = std::make_shared<QXBranchNode>();
        main->setTitle("Area " + std::to_string(area));
        std::vector<std::shared_ptr<QXBranchNode>> children;
        for (int i = 0; i < 700; ++i) {
            char title[40];
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            std::snprintf(title, sizeof title, "Topic %016llx", static_cast<unsigned long long>(seed));
            auto child = std::make_shared<QXBranchNode>();
            child->setTitle(title);
            children.push_back(child);
        }
        main->setBranches(children);
        mains.push_back(main);
    }
    root->setBranches(mains);
    auto package = document->zipData(nullptr);
    if (!package || !package->writeToFile(path))
        return {};
    return path;
}

// The program's layout of the package with the environment settings before it, the generated identifiers left out.
std::string layoutWith(const std::string& settings, const std::string& package, bool* succeeded) {
    const std::string output = commandOutput(settings + " " + std::string(PLEXMORA_PROGRAM) + " " +
                                                 shellQuoted(package) + " --layout-json 2>/dev/null",
                                             succeeded);
    return std::regex_replace(output, std::regex("\"id\": \"[^\"]*\""), "\"id\"");
}

} // namespace

TEST(LargeMapCommandLineTest, TheRestartedProgramLaysOutAsTheProgramWithoutIt) {
    testsupport::TemporaryFolder folder;
    const std::string package = writeLargePackage(folder.file("large.zvd"));
    ASSERT_FALSE(package.empty());
    ASSERT_GE(std::filesystem::file_size(package), 128u * 1024) << "too small to restart the program";

    bool plainRan = false;
    const std::string plain = layoutWith("PLEXMORA_SMALL_PAGES=1", package, &plainRan);
    ASSERT_TRUE(plainRan);
    EXPECT_NE(plain.find("\"title\": \"Area 19\""), std::string::npos);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 14'021 + 2);
    // Restarted; a caller's own heap setting, which is kept; other settings of the caller's, beside which the
    // restart adds its own.
    for (const char* settings : {"env -u PLEXMORA_SMALL_PAGES", "GLIBC_TUNABLES=glibc.malloc.hugetlb=0",
                                 "GLIBC_TUNABLES=glibc.malloc.tcache_count=3"}) {
        bool ran = false;
        EXPECT_EQ(layoutWith(settings, package, &ran), plain) << settings;
        EXPECT_TRUE(ran) << settings;
    }
}

// Output that the device does not take fails the run with the reason, whether the map is small (written at the end)
// or large (written as it is laid out), as its layout or its outline.
TEST(LargeMapCommandLineTest, OutputThatCannotBeWrittenFailsTheRun) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    testsupport::TemporaryFolder folder;
    const std::string large = writeLargePackage(folder.file("large.zvd"));
    ASSERT_FALSE(large.empty());
    for (const std::string& package : {testsupport::fixturePath("../../examples/welcome.zvd"), large})
        for (const char* option : {"--layout-json", ""}) {
            const std::string command = std::string(PLEXMORA_PROGRAM) + " " + shellQuoted(package) + " " + option +
                                        " 2>&1 >/dev/full; echo \"exit status $?\"";
            const std::string errors = commandOutput(command);
            EXPECT_EQ(errors, "plexmora: cannot write standard output: No space left on device\nexit status 1\n")
                << command;
        }
}
