#include "officexml/LibreOfficeConversion.h"

#include "platform/foundation/FileManager.h"
#include "utilities/ExtendedFileCreation.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using platform::Data;
using platform::FileManager;

namespace officexml {

namespace {

// A private folder removed with everything in it when this goes away.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plexmora-office-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~WorkFolder() {
        if (!m_path.empty())
            recursiveRemoveFileAtPath(FileManager::defaultManager(), m_path);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Runs the program with the arguments (no shell), its output discarded; false when it cannot start, fails or
// outlives the timeout (it is then killed with its process group).
bool runProgram(std::vector<std::string> arguments, int timeoutSeconds) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    int started = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (true) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0)
            return false;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace

std::optional<Data> convertWithLibreOffice(const Data& data, const std::string& inputExtension,
                                           const std::string& format, const std::string& outputExtension,
                                           std::string& reason) {
    if (data.length() > kMaximumBinaryDocumentSize) {
        reason = "The document is too large.";
        return std::nullopt;
    }
    WorkFolder work;
    if (work.path().empty()) {
        reason = "No work folder could be made.";
        return std::nullopt;
    }
    const std::string input = work.path() + "/document." + inputExtension;
    if (!data.writeToFile(input, false)) {
        reason = "The document could not be written to the work folder.";
        return std::nullopt;
    }
    if (!runProgram({"soffice", "--headless", "--norestore", "-env:UserInstallation=file://" + work.path() + "/profile",
                     "--convert-to", format, "--outdir", work.path() + "/out", input},
                    kConversionTimeoutSeconds)) {
        reason = "LibreOffice could not convert it (is LibreOffice installed?).";
        return std::nullopt;
    }
    Data converted;
    if (!Data::readFile(work.path() + "/out/document." + outputExtension, converted)) {
        reason = "LibreOffice wrote no converted document.";
        return std::nullopt;
    }
    return converted;
}

} // namespace officexml
