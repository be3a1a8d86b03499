#include "relaunch/TerminationListener.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Starts a program with the given arguments in a folder, with some environment variables replaced.
pid_t start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
            const std::map<std::string, std::string>& environment = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        if (!environment.contains(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        env.push_back(name + "=" + value);
    std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// The exit status, or -1 when the process is still running after the wait.
int exitStatus(pid_t pid, std::chrono::milliseconds wait = 5s) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(10ms);
    }
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder with a target program that appends a line to "ran.log" beside it on every start.
class RelaunchTest : public ::testing::Test {
protected:
    fs::path target(const std::string& name = "app") {
        fs::path folder = m_folder.path() / "bin" / name;
        fs::create_directories(folder.parent_path());
        std::ofstream(folder) << "#!/bin/sh\necho ran >> '" << log().string() << "'\n";
        fs::permissions(folder, fs::perms::owner_all);
        return folder;
    }
    fs::path log() const { return m_folder.path() / "ran.log"; }
    // The log once the target had time to start.
    std::string ranLog() {
        for (int i = 0; i < 300 && !fs::exists(log()); ++i)
            std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(100ms);
        return readText(log());
    }
    pid_t relaunch(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& env = {}) {
        return start(PLEXMORA_RELAUNCH_PROGRAM, arguments, m_folder.path(), env);
    }
    pid_t sleeper() { return start("/bin/sleep", {"30"}, m_folder.path()); }

    testsupport::TemporaryFolder m_folder;
};

} // namespace

TEST(TerminationListener, ProcessIdFromText) {
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"1234", 1234},
        {"  42abc", 42},
        {"+7", 7},
        {"-5", -5},
        {"abc", 0},
        {"", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TerminationListener::processIdFromText(text), expected) << text;
}

TEST_F(RelaunchTest, WrongArgumentCountsExitOne) {
    const std::string app = target().string();
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {app}, {app, "1", "x"}}) {
        EXPECT_EQ(exitStatus(relaunch(arguments)), 1) << arguments.size();
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(fs::exists(log()));
}

TEST_F(RelaunchTest, WaitsForALivingProcessThenRunsTheTargetOnce) {
    pid_t application = sleeper();
    ASSERT_GT(application, 0);
    pid_t helper = relaunch({target().string(), std::to_string(application)});
    ASSERT_GT(helper, 0);
    EXPECT_EQ(exitStatus(helper, 500ms), -1);
    EXPECT_FALSE(fs::exists(log()));

    // Ended but not yet reaped by its parent counts as gone.
    kill(application, SIGTERM);
    EXPECT_EQ(exitStatus(helper), 0);
    EXPECT_EQ(ranLog(), "ran\n");
    exitStatus(application);
}

TEST_F(RelaunchTest, ProcessAlreadyGoneRunsAtOnce) {
    pid_t ended = sleeper();
    kill(ended, SIGKILL);
    exitStatus(ended);
    for (const std::string& id : {std::to_string(ended), std::string("0"), std::string("none")}) {
        SCOPED_TRACE(id);
        fs::remove(log());
        EXPECT_EQ(exitStatus(relaunch({target().string(), id})), 0);
        EXPECT_EQ(ranLog(), "ran\n");
    }
}

TEST_F(RelaunchTest, TargetPathIsNeverReadByAShell) {
    const fs::path app = target("it's \"$(touch injected)\" `touch ticked`; touch semi");
    EXPECT_EQ(exitStatus(relaunch({app.string(), "0"})), 0);
    EXPECT_EQ(ranLog(), "ran\n");
    for (const char* name : {"injected", "ticked", "semi"})
        EXPECT_FALSE(fs::exists(m_folder.path() / name)) << name;
}

// The item "relaunchzv" goes from the runtime folder only; a link there is removed, not followed.
TEST_F(RelaunchTest, RemovesItsItemFromTheRuntimeFolderOnly) {
    const fs::path runtime = m_folder.path() / "run", temporary = m_folder.path() / "tmp",
                   outside = m_folder.path() / "outside";
    for (const fs::path& folder : {runtime / "relaunchzv", temporary / "relaunchzv", outside})
        fs::create_directories(folder);
    std::ofstream(runtime / "relaunchzv" / "state") << "x";
    std::ofstream(outside / "keep") << "x";

    const std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", runtime}, {"TMPDIR", temporary}};
    // A target that does not start still exits 0 and removes the item.
    EXPECT_EQ(exitStatus(relaunch({(m_folder.path() / "missing").string(), "0"}, env)), 0);
    EXPECT_FALSE(fs::exists(runtime / "relaunchzv"));
    EXPECT_TRUE(fs::exists(temporary / "relaunchzv"));

    fs::create_directory_symlink(outside, runtime / "relaunchzv");
    EXPECT_EQ(exitStatus(relaunch({target().string(), "0"}, env)), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(runtime / "relaunchzv")));
    EXPECT_TRUE(fs::exists(outside / "keep"));

    // Without a runtime folder nothing is removed anywhere.
    EXPECT_EQ(exitStatus(relaunch({target().string(), "0"}, {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temporary}})), 0);
    EXPECT_TRUE(fs::exists(temporary / "relaunchzv"));
}
