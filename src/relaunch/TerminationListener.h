#pragma once

#include <cstdint>

// Waits for the application's process to end, then starts the application again.
class TerminationListener {
public:
    // The path is not copied: it must outlive the listener, as the program's arguments do.
    TerminationListener(const char* executablePath, int32_t parentProcessId);

    // Waits until the process is gone (not at all when this program was already adopted by the initial
    // process), then relaunches. Answers the program's exit status.
    int run();
    // Starts the program at the path directly, without a shell and without arguments, removes the item
    // "relaunchzv" from the user's runtime folder, and answers 0, also when the program did not start.
    int relaunch();

    // The process id in the text as atoi reads it: leading blanks, a sign, then decimal digits; 0 when
    // there are none. Values beyond 32 bits are clamped.
    static int32_t processIdFromText(const char* text);

    const char* executablePath() const { return m_executablePath; }
    int32_t parentProcessId() const { return m_parentProcessId; }

private:
    void waitForProcessExit() const;

    const char* m_executablePath;
    int32_t m_parentProcessId;
};
