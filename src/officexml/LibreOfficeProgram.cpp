/*
 * Starts programs in process groups of their own, watches them through waitid and /proc, and ends
 * them as a group. runProgram ties this together: it spawns, polls hasEnded every 10 ms, and reaps
 * the child itself or leaves that to killGroupAndReap on timeout. The order matters throughout:
 * the group is signalled before its leader is reaped, because the unreaped leader keeps the group
 * id from being reused. The code keeps no state between calls, so the caller owns the process id
 * it gets back.
 */
#include "officexml/LibreOfficeProgram.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace officexml::libreoffice {

pid_t spawnGroupLeader(std::vector<std::string> arguments, std::vector<std::string> environment, int input) {
    // These pointers lead into the strings of the by-value parameters, which must stay alive and
    // unresized until the spawn returns.
    std::vector<char*> argv, envp;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate does not inherit close-on-exec, so a descriptor opened with O_CLOEXEC still
    // reaches the child, as its standard input only.
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's own id becomes the group id, which is why kill(-pid) reaches the
    // whole group later.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return started == 0 ? pid : 0;
}

pid_t spawnInOwnGroup(std::vector<std::string> arguments, const std::string& temporaryFolder) {
    std::vector<std::string> environment;
    // An inherited TMPDIR is dropped first, so that the list holds one entry for it.
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).rfind("TMPDIR=", 0) != 0)
            environment.emplace_back(*variable);
    environment.push_back("TMPDIR=" + temporaryFolder);
    return spawnGroupLeader(std::move(arguments), std::move(environment), -1);
}

std::vector<std::string> processStatus(pid_t process) {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::vector<std::string> fields;
    // The name stands in parentheses and may itself hold spaces or ")", so fields are counted from
    // the last one.
    const size_t end = line.rfind(')');
    if (end == std::string::npos)
        return fields;
    std::istringstream stream(line.substr(end + 1));
    for (std::string field; stream >> field;)
        fields.push_back(field);
    return fields;
}

std::vector<pid_t> processGroupMembers(pid_t group) {
    std::vector<pid_t> members;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", code)) {
        // Names that are not numbers, such as "self", give 0 and are skipped.
        const pid_t pid = pid_t(std::atol(entry.path().filename().c_str()));
        if (pid <= 0)
            continue;
        const auto fields = processStatus(pid);
        // After the name come state, parent and process group, so index 2 is the group.
        if (fields.size() > 2 && std::atol(fields[2].c_str()) == group)
            members.push_back(pid);
    }
    return members;
}

bool hasEnded(pid_t child) {
    while (true) {
        siginfo_t info{};
        const int waited = waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT);
        // With WNOHANG, a child still running also gives 0 but leaves si_pid at 0.
        if (waited == 0)
            return info.si_pid == child;
        if (errno != EINTR)
            return true;
    }
}

void killGroupAndReap(pid_t child) {
    kill(-child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

RunResult runProgram(std::vector<std::string> arguments, const std::string& temporaryFolder, int timeoutSeconds) {
    const pid_t pid = spawnInOwnGroup(std::move(arguments), temporaryFolder);
    if (pid == 0)
        return RunResult::NotStarted;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (true) {
        // Seen ended but not yet reaped, so that its group cannot be another's when anything it left running
        // there goes with it.
        if (hasEnded(pid)) {
            kill(-pid, SIGKILL);
            int status = 0;
            if (waitpid(pid, &status, 0) != pid)
                return RunResult::Failed;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunResult::Succeeded : RunResult::Failed;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            killGroupAndReap(pid);
            return RunResult::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string fileURL(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += char(c);
        } else {
            url += '%';
            // The high half of the byte comes first: a space, 0x20, becomes "%20".
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string profileArgument(const std::string& profile) {
    return "-env:UserInstallation=" + fileURL(profile);
}

} // namespace officexml::libreoffice
