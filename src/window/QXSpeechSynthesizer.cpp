/*
 * Speaks text by running a command-line speech program as a child process and feeding it through a
 * pipe. The child's pid is the only state: a start sets it, and a stop, or a poll that finds the
 * child gone, reaps the child and sets it back to zero. A start stops the previous speech first,
 * so one synthesizer has at most one child at a time.
 */
#include "window/QXSpeechSynthesizer.h"

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::shared_ptr<QXSpeechSynthesizer>& sharedSlot() {
    static std::shared_ptr<QXSpeechSynthesizer> slot;
    return slot;
}

// Starts the program with a pipe on its standard input; the child's pid, or 0.
pid_t spawnReading(const char* program, char* const argv[], int& input) {
    int fds[2];
    // Close-on-exec keeps the child from inheriting the pipe's write end, which would stop it from
    // ever seeing the end of its input. The copy made on standard input does not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // With no group set, the child leads a new process group whose id equals its pid;
    // `stopSpeaking` relies on that to signal the group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, program, &actions, &attributes, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[0]);
    if (!started) {
        close(fds[1]);
        return 0;
    }
    input = fds[1];
    return pid;
}

} // namespace

QXSpeechSynthesizer::~QXSpeechSynthesizer() {
    if (m_pid > 0)
        stopSpeaking();
}

QXSpeechSynthesizer& QXSpeechSynthesizer::shared() {
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<QXSpeechSynthesizer>();
    return *slot;
}

void QXSpeechSynthesizer::setShared(std::shared_ptr<QXSpeechSynthesizer> synthesizer) {
    sharedSlot() = std::move(synthesizer);
}

bool QXSpeechSynthesizer::isSpeaking() {
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == 0)
        return true;
    // The child is reaped now and its pid may be reused, so it must not be signalled again.
    m_pid = 0;
    return false;
}

bool QXSpeechSynthesizer::startSpeakingString(const std::string& text) {
    stopSpeaking();
    std::string espeak = "espeak-ng", stdinFlag = "--stdin";
    char* espeakArgs[] = {espeak.data(), stdinFlag.data(), nullptr};
    std::string say = "spd-say", wait = "--wait", pipeMode = "--pipe-mode";
    char* sayArgs[] = {say.data(), wait.data(), pipeMode.data(), nullptr};
    int input = -1;
    pid_t pid = spawnReading("espeak-ng", espeakArgs, input);
    if (!pid)
        pid = spawnReading("spd-say", sayArgs, input);
    if (!pid)
        return false;
    // The program reads as it speaks: the text is fed from a thread of its own so the caller never waits.
    std::thread([input, text] {
        // A program that ends early makes the write fail instead of raising SIGPIPE (it goes to this thread).
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // A pipe may accept only part of the text, so the loop resumes after the bytes already
        // taken.
        for (size_t written = 0; written < text.size();) {
            ssize_t n = write(input, text.data() + written, text.size() - written);
            if (n <= 0)
                break;
            written += size_t(n);
        }
        // Closing the write end tells the program that the text is complete.
        close(input);
    }).detach();
    m_pid = pid;
    return true;
}

void QXSpeechSynthesizer::stopSpeaking() {
    if (m_pid <= 0)
        return;
    kill(-m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = 0;
}
