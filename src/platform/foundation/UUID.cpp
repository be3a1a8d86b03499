#include "platform/foundation/UUID.h"

#include <sys/random.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cstring>

namespace platform {

namespace {

// Random bytes from the system's generator, fetched a few thousand at a time: a layout asks every branch it
// places for an identifier, and one system call per identifier would cost more than placing the branch. A
// child process fetches afresh, so it never repeats its parent's identifiers.
bool takeRandomBytes(uint8_t* out, size_t count) {
    thread_local uint8_t buffer[4096];
    thread_local size_t available = 0;
    thread_local pid_t owner = 0;
    const pid_t pid = getpid();
    if (owner != pid) {
        owner = pid;
        available = 0;
    }
    if (available < count) {
        const ssize_t got = getrandom(buffer, sizeof buffer, 0);
        if (got < ssize_t(sizeof buffer))
            return false;
        available = sizeof buffer;
    }
    uint8_t* taken = buffer + sizeof buffer - available;
    std::memcpy(out, taken, count);
    std::memset(taken, 0, count);
    available -= count;
    return true;
}

} // namespace

UUID::UUID() {
    if (!takeRandomBytes(m_bytes.data(), m_bytes.size())) {
        uuid_generate_random(m_bytes.data());
        return;
    }
    // Version 4, variant 1, as uuid_generate_random makes them.
    m_bytes[6] = uint8_t((m_bytes[6] & 0x0f) | 0x40);
    m_bytes[8] = uint8_t((m_bytes[8] & 0x3f) | 0x80);
}

std::optional<UUID> UUID::fromString(std::string_view text) {
    if (text.size() != 36)
        return std::nullopt;
    std::string terminated(text);
    Bytes bytes;
    if (uuid_parse(terminated.c_str(), bytes.data()) != 0)
        return std::nullopt;
    return UUID(bytes);
}

std::string UUID::string() const {
    char text[37];
    uuid_unparse_upper(m_bytes.data(), text);
    return text;
}

} // namespace platform
