/*
 * Lets tests touch the system and put it back afterwards. The folder, environment and log classes
 * act in their constructors and undo it in their destructors, so the lifetime of the object is the
 * lifetime of the change. The command helpers hand their text to the shell as it is, so callers
 * quote what needs it with shellQuoted. The function xdotool also uses commandOutput, to learn
 * where the pointer is.
 */
#include "support/TestSupport.h"

#include "platform/foundation/Log.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

TemporaryFolder::TemporaryFolder() {
    std::random_device random;
    auto base = std::filesystem::temp_directory_path();
    // Draws another number while the name is already taken, so an existing folder is never adopted
    // and later deleted.
    do {
        m_path = base / ("plexmora-test-" + std::to_string(random()));
    } while (std::filesystem::exists(m_path));
    std::filesystem::create_directories(m_path);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name)) {
    // The value is copied at once, since setenv may invalidate the pointer from getenv. An empty
    // optional means the variable was not set, which differs from set but empty.
    if (const char* saved = std::getenv(m_name.c_str()))
        m_saved = saved;
    ::setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (m_saved)
        ::setenv(m_name.c_str(), m_saved->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

std::string fixturePath(const std::string& name) {
    const char* root = std::getenv("PLEXMORA_TEST_DATA");
    // Without the variable the path is relative to the working directory.
    return (std::filesystem::path(root ? root : "tests/data") / name).string();
}

std::string sharedDataPath(const std::string& name) {
    const char* root = std::getenv("PLEXMORA_SHARED_DATA");
    auto path = std::filesystem::path(root ? root : "../shared/data") / name;
    return std::filesystem::exists(path) ? path.string() : std::string();
}

LogCapture::LogCapture() {
    platform::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
}

LogCapture::~LogCapture() {
    // Puts in an empty sink, not the one that was there before, so captures must not be nested.
    platform::setLogSink({});
}

bool LogCapture::contains(const std::string& fragment) const {
    for (const auto& line : m_lines)
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::string commandOutput(const std::string& command, bool* succeeded) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (succeeded)
            *succeeded = false;
        return output;
    }
    char buffer[4096];
    size_t count;
    // Reads to the end before pclose, so the command cannot block on a full pipe. Appending by
    // count keeps zero bytes.
    while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, count);
    int status = pclose(pipe);
    // Any other status counts as failure, including death by a signal.
    if (succeeded)
        *succeeded = status == 0;
    return output;
}

bool xdotool(const std::string& arguments) {
    static const std::regex syncMove(R"(mousemove --sync (-?\d+) (-?\d+))");
    std::string command = "xdotool ";
    std::optional<std::pair<std::string, std::string>> pointer;
    auto rest = arguments.cbegin();
    for (std::sregex_iterator it(arguments.begin(), arguments.end(), syncMove), end; it != end; ++it) {
        const std::smatch& move = *it;
        // The pointer is asked for once, at the first synced move; later moves are compared with
        // the target of the move before. If no position can be read, the empty strings match no
        // number and --sync stays.
        if (!pointer) {
            const std::string where = commandOutput("xdotool getmouselocation --shell 2>/dev/null");
            std::smatch x, y;
            static const std::regex xLine("(^|\n)X=(-?\\d+)"), yLine("(^|\n)Y=(-?\\d+)");
            pointer.emplace(std::regex_search(where, x, xLine) ? x[2].str() : "",
                            std::regex_search(where, y, yLine) ? y[2].str() : "");
        }
        // Copies the text between two moves unchanged. With the pointer at 10 20, "mousemove
        // --sync 10 20 click 1" becomes "mousemove 10 20 click 1"; at any other place it stays as
        // it was.
        command.append(rest, move[0].first);
        const bool there = pointer->first == move[1].str() && pointer->second == move[2].str();
        command += there ? "mousemove " + move[1].str() + " " + move[2].str() : move[0].str();
        pointer.emplace(move[1].str(), move[2].str());
        rest = move[0].second;
    }
    command.append(rest, arguments.cend());
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool hasTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string libreOfficeCommand(const std::string& profile) {
    return "timeout 900 soffice --headless --norestore " + shellQuoted("-env:UserInstallation=file://" + profile);
}

int statusInChild(const std::function<int()>& body, bool unprivileged) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The groups go first and the user last, because a process that has given up root may no
        // longer change its groups.
        if (unprivileged && ::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(99);
        const int code = body();
        // _exit does not flush the stdio buffers, so it is done here. It also keeps the child from
        // running the exit handlers and static destructors inherited from the test program.
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // This is the raw wait status; callers take the exit code out with WIFEXITED and WEXITSTATUS.
    return status;
}

} // namespace testsupport
