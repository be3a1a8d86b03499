/*
 * Hands an address to a replaceable opener or, without one, to xdg-open as a child process, and
 * reports whether it was taken. The check for a handler asks the opener first too.
 */
#include "platform/ui/Workspace.h"

#include <cstdlib>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

Workspace& Workspace::shared() {
    static Workspace workspace;
    return workspace;
}

bool Workspace::openURL(const std::string& url) {
    if (url.empty())
        return false;
    if (m_opener)
        return m_opener(url);
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return false;
    // xdg-open hands the address over and exits at once.
    int status = 0;
    waitpid(pid, &status, 0);
    // Success needs a normal exit with code 0; death by a signal counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Workspace::hasOpener() const {
    if (m_opener)
        return true;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    // An empty entry means the current folder: "/usr/bin::/bin" also tries ./xdg-open.
    for (std::string folder; std::getline(folders, folder, ':');)
        if (access(((folder.empty() ? std::string(".") : folder) + "/xdg-open").c_str(), X_OK) == 0)
            return true;
    return false;
}

} // namespace platform
