#include "officexml/LibreOfficeConversion.h"

#include "platform/foundation/FileManager.h"
#include "utilities/ExtendedFileCreation.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using platform::Data;
using platform::FileManager;

namespace officexml {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kProgram[] = "soffice";
constexpr char kRegistryFile[] = "/user/registrymodifications.xcu";
// LibreOffice runs a graphics self-test of several seconds on every start whose profile has not recorded
// the version last seen, which headless runs never record. A version above any release marks the kept
// profile as seen, so the test runs only while it is made.
constexpr char kLastVersionName[] = "oor:name=\"ooSetupLastVersion\"";
constexpr char kLastVersionItem[] = "<item oor:path=\"/org.openoffice.Setup/Product\"><prop "
                                    "oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>99.9</value></prop></item>\n";
constexpr char kMissingReason[] = "LibreOffice is needed to read this file, but its program \"soffice\" was not found. "
                                  "Install LibreOffice and try again.";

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

// An exclusive lock on a file, waited for until the deadline and released when this goes away.
class ProfileLock {
public:
    ProfileLock(const std::string& path, Clock::time_point deadline) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() > deadline) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_locked = true;
    }
    ~ProfileLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProfileLock(const ProfileLock&) = delete;
    ProfileLock& operator=(const ProfileLock&) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

enum class RunResult { Succeeded, Failed, NotStarted, TimedOut };

// Runs the program with the arguments (no shell), its input and output /dev/null and its temporary files in
// `temporaryFolder`, in a process group of its own that is killed whole when it outlives the timeout.
RunResult runProgram(std::vector<std::string> arguments, const std::string& temporaryFolder, int timeoutSeconds) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string temporary = "TMPDIR=" + temporaryFolder;
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).rfind("TMPDIR=", 0) != 0)
            environment.push_back(*variable);
    environment.push_back(temporary.data());
    environment.push_back(nullptr);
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
    int started = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0)
        return RunResult::NotStarted;
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (true) {
        // Seen ended but not yet reaped, so that its group cannot be another's when anything it left
        // running there goes with it.
        siginfo_t info{};
        const int waited = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (waited != 0 && errno != EINTR)
            return RunResult::Failed;
        if (waited == 0 && info.si_pid == pid) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunResult::Succeeded : RunResult::Failed;
        }
        if (Clock::now() > deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return RunResult::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// "file://" and the path with every byte outside the unreserved set and "/" percent-encoded.
std::string fileURL(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

std::string profileArgument(const std::string& profile) {
    return "-env:UserInstallation=" + fileURL(profile);
}

bool isProfileReady(const std::string& profile) {
    Data registry;
    return Data::readFile(profile + kRegistryFile, registry) &&
           registry.view().find(kLastVersionName) != std::string_view::npos;
}

void removeProfile(const std::string& profile) {
    std::error_code code;
    if (std::filesystem::exists(profile, code))
        recursiveRemoveFileAtPath(FileManager::defaultManager(), profile);
}

// Makes the profile afresh: LibreOffice writes it and stops, then it is marked as seen.
RunResult makeProfile(const std::string& profile, const std::string& temporaryFolder, std::string& reason) {
    removeProfile(profile);
    RunResult result = runProgram({kProgram, "--headless", "--norestore", "--nolockcheck", profileArgument(profile),
                                   "--terminate_after_init"},
                                  temporaryFolder, kConversionTimeoutSeconds);
    if (result == RunResult::Succeeded) {
        Data registry;
        std::string text;
        if (Data::readFile(profile + kRegistryFile, registry))
            text = registry.string();
        const size_t end = text.rfind("</oor:items>");
        if (end != std::string::npos) {
            text.insert(end, kLastVersionItem);
            if (Data(text).writeToFile(profile + kRegistryFile))
                return RunResult::Succeeded;
        }
        result = RunResult::Failed;
    }
    removeProfile(profile);
    if (result == RunResult::NotStarted)
        reason = kMissingReason;
    else if (result == RunResult::TimedOut)
        reason = "LibreOffice did not finish setting up within " + std::to_string(kConversionTimeoutSeconds) +
                 " seconds and was stopped.";
    else
        reason = "LibreOffice could not set up its profile in " + profile + ".";
    return result;
}

} // namespace

std::string libreOfficeProfilePath() {
    return FileManager::cachesDirectory() + "/libreoffice-profile";
}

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
    // A fixed name in a private folder: the user's file name never reaches LibreOffice's command line.
    const std::string input = work.path() + "/document." + inputExtension;
    const std::string temporaryFolder = work.path() + "/tmp";
    if (!data.writeToFile(input, false) || !FileManager::defaultManager().createDirectory(temporaryFolder)) {
        reason = "The document could not be written to the work folder.";
        return std::nullopt;
    }
    const std::string profile = libreOfficeProfilePath();
    ProfileLock lock(profile + ".lock", Clock::now() + std::chrono::seconds(kConversionTimeoutSeconds));
    if (!lock.locked()) {
        reason = "LibreOffice is still busy with another conversion; try again later.";
        return std::nullopt;
    }
    bool fresh = false;
    if (!isProfileReady(profile)) {
        if (makeProfile(profile, temporaryFolder, reason) != RunResult::Succeeded)
            return std::nullopt;
        fresh = true;
    }
    const std::vector<std::string> arguments = {kProgram, "--headless", "--norestore", "--nolockcheck",
                                                profileArgument(profile), "--convert-to", format, "--outdir",
                                                work.path() + "/out", input};
    RunResult result = runProgram(arguments, temporaryFolder, kConversionTimeoutSeconds);
    // A kept profile that LibreOffice fails with may be damaged: it is made again for one more try.
    if (result == RunResult::Failed && !fresh) {
        if (makeProfile(profile, temporaryFolder, reason) != RunResult::Succeeded)
            return std::nullopt;
        result = runProgram(arguments, temporaryFolder, kConversionTimeoutSeconds);
    }
    switch (result) {
    case RunResult::NotStarted:
        reason = kMissingReason;
        return std::nullopt;
    case RunResult::TimedOut:
        // Stopped in the middle, it may have left the profile half written.
        removeProfile(profile);
        reason = "LibreOffice did not finish within " + std::to_string(kConversionTimeoutSeconds) +
                 " seconds and was stopped.";
        return std::nullopt;
    case RunResult::Failed:
        reason = "LibreOffice failed while converting it.";
        return std::nullopt;
    case RunResult::Succeeded:
        break;
    }
    Data converted;
    if (!Data::readFile(work.path() + "/out/document." + outputExtension, converted)) {
        reason = "LibreOffice could not read it as a document.";
        return std::nullopt;
    }
    return converted;
}

} // namespace officexml
