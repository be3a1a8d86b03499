#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Running LibreOffice's program: no shell, its input and output /dev/null, its temporary files in a folder of the
// caller's, in a process group of its own so that everything it starts goes with it.
namespace officexml::libreoffice {

inline constexpr char kProgram[] = "soffice";
inline constexpr char kMissingReason[] =
    "LibreOffice is needed to read this file, but its program \"soffice\" was not found. Install LibreOffice and "
    "try again.";

enum class RunResult { Succeeded, Failed, NotStarted, TimedOut };

// Starts the program (the first argument, looked up in PATH) as the leader of a new process group with exactly
// the environment given, its standard input the descriptor (/dev/null when negative), its output /dev/null; its
// id, or 0 when it could not be started.
pid_t spawnGroupLeader(std::vector<std::string> arguments, std::vector<std::string> environment, int input);

// The same with this program's environment, but TMPDIR the folder given.
pid_t spawnInOwnGroup(std::vector<std::string> arguments, const std::string& temporaryFolder);

// The fields of /proc/<process>/stat after the program's name (the state first); none when it is gone.
std::vector<std::string> processStatus(pid_t process);

// The processes of a process group.
std::vector<pid_t> processGroupMembers(pid_t group);

// Whether the child has ended, without reaping it (so that its group cannot yet be another's).
bool hasEnded(pid_t child);

// Kills the child's group and reaps the child.
void killGroupAndReap(pid_t child);

// Runs the program to its end; the group is killed when the program ends, and when it outlives the timeout.
RunResult runProgram(std::vector<std::string> arguments, const std::string& temporaryFolder, int timeoutSeconds);

// "file://" and the path with every byte outside the unreserved set and "/" percent-encoded.
std::string fileURL(const std::string& path);

// The argument that points LibreOffice at a profile folder.
std::string profileArgument(const std::string& profile);

} // namespace officexml::libreoffice
