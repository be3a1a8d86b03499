#include "relaunch/TerminationListener.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

TerminationListener::TerminationListener(const char* executablePath, int32_t parentProcessId)
    : m_executablePath(executablePath), m_parentProcessId(parentProcessId) {}

int32_t TerminationListener::processIdFromText(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int TerminationListener::run() {
    if (getppid() != 1)
        waitForProcessExit();
    return relaunch();
}

// A pidfd refers to the one process: a process id reused after it ended never keeps this waiting.
void TerminationListener::waitForProcessExit() const {
    if (m_parentProcessId <= 0)
        return;
    int fd = static_cast<int>(syscall(SYS_pidfd_open, m_parentProcessId, 0));
    if (fd < 0) {
        if (errno != ENOSYS)
            return; // no such process
        while (kill(m_parentProcessId, 0) == 0 || errno == EPERM)
            sleep(1);
        return;
    }
    pollfd watched{fd, POLLIN, 0};
    while (poll(&watched, 1, -1) < 0 && errno == EINTR) {
    }
    close(fd);
}

int TerminationListener::relaunch() {
    char* const argv[] = {const_cast<char*>(m_executablePath), nullptr};
    pid_t child = 0;
    posix_spawn(&child, m_executablePath, nullptr, nullptr, argv, environ);

    // Only the user's own runtime folder: a shared temporary folder could hand us someone else's item.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(runtime) / "relaunchzv", ignored);
    }
    return 0;
}
