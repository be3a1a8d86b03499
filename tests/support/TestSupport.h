#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A folder under the system temporary folder, removed with everything in it when this goes away.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Sets an environment variable for its lifetime, then restores the value it had (or unsets it).
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

// The unprivileged user that tests running as root hand their work to.
constexpr unsigned kNobody = 65534;
// Runs the body in a forked child, as kNobody when the tests run as root and `unprivileged` is set, and gives the
// child's wait status: the child exits with the body's answer, or with 99 when it could not give up root.
int statusInChild(const std::function<int()>& body, bool unprivileged);

// tests/data/<name>
std::string fixturePath(const std::string& name);
// ../shared/data/<name>, the sample files written by other programs; empty when not present.
std::string sharedDataPath(const std::string& name);

// The standard output of a shell command and whether it exited with 0.
std::string commandOutput(const std::string& command, bool* succeeded = nullptr);
// True when the shell finds the program.
bool hasTool(const std::string& name);
// Text quoted for the shell.
std::string shellQuoted(const std::string& text);
// The start of a headless LibreOffice command line with its own profile in `profile`. Its time limit only bounds
// a hang: the first start makes the profile, which takes minutes on a loaded machine.
std::string libreOfficeCommand(const std::string& profile);
// Runs xdotool with the arguments, its output discarded; whether it succeeded. A "mousemove --sync X Y" to where
// the pointer already is goes without --sync: xdotool's sync waits for the pointer to leave where it was, and gives
// up only after some fifteen seconds when it never does.
bool xdotool(const std::string& arguments);

// Lines logged through platform::log while this lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& fragment) const;

private:
    std::vector<std::string> m_lines;
};

} // namespace testsupport
