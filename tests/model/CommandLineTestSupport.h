#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

// Running the built programs from tests.
namespace commandline {

// A program built beside this test program (build/apps/<name>/<name>).
inline std::string builtProgram(const std::string& name) {
    auto tests = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (tests.parent_path() / "apps" / name / name).string();
}

struct Run {
    int status = -1;
    std::string output;
};

inline std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs the program with the arguments (and the file `input` as standard input, when given); its standard
// output, or its standard error when `errors`.
inline Run run(const std::string& program, const std::vector<std::string>& arguments, bool errors = false,
               const std::string& input = {}) {
    std::string command = quoted(program);
    for (const auto& argument : arguments)
        command += " " + quoted(argument);
    command += errors ? " 2>&1 >/dev/null" : " 2>/dev/null";
    if (!input.empty())
        command += " < " + quoted(input);
    Run result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    for (size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace commandline
