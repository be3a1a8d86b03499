#include "OfficeTestSupport.h"

#include "officexml/LibreOfficeConversion.h"
#include "officexml/LibreOfficeSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// A profile folder, a work folder and the way LibreOffice is found, all the test's own. The kept LibreOffice of
// the test's own run is ended before and after, and then leaves nothing in the temporary folder.
class LibreOfficeConversion : public ::testing::Test {
protected:
    testsupport::TemporaryFolder cache, temporary;
    testsupport::ScopedEnvironment cacheHome{"XDG_CACHE_HOME", cache.path().string()};
    testsupport::ScopedEnvironment tmp{"TMPDIR", temporary.path().string()};

    void SetUp() override { officexml::LibreOfficeSession::shared().stop(); }
    void TearDown() override {
        officexml::LibreOfficeSession::shared().stop();
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
    }

    // Work folders of conversions, not the kept LibreOffice's.
    bool workFoldersLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(temporary.path()))
            if (entry.path().filename().string().rfind("plexmora-office-session-", 0) != 0)
                return true;
        return false;
    }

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
    // Sets up a profile when asked to, ends at once when asked to stay running, fails every conversion, and counts
    // the runs of each kind.
    fakeProgram("for a; do case \"$a\" in -env:UserInstallation=file://*) p=${a#-env:UserInstallation=file://};; "
                "--terminate_after_init) /bin/mkdir -p \"$p/user\"; echo '<oor:items></oor:items>' > "
                "\"$p/user/registrymodifications.xcu\"; echo init >> " + runs + "; exit 0;; "
                "--accept=*) echo serve >> " + runs + "; exit 0;; esac; done\n"
                "echo convert >> " + runs + "; exit 1",
                path);
    std::string reason;
    EXPECT_FALSE(officexml::convertWithLibreOffice(kText, "doc", "rtf", "rtf", reason));
    EXPECT_EQ(reason, "LibreOffice failed while converting it.");
    // A LibreOffice that does not stay running is run alone; a fresh profile is not made again for the same
    // failure.
    EXPECT_EQ(Data::contentsOfFile(runs).string(), "init\nserve\nconvert\n");
    EXPECT_FALSE(workFoldersLeft());
    reason.clear();
    // Not tried again in the same run.
    EXPECT_FALSE(officexml::convertWithLibreOffice(kText, "doc", "rtf", "rtf", reason));
    EXPECT_EQ(Data::contentsOfFile(runs).string(), "init\nserve\nconvert\nconvert\ninit\nconvert\n");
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
    // The kept LibreOffice runs on a copy made when it started: the next one finds the damage.
    officexml::LibreOfficeSession::shared().stop();
    text = officexml::convertWithLibreOffice(rtf, "rtf", "txt:Text (encoded):UTF8", "txt", reason);
    ASSERT_TRUE(text) << reason;
    EXPECT_NE(Data::contentsOfFile(registry).string().find("ooSetupLastVersion"), std::string::npos);
    const unsigned char signatureOnly[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0};
    EXPECT_FALSE(officexml::convertWithLibreOffice(Data(signatureOnly, sizeof signatureOnly), "doc", "rtf", "rtf", reason));
    EXPECT_EQ(reason, "LibreOffice could not read it as a document.");
    EXPECT_FALSE(workFoldersLeft());
}

// The real LibreOffice: conversions in a run go through one kept LibreOffice, and when the program ends, by
// exiting or by being killed, its processes, its folder and the sockets it listened on go with it.
TEST_F(LibreOfficeConversion, KeptLibreOfficeEndsWithTheProgram) {
    if (!testsupport::hasTool("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "exited");
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            std::string message, reason;
            const Data rtf(std::string_view("{\\rtf1\\ansi Kept\\par}"));
            auto first = officexml::convertWithLibreOffice(rtf, "rtf", "txt:Text (encoded):UTF8", "txt", reason);
            const pid_t group = officexml::LibreOfficeSession::shared().processGroup();
            auto second = officexml::convertWithLibreOffice(rtf, "rtf", "txt:Text (encoded):UTF8", "txt", reason);
            message = std::to_string(group) + "\n";
            message += first && second && second->string().find("Kept") != std::string::npos &&
                               officexml::LibreOfficeSession::shared().processGroup() == group
                           ? "converted\n"
                           : "failed: " + reason + "\n";
            for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
                message += Data::contentsOfFile(entry.path().string() + "/sockets").string();
            [[maybe_unused]] auto written = ::write(report[1], message.data(), message.size());
            ::close(report[1]);
            if (killed)
                ::pause();
            std::exit(0);
        }
        ::close(report[1]);
        std::string message;
        char buffer[4096];
        for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
            message.append(buffer, size_t(got));
        ::close(report[0]);
        if (killed)
            ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        std::istringstream lines(message);
        std::string groupLine, outcome;
        std::getline(lines, groupLine);
        std::getline(lines, outcome);
        EXPECT_EQ(outcome, "converted");
        const pid_t group = pid_t(std::atoi(groupLine.c_str()));
        ASSERT_GT(group, 0);
        // Its own pipe and the acceptor.
        std::vector<std::string> sockets;
        for (std::string socket; std::getline(lines, socket);)
            sockets.push_back(socket);
        EXPECT_GE(sockets.size(), 2u);
        auto allGone = [&] {
            if (!officexml::libreoffice::processGroupMembers(group).empty() || !std::filesystem::is_empty(temporary.path()))
                return false;
            for (const auto& socket : sockets)
                if (std::filesystem::exists(std::filesystem::symlink_status(socket)))
                    return false;
            return true;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!allGone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(officexml::libreoffice::processGroupMembers(group).empty());
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
        for (const auto& socket : sockets)
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(socket))) << socket;
    }
}

// A kept LibreOffice that was killed between conversions is started again for the next one.
TEST_F(LibreOfficeConversion, KilledKeptLibreOfficeIsStartedAgain) {
    if (!testsupport::hasTool("soffice"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    auto& session = officexml::LibreOfficeSession::shared();
    const Data rtf(std::string_view("{\\rtf1\\ansi Again\\par}"));
    std::string reason;
    ASSERT_TRUE(officexml::convertWithLibreOffice(rtf, "rtf", "txt:Text (encoded):UTF8", "txt", reason)) << reason;
    const pid_t first = session.processGroup();
    ASSERT_GT(first, 0);
    // Its office process alone, as a crash would end it; the next conversion comes once it has ended.
    std::vector<pid_t> killed;
    for (pid_t member : officexml::libreoffice::processGroupMembers(first))
        if (member != first && ::kill(member, SIGKILL) == 0)
            killed.push_back(member);
    auto alive = [&] {
        for (pid_t member : killed) {
            const auto status = officexml::libreoffice::processStatus(member);
            if (!status.empty() && status[0] != "Z" && status[0] != "X")
                return true;
        }
        return false;
    };
    const auto killedBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (alive() && std::chrono::steady_clock::now() < killedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(alive());
    auto text = officexml::convertWithLibreOffice(rtf, "rtf", "txt:Text (encoded):UTF8", "txt", reason);
    ASSERT_TRUE(text) << reason;
    EXPECT_NE(text->string().find("Again"), std::string::npos);
    EXPECT_NE(session.processGroup(), first);
    EXPECT_GT(session.processGroup(), 0);
    // The old group's watcher ends what is left of it on its own time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!officexml::libreoffice::processGroupMembers(first).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(officexml::libreoffice::processGroupMembers(first).empty());
}
