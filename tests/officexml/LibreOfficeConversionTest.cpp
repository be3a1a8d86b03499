#include "OfficeTestSupport.h"

#include "officexml/LibreOfficeConversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

// A profile folder, a work folder and the way LibreOffice is found, all the test's own.
class LibreOfficeConversion : public ::testing::Test {
protected:
    testsupport::TemporaryFolder cache, temporary;
    testsupport::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.path().string()};
    testsupport::ScopedEnvironment tmp{"TMPDIR", temporary.path().string()};

    bool workFoldersLeft() const { return !std::filesystem::is_empty(temporary.path()); }

    // A program named "soffice" in a folder of its own that PATH then names alone.
    void fakeProgram(const std::string& script, std::optional<testsupport::ScopedEnvironment>& path) {
        const std::string folder = cache.file("bin");
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/soffice") << "#!/bin/sh\n" << script << "\n";
        std::filesystem::permissions(folder + "/soffice", std::filesystem::perms::owner_all);
        path.emplace("PATH", folder);
    }
};

const Data kText(std::string_view("plain"));

} // namespace

// Without LibreOffice the reason says what to install, and the work folder is gone.
TEST_F(LibreOfficeConversion, MissingProgramIsNamed) {
    testsupport::ScopedEnvironment path("PATH", cache.file("nothing-here"));
    std::string reason;
    EXPECT_FALSE(officexml::convertWithLibreOffice(kText, "doc", "rtf", "rtf", reason));
    EXPECT_NE(reason.find("its program \"soffice\" was not found"), std::string::npos) << reason;
    EXPECT_FALSE(workFoldersLeft());
}

// A LibreOffice that fails with a kept profile makes the profile again for one more try; one that fails again
// is reported, and nothing is left behind.
TEST_F(LibreOfficeConversion, FailingRunsAreRetriedOnceWithAFreshProfileThenReported) {
    std::optional<testsupport::ScopedEnvironment> path;
    const std::string runs = cache.file("runs");
    // Sets up a profile when asked to, fails every conversion, and counts the runs of each kind.
    fakeProgram("for a; do case \"$a\" in -env:UserInstallation=file://*) p=${a#-env:UserInstallation=file://};; "
                "--terminate_after_init) /bin/mkdir -p \"$p/user\"; echo '<oor:items></oor:items>' > "
                "\"$p/user/registrymodifications.xcu\"; echo init >> " + runs + "; exit 0;; esac; done\n"
                "echo convert >> " + runs + "; exit 1",
                path);
    std::string reason;
    EXPECT_FALSE(officexml::convertWithLibreOffice(kText, "doc", "rtf", "rtf", reason));
    EXPECT_EQ(reason, "LibreOffice failed while converting it.");
    // A fresh profile is not made again for the same failure.
    EXPECT_EQ(Data::contentsOfFile(runs).string(), "init\nconvert\n");
    EXPECT_FALSE(workFoldersLeft());
    reason.clear();
    EXPECT_FALSE(officexml::convertWithLibreOffice(kText, "doc", "rtf", "rtf", reason));
    EXPECT_EQ(Data::contentsOfFile(runs).string(), "init\nconvert\nconvert\ninit\nconvert\n");
    EXPECT_FALSE(workFoldersLeft());
}

// The real LibreOffice: the profile is made on first use and kept; a damaged one is made again; a document it
// cannot read is named as such.
TEST_F(LibreOfficeConversion, ProfileIsKeptAndMadeAgainWhenDamaged) {
    if (!testsupport::hasTool("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const std::string registry = officexml::libreOfficeProfilePath() + "/user/registrymodifications.xcu";
    EXPECT_EQ(officexml::libreOfficeProfilePath().rfind(cache.path().string(), 0), 0u);
    const Data rtf(std::string_view("{\\rtf1\\ansi Kept profile\\par}"));
    std::string reason;
    auto text = officexml::convertWithLibreOffice(rtf, "rtf", "txt:Text (encoded):UTF8", "txt", reason);
    ASSERT_TRUE(text) << reason;
    EXPECT_NE(text->string().find("Kept profile"), std::string::npos);
    ASSERT_TRUE(std::filesystem::exists(registry));
    std::ofstream(registry) << "damaged";
    text = officexml::convertWithLibreOffice(rtf, "rtf", "txt:Text (encoded):UTF8", "txt", reason);
    ASSERT_TRUE(text) << reason;
    EXPECT_NE(Data::contentsOfFile(registry).string().find("ooSetupLastVersion"), std::string::npos);
    const unsigned char signatureOnly[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0};
    EXPECT_FALSE(officexml::convertWithLibreOffice(Data(signatureOnly, sizeof signatureOnly), "doc", "rtf", "rtf", reason));
    EXPECT_EQ(reason, "LibreOffice could not read it as a document.");
    EXPECT_FALSE(workFoldersLeft());
}
