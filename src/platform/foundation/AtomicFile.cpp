/*
 * Replaces a file's contents in one step: the bytes go to a temporary file in the target's own
 * folder, which is then renamed over the target, so another program that opens the path finds the
 * old contents or the new. A Writer is opened, appended to and committed once; destroying it
 * uncommitted drops the temporary and leaves the target as it was. While a temporary exists, a
 * slot in a process-wide table lets a signal handler delete it before passing SIGINT, SIGTERM or
 * SIGHUP on. Temporaries that ended processes left behind are removed when the same target is next
 * opened.
 */
#include "platform/foundation/AtomicFile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Longest file name most file systems take, less room for ".tmp-PID-XXXXXX".
constexpr size_t kLongestTemporaryStem = 255 - 32;
// The loop in resolveLinks also spends a pass on seeing that the last path is no link, so 39 links
// in a row resolve and 40 give ELOOP.
constexpr int kLongestLinkChain = 40;

// Temporary files being written, for the signal handler: 0 free, 1 being filled, 2 ready.
struct TemporarySlot {
    std::atomic<int> state{0};
    char path[PATH_MAX];
};
// A fixed table, because a signal handler may neither allocate memory nor take a lock.
std::array<TemporarySlot, 32> g_temporaries;

constexpr std::array<int, 3> kCleanedSignals = {SIGINT, SIGTERM, SIGHUP};
// Entry i holds the action that was in force for kCleanedSignals[i] before ours.
std::array<struct sigaction, kCleanedSignals.size()> g_previousActions;

void removeTemporariesOnSignal(int signal, siginfo_t* info, void* context) {
    // unlink may change errno, which the interrupted code might be about to read.
    const int savedErrno = errno;
    for (auto& slot : g_temporaries)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    errno = savedErrno;
    for (size_t i = 0; i < kCleanedSignals.size(); ++i) {
        if (kCleanedSignals[i] != signal)
            continue;
        const struct sigaction& previous = g_previousActions[i];
        // The flag tells which member of the handler union is set; the other must not be called.
        if (previous.sa_flags & SA_SIGINFO) {
            previous.sa_sigaction(signal, info, context);
        } else if (previous.sa_handler == SIG_DFL) {
            // Delivered again with the default action once this handler returns.
            ::sigaction(signal, &previous, nullptr);
            ::raise(signal);
        } else if (previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signal);
        }
    }
}

// Checked at every save, so a handler the program sets later is kept as the one to call next.
void installSignalHandlers() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    for (size_t i = 0; i < kCleanedSignals.size(); ++i) {
        struct sigaction current {};
        ::sigaction(kCleanedSignals[i], nullptr, &current);
        // An ignored signal stays ignored: it must not stop a save halfway.
        const bool ours = (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == removeTemporariesOnSignal;
        // Saving our own handler as the previous one would make it call itself without end.
        if (ours || (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN))
            continue;
        // Stored before our handler goes in, so that a signal arriving right afterwards finds the
        // action to pass on to.
        g_previousActions[i] = current;
        struct sigaction action {};
        action.sa_sigaction = removeTemporariesOnSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(kCleanedSignals[i], &action, nullptr);
    }
}

// Registers a temporary file with the signal handler while it lives.
class TemporaryRegistration {
public:
    // With a path too long for the slot, or with all 32 slots taken, the file stays unregistered:
    // the save still works, and only the clean-up on a signal is lost.
    explicit TemporaryRegistration(const std::string& path) {
        if (path.size() >= PATH_MAX)
            return;
        installSignalHandlers();
        for (auto& slot : g_temporaries) {
            int expected = 0;
            // Moving from 0 to 1 in one atomic step claims the slot against other threads. The
            // handler skips state 1, so it can't read a half-copied path; 2 is stored only after
            // the copy.
            if (!slot.state.compare_exchange_strong(expected, 1))
                continue;
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(2);
            m_slot = &slot;
            return;
        }
    }
    ~TemporaryRegistration() { release(); }
    TemporaryRegistration(const TemporaryRegistration&) = delete;
    TemporaryRegistration& operator=(const TemporaryRegistration&) = delete;
    // May be called twice: commit releases early, and the destructor then finds no slot.
    void release() {
        if (m_slot)
            m_slot->state.store(0);
        m_slot = nullptr;
    }

private:
    TemporarySlot* m_slot = nullptr;
};

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x", so the result can always be
// opened as a folder.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Temporary files of the target left by processes that no longer run.
void removeStaleTemporaries(const std::string& target) {
    const std::string folder = folderOf(target);
    const std::string prefix = AtomicFile::temporaryPrefix(nameOf(target));
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        std::string_view name(entry->d_name);
        if (!name.starts_with(prefix))
            continue;
        std::string_view rest = name.substr(prefix.size());
        size_t dash = rest.find('-');
        // What follows the prefix must be a process id, a dash and the six characters mkostemp
        // filled in. For "1234-aB3xYz" the dash is at 4 and 11 - 4 = 7.
        if (dash == 0 || dash == std::string_view::npos || rest.size() - dash != 7)
            continue;
        long pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            // The bound is tested before the next digit is added, so an accepted id is at most
            // 999999999 and fits pid_t.
            digits = digits && c >= '0' && c <= '9' && pid < 100000000;
            pid = pid * 10 + (c - '0');
        }
        // Signal 0 only tests whether the process exists. EPERM means that it runs under another
        // user, so ESRCH alone counts as gone.
        if (!digits || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
    ::closedir(directory);
}

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, so that a temporary file is never made or renamed
// unknown to the handler.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : kCleanedSignals)
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_previous);
    }
    // Puts back the mask that was found instead of unblocking the three signals, so one the caller
    // had blocked stays blocked. A signal held back meanwhile is delivered here.
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// Returns false in every case, so a caller can report and return in one statement.
bool fail(Error* error, int code, const std::string& path, std::string reason = {}) {
    Error failure = posixError(code, "Cannot write", path);
    if (!reason.empty())
        failure.failureReason = std::move(reason);
    setError(error, std::move(failure));
    return false;
}

// The mode is set after the owner because changing the owner can clear the set-user-ID and
// set-group-ID bits. The mask 07777 keeps these and the permissions but drops the file type.
void keepOwnerAndMode(int fd, const struct stat& original) {
    // Only a privileged process may give a file away; the group alone may still be allowed.
    if (::fchown(fd, original.st_uid, original.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), original.st_gid) != 0) {
        // The file keeps the process's own owner and group.
    }
    ::fchmod(fd, original.st_mode & 07777);
}

} // namespace

// Returns 0 or the errno of the failure. write may take fewer bytes than asked: if it takes 4096
// of 10000, the next pass offers the remaining 5904. An empty span succeeds without a call.
int AtomicFile::writeAll(int fd, std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t remaining = bytes.size();
    while (remaining > 0) {
        ssize_t n = ::write(fd, p, remaining);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        remaining -= static_cast<size_t>(n);
    }
    return 0;
}

// Follows links by hand because rename would replace the link itself, not the file it points to. A
// path that doesn't exist also ends the search with success, so a link to a missing file gets that
// file created. code is set only on failure.
bool AtomicFile::resolveLinks(const std::string& path, std::string& target, int& code) {
    target = path;
    for (int hops = 0; hops < kLongestLinkChain; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char buffer[PATH_MAX];
        ssize_t length = ::readlink(target.c_str(), buffer, sizeof buffer - 1);
        if (length < 0) {
            code = errno;
            return false;
        }
        std::string link(buffer, static_cast<size_t>(length));
        // A relative link counts from the folder of the link: "/d/l" pointing to "b" gives "/d/b".
        target = link.starts_with('/') ? link : folderOf(target) + "/" + link;
    }
    code = ELOOP;
    return false;
}

// The stem is at most 223 bytes. If a three-byte character fills bytes 222 to 224, byte 223 is a
// continuation byte, so one byte is dropped and the stem ends before that character.
std::string AtomicFile::temporaryPrefix(const std::string& name) {
    std::string stem = name.substr(0, kLongestTemporaryStem);
    // Cut at a character boundary, so the name stays valid UTF-8.
    while (stem.size() < name.size() && !stem.empty() && (static_cast<uint8_t>(name[stem.size()]) & 0xC0) == 0x80)
        stem.pop_back();
    return stem + ".tmp-";
}

// registration must stay declared after temporary, since it is built from that member; the
// parameter of the same name has been moved from by then.
struct AtomicFile::Writer::Open {
    std::string path;
    std::string target;
    std::string temporary;
    int fd = -1;
    int code = 0; // the first failure of a write
    TemporaryRegistration registration;
    Open(std::string path, std::string target, std::string temporary, int fd)
        : path(std::move(path)), target(std::move(target)), temporary(std::move(temporary)), fd(fd),
          registration(this->temporary) {}
};

std::unique_ptr<AtomicFile::Writer> AtomicFile::Writer::open(const std::string& path, Error* error) {
    std::string target;
    int code = 0;
    if (path.empty()) {
        fail(error, ENOENT, path);
        return nullptr;
    }
    if (!resolveLinks(path, target, code)) {
        fail(error, code, path);
        return nullptr;
    }
    struct stat original {};
    const bool exists = ::stat(target.c_str(), &original) == 0;
    // A missing target is fine and will be created; any other failure of stat ends the save before
    // a temporary is made.
    if (!exists && errno != ENOENT) {
        fail(error, errno, path);
        return nullptr;
    }
    if (exists && !S_ISREG(original.st_mode)) {
        fail(error, S_ISDIR(original.st_mode) ? EISDIR : EINVAL, path,
             S_ISDIR(original.st_mode) ? "It is a folder." : "It is not a regular file.");
        return nullptr;
    }

    removeStaleTemporaries(target);
    const std::string folder = folderOf(target);
    // In the target's folder because rename can't move a file between file systems.
    std::string temporary = folder + "/" + temporaryPrefix(nameOf(target)) + std::to_string(::getpid()) + "-XXXXXX";
    // Held from before the file exists until Open has registered it; the optional lets the hold
    // end before the function does.
    std::optional<SignalsHeld> held(std::in_place);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        code = errno;
        if (exists && (code == EACCES || code == EROFS || code == EPERM || code == EDQUOT || code == ENOSPC))
            fail(error, code, path,
                 "The folder \"" + folder + "\" cannot take a temporary file (" + std::strerror(code) +
                     "), so the file cannot be replaced safely; it is unchanged.");
        else
            fail(error, code, path);
        return nullptr;
    }
    std::unique_ptr<Writer> writer(new Writer);
    writer->m_open = std::make_unique<Open>(path, std::move(target), std::move(temporary), fd);
    held.reset();
    if (exists) {
        keepOwnerAndMode(fd, original);
    } else {
        // mkostemp creates the file for its owner alone, so a new file is given the usual mode: a
        // umask of 022 makes it 0644. The umask can only be read by setting it, hence the second
        // call.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return writer;
}

// After a commit m_open is null and nothing is left to do. Otherwise the file is deleted before
// its registration ends with m_open.
AtomicFile::Writer::~Writer() {
    if (!m_open)
        return;
    ::close(m_open->fd);
    ::unlink(m_open->temporary.c_str());
}

// The first failure sticks: later calls write nothing, and commit reports that error instead of
// renaming.
bool AtomicFile::Writer::append(std::span<const uint8_t> bytes) {
    if (!m_open || m_open->code != 0)
        return false;
    m_open->code = writeAll(m_open->fd, bytes);
    return m_open->code == 0;
}

bool AtomicFile::Writer::commit(Error* error) {
    if (!m_open)
        return fail(error, EBADF, {});
    // Taking m_open uses the writer up whatever the outcome; a second commit fails with EBADF.
    const std::unique_ptr<Open> open = std::move(m_open);
    int code = open->code;
    // Synced before the rename, so that after a crash the target's name doesn't stand for data
    // that never reached the disk.
    if (code == 0 && ::fsync(open->fd) != 0)
        code = errno;
    if (::close(open->fd) != 0 && code == 0)
        code = errno;
    // Rename and release must look like one step to the handler, which would otherwise still list
    // a path that has already become the target.
    std::optional<SignalsHeld> held(std::in_place);
    if (code == 0 && ::rename(open->temporary.c_str(), open->target.c_str()) != 0)
        code = errno;
    open->registration.release();
    held.reset();
    if (code != 0) {
        ::unlink(open->temporary.c_str());
        return fail(error, code, open->path);
    }
    // The new name lasts only once the folder is on disk too.
    if (int folderFd = ::open(folderOf(open->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

bool AtomicFile::write(const std::string& path, std::span<const uint8_t> bytes, Error* error) {
    auto writer = Writer::open(path, error);
    if (!writer)
        return false;
    // The result can be ignored because commit returns the stored failure.
    writer->append(bytes);
    return writer->commit(error);
}

} // namespace platform
