#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// Replaces a file so that it holds either its old bytes or the new ones, never a mix. The bytes go to a
// temporary file beside the target, which is synced and renamed over it. An existing target keeps its
// permissions, owner and group (as far as the process may set them); a symbolic link is written through to
// the file it names; anything that is not a regular file is refused. SIGINT, SIGTERM and SIGHUP during the
// write remove the temporary file; one left by a killed process is removed by the next save to that target.
class AtomicFile {
public:
    static bool write(const std::string& path, std::span<const uint8_t> bytes, Error* error = nullptr);

    // The same replacement written in pieces, for output too large to hold: the temporary file is made by open(),
    // takes the bytes of each append() and is renamed over the target by commit(). A writer dropped before its
    // commit removes its temporary file and leaves the target as it was.
    class Writer {
    public:
        // Null, with the error, when no temporary file can be made or the target is not a regular file.
        static std::unique_ptr<Writer> open(const std::string& path, Error* error = nullptr);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        // False once a write failed; commit() then reports the failure.
        bool append(std::span<const uint8_t> bytes);
        // Syncs and renames; false, with the error, for a failed write, sync or rename (the target unchanged).
        bool commit(Error* error = nullptr);

    private:
        Writer() = default;
        struct Open;
        std::unique_ptr<Open> m_open;
    };

    // Writes every byte, retrying after interruptions: 0, or the errno value of the failure.
    static int writeAll(int fd, std::span<const uint8_t> bytes);
    // The file a path names once its symbolic links are followed (the path itself when it is no link).
    // False with ELOOP for a cycle.
    static bool resolveLinks(const std::string& path, std::string& target, int& code);
    // The name every temporary file of a target starts with: "NAME.tmp-"; the writer adds "PID-XXXXXX".
    static std::string temporaryPrefix(const std::string& target);
};

} // namespace platform
