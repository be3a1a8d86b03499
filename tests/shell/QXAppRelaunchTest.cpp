#include "shell/QXAppController.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// This test program has no relaunch helper beside it: relaunch starts nothing and the process goes on.
TEST(QXAppRelaunchTest, WithoutTheHelperNothingStartsAndNothingEnds) {
    EXPECT_TRUE(QXAppController::relaunchArguments().empty());
    EXPECT_FALSE(QXAppController::sharedController().relaunch());
}

// The delayed relaunch goes through the shell with the program's path as an argument: a path full of the shell's
// own syntax is started as it stands, and none of it runs as a command.
TEST(QXAppRelaunchTest, TheDelayedRelaunchPassesThePathAsData) {
    auto arguments = QXAppController::delayedRelaunchArguments(0.25f);
    ASSERT_EQ(arguments.size(), 6u);
    EXPECT_EQ(arguments[0], "/bin/sh");
    EXPECT_EQ(arguments[1], "-c");
    EXPECT_EQ(arguments[4], "0.250000");
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(arguments[5], self);
    EXPECT_EQ(arguments[2].find(self), std::string::npos) << "the path is part of the command text";

    // The same command line with the path of a program whose name is a little shell script.
    testsupport::TemporaryFolder folder;
    // Would a part of the name run, it would leave this file in the working folder.
    const std::string marker = "injected-by-the-relaunch-test";
    const auto injected = std::filesystem::current_path() / marker;
    const auto program = folder.path() / ("p$(touch " + marker + "); touch " + marker + " #\"'");
    const auto ran = folder.path() / "ran";
    std::ofstream(program) << "#!/bin/sh\ntouch '" << ran.string() << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    arguments[5] = program.string();
    EXPECT_EQ(run(arguments), 0);
    EXPECT_TRUE(std::filesystem::exists(ran)) << "the program was not started";
    EXPECT_FALSE(std::filesystem::exists(injected)) << "part of the path ran as a command";
    std::filesystem::remove(injected);
}
