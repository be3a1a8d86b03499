#include "officexml/LibreOfficeSession.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "utilities/ExtendedFileCreation.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace officexml::libreoffice;

namespace officexml {

namespace {

// Waits until the program closes its end of standard input (or ends), then kills the kept LibreOffice's group
// ($2) and removes the sockets listed in the folder ($1) and the folder.
constexpr char kWatcherScript[] =
    "while read -r _; do :; done\n"
    "kill -s KILL -- \"-$2\" 2>/dev/null\n"
    "if [ -f \"$1/sockets\" ]; then while IFS= read -r s; do rm -f -- \"$s\"; done < \"$1/sockets\"; fi\n"
    "rm -rf -- \"$1\"\n";

pid_t spawnWatcher(const std::string& folder, pid_t group, int input) {
    // A group of its own: an interrupt from the terminal that ends this program leaves it to clean up.
    return spawnGroupLeader({"/bin/sh", "-c", kWatcherScript, "plexmora-office-watcher", folder, std::to_string(group)},
                            {"PATH=/usr/bin:/bin"}, input);
}

// LibreOffice's named pipes are sockets in /tmp (or /var/tmp when /tmp cannot be written) named after the user.
std::string acceptSocketPath(const std::string& name) {
    const char* folder = access("/tmp", W_OK) == 0 ? "/tmp" : "/var/tmp";
    return std::string(folder) + "/OSL_PIPE_" + std::to_string(getuid()) + "_" + name;
}

bool isSocket(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

LibreOfficeSession& LibreOfficeSession::shared() {
    static LibreOfficeSession session;
    return session;
}

LibreOfficeSession::~LibreOfficeSession() {
    // At exit a conversion may still run on another thread: the watcher then cleans up once this program ends.
    if (m_mutex.try_lock()) {
        stopLocked();
        m_mutex.unlock();
    }
}

pid_t LibreOfficeSession::processGroup() const {
    std::lock_guard lock(m_mutex);
    return m_server;
}

void LibreOfficeSession::stop() {
    std::lock_guard lock(m_mutex);
    stopLocked();
    m_unavailable = false;
}

void LibreOfficeSession::stopLocked() {
    if (m_watcherPipe >= 0) {
        // The watcher kills the group and removes the folder; it is waited for so that all is gone on return.
        ::close(m_watcherPipe);
        m_watcherPipe = -1;
        int status = 0;
        while (waitpid(m_watcher, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_server)
        killGroupAndReap(m_server);
    if (!m_watcher && !m_folder.empty()) {
        std::ifstream sockets(m_folder + "/sockets");
        for (std::string path; std::getline(sockets, path);)
            if (isSocket(path))
                ::unlink(path.c_str());
        recursiveRemoveFileAtPath(platform::FileManager::defaultManager(), m_folder);
    }
    m_server = m_watcher = 0;
    m_folder.clear();
    m_acceptSocket.clear();
}

// The starter is running and so is the office process it started (a process of its group that has not ended).
bool LibreOfficeSession::isServing() const {
    if (hasEnded(m_server) || !isSocket(m_acceptSocket))
        return false;
    for (pid_t member : processGroupMembers(m_server)) {
        const auto status = processStatus(member);
        if (member != m_server && !status.empty() && status[0] != "Z" && status[0] != "X")
            return true;
    }
    return false;
}

// Lists the sockets the kept LibreOffice listens on (its own pipe and the acceptor), for the watcher to remove:
// killed, LibreOffice leaves them behind.
void LibreOfficeSession::recordSockets() {
    std::set<std::string> inodes;
    for (pid_t member : processGroupMembers(m_server)) {
        const std::string folder = "/proc/" + std::to_string(member) + "/fd";
        std::error_code code;
        for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
            const std::string target = std::filesystem::read_symlink(entry.path(), code).string();
            if (!code && target.rfind("socket:[", 0) == 0)
                inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    std::ifstream unixSockets("/proc/net/unix");
    std::ofstream list(m_folder + "/sockets", std::ios::app);
    std::string line;
    std::getline(unixSockets, line);
    while (std::getline(unixSockets, line)) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        if (fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path &&
            inodes.count(inode) && path.rfind("/", 0) == 0 && path != m_acceptSocket)
            list << path << '\n';
    }
}

LibreOfficeSession::Start LibreOfficeSession::start(int timeoutSeconds, const ProfileCopier& copyProfile) {
    if (m_server && isServing())
        return Start::Running;
    if (m_server)
        stopLocked();
    if (m_unavailable)
        return Start::Unavailable;
    std::string pattern = (std::filesystem::temp_directory_path() / "plexmora-office-session-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return Start::Unavailable;
    m_folder = pattern;
    const std::string profile = m_folder + "/profile", document = m_folder + "/open.txt",
                      temporary = m_folder + "/tmp";
    const std::string name = "plexmora-" + std::filesystem::path(m_folder).filename().string();
    m_acceptSocket = acceptSocketPath(name);
    std::string reason;
    const RunResult copied = copyProfile(profile, reason);
    if (copied != RunResult::Succeeded || !platform::Data(std::string_view("\n")).writeToFile(document) ||
        !platform::Data(m_acceptSocket + "\n").writeToFile(m_folder + "/sockets") ||
        !platform::FileManager::defaultManager().createDirectory(temporary)) {
        stopLocked();
        return copied == RunResult::NotStarted ? Start::Missing : Start::Unavailable;
    }
    // A document held open keeps LibreOffice running after each conversion handed to it; the acceptor's socket
    // appearing shows that it has set up its own pipe, which later runs hand their requests to.
    m_server = spawnInOwnGroup({kProgram, "--headless", "--norestore", "--nolockcheck", profileArgument(profile),
                                "--accept=pipe,name=" + name + ";urp;", document},
                               temporary);
    if (!m_server) {
        stopLocked();
        return Start::Missing;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) {
        m_watcher = spawnWatcher(m_folder, m_server, ends[0]);
        ::close(ends[0]);
        if (m_watcher)
            m_watcherPipe = ends[1];
        else
            ::close(ends[1]);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!isSocket(m_acceptSocket)) {
        if (!m_watcher || hasEnded(m_server) || std::chrono::steady_clock::now() > deadline) {
            stopLocked();
            m_unavailable = true;
            return Start::Unavailable;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    recordSockets();
    return Start::Running;
}

std::optional<RunResult> LibreOfficeSession::convert(const std::string& input, const std::string& format,
                                                     const std::string& outputFolder,
                                                     const std::string& temporaryFolder, int timeoutSeconds,
                                                     const ProfileCopier& copyProfile) {
    std::lock_guard lock(m_mutex);
    switch (start(timeoutSeconds, copyProfile)) {
    case Start::Running:
        break;
    case Start::Missing:
        return RunResult::NotStarted;
    case Start::Unavailable:
        return std::nullopt;
    }
    const RunResult result =
        runProgram({kProgram, "--headless", "--norestore", "--nolockcheck", profileArgument(m_folder + "/profile"),
                    "--convert-to", format, "--outdir", outputFolder, input},
                   temporaryFolder, timeoutSeconds);
    if (result == RunResult::Succeeded && !hasEnded(m_server))
        return result;
    // Whatever went wrong may have been the kept LibreOffice's: it is not used again.
    stopLocked();
    if (result == RunResult::TimedOut || result == RunResult::NotStarted)
        return result;
    return std::nullopt;
}

} // namespace officexml
