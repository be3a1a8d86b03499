#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Data.h"

#include "support/TestSupport.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Data;

namespace {

using testsupport::kNobody;

std::string readText(const std::string& path) {
    return Data::contentsOfFile(path).string();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statOf(const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

} // namespace

TEST(AtomicFile, ReplacingAFileKeepsItsModeOwnerAndLinks) {
    testsupport::TemporaryFolder folder;
    const std::string file = folder.file("private.zvd");
    writeText(file, "old");
    ::chmod(file.c_str(), 0600);
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_TRUE(Data("new").writeToFile(file));
    EXPECT_EQ(readText(file), "new");
    EXPECT_EQ(statOf(file).st_mode & 07777, 0600u);
    if (::getuid() == 0) {
        EXPECT_EQ(statOf(file).st_uid, kNobody);
        EXPECT_EQ(statOf(file).st_gid, kNobody);
    }

    // A chain of links, one of them relative, is written through; every link stays a link.
    fs::create_directory(folder.path() / "sub");
    fs::create_symlink("../private.zvd", folder.path() / "sub" / "relative");
    fs::create_symlink(folder.path() / "sub" / "relative", folder.path() / "absolute");
    ASSERT_TRUE(Data("through").writeToFile(folder.file("absolute")));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "absolute"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "sub" / "relative"));
    EXPECT_EQ(readText(file), "through");
    EXPECT_EQ(statOf(file).st_mode & 07777, 0600u);

    // A dangling link makes the file it names.
    fs::create_symlink("made.zvd", folder.path() / "dangling");
    ASSERT_TRUE(Data("made").writeToFile(folder.file("dangling")));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "dangling"));
    EXPECT_EQ(readText(folder.file("made.zvd")), "made");

    // A loop of links is an error.
    fs::create_symlink("loop-b", folder.path() / "loop-a");
    fs::create_symlink("loop-a", folder.path() / "loop-b");
    platform::Error error;
    EXPECT_FALSE(Data("x").writeToFile(folder.file("loop-a"), true, &error));
    EXPECT_EQ(error.code, ELOOP);
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"absolute", "dangling", "loop-a", "loop-b", "made.zvd", "private.zvd", "sub"}));
}

TEST(AtomicFile, RefusesWhatIsNotARegularFile) {
    testsupport::TemporaryFolder folder;
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0644), 0);
    fs::create_directory(folder.path() / "folder");
    fs::create_symlink("/dev/null", folder.path() / "null-link");
    struct Case {
        std::string path;
        std::string reason;
    } cases[] = {
        {folder.file("pipe"), "It is not a regular file."}, {"/dev/null", "It is not a regular file."},
        {"/dev/full", "It is not a regular file."},         {folder.file("null-link"), "It is not a regular file."},
        {folder.file("folder"), "It is a folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto before = statOf(c.path);
        platform::Error error;
        EXPECT_FALSE(Data("x").writeToFile(c.path, true, &error));
        EXPECT_EQ(error.failureReason, c.reason);
        EXPECT_EQ(statOf(c.path).st_mode, before.st_mode);
        EXPECT_EQ(statOf(c.path).st_ino, before.st_ino);
    }
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"folder", "null-link", "pipe"}));
}

TEST(AtomicFile, AFolderWithoutRoomForATemporaryFileLeavesTheFileUnchanged) {
    testsupport::TemporaryFolder folder;
    const fs::path locked = folder.path() / "locked";
    fs::create_directory(locked);
    const std::string file = (locked / "doc.zvd").string();
    writeText(file, "old");
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(locked.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    }
    ::chmod(file.c_str(), 0644);
    ::chmod(locked.c_str(), 0555);
    const int status = testsupport::statusInChild(
        [&] {
            platform::Error error;
            if (Data("new").writeToFile(file, true, &error))
                return 1;
            const bool explained = error.failureReason.find("cannot take a temporary file") != std::string::npos &&
                                   error.failureReason.find(locked.string()) != std::string::npos;
            return explained ? 0 : 2;
        },
        true);
    ::chmod(locked.c_str(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readText(file), "old");
    EXPECT_EQ(namesIn(locked), (std::vector<std::string>{"doc.zvd"}));
}

TEST(AtomicFile, InterruptedSavesLeaveNoTemporaryFile) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        testsupport::TemporaryFolder folder;
        const std::string file = folder.file("big.zvd");
        pid_t pid = ::fork();
        if (pid == 0) {
            // A shell may start the tests with SIGINT ignored.
            ::signal(SIGINT, SIG_DFL);
            Data big(std::vector<uint8_t>(64 << 20, 'x'));
            for (;;)
                big.writeToFile(file);
        }
        // Wait until a temporary file exists, then interrupt the writer.
        bool seen = false;
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             !seen && std::chrono::steady_clock::now() < deadline;) {
            for (const auto& name : namesIn(folder.path()))
                seen = seen || name.starts_with("big.zvd.tmp-");
            if (!seen)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        for (const auto& name : namesIn(folder.path()))
            EXPECT_EQ(name, "big.zvd") << "the signal came " << (seen ? "during" : "before") << " a save";
    }
}

TEST(AtomicFile, TheNextSaveRemovesTemporaryFilesOfDeadProcesses) {
    testsupport::TemporaryFolder folder;
    const std::string file = folder.file("doc.zvd");
    // A process number above any the kernel hands out, and one that runs (the test runner's parent).
    const std::string dead = "doc.zvd.tmp-99999999-a1B2c3";
    const std::string alive = "doc.zvd.tmp-" + std::to_string(::getppid()) + "-a1B2c3";
    for (const auto& name :
         {dead, alive, std::string("doc.zvd.tmp-x-a1B2c3"), std::string("other.tmp-99999999-a1B2c3")})
        writeText(folder.file(name), "left over");
    ASSERT_TRUE(Data("new").writeToFile(file));
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"doc.zvd", alive, "doc.zvd.tmp-x-a1B2c3", "other.tmp-99999999-a1B2c3"}));
}

TEST(AtomicFile, LongNamesGetATemporaryFileOfTheirOwn) {
    testsupport::TemporaryFolder folder;
    // 250 bytes of two-byte characters: the temporary name is cut between characters.
    std::string name;
    while (name.size() < 246)
        name += "\xC3\xA9";
    name += ".zvd";
    ASSERT_TRUE(Data("long").writeToFile(folder.file(name)));
    EXPECT_EQ(readText(folder.file(name)), "long");
    const std::string prefix = platform::AtomicFile::temporaryPrefix(name);
    EXPECT_LE(prefix.size(), 255u - 16u);
    EXPECT_EQ(prefix.size() % 2, 1u); // whole characters, then ".tmp-"
}
