#include "platform/foundation/UUID.h"

#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cstring>

namespace platform {

namespace {

// Random bytes from the system's generator, fetched a few thousand at a time: a layout asks every branch it
// places for an identifier, and one system call per identifier would cost more than placing the branch. A
// child process fetches afresh, so it never repeats its parent's identifiers: the fork handler empties the
// buffer of the thread that forked, the only thread a child has.
thread_local uint8_t randomBuffer[4096];
thread_local size_t randomAvailable = 0;

void forgetRandomBytes() {
    std::memset(randomBuffer, 0, sizeof randomBuffer);
    randomAvailable = 0;
}

bool takeRandomBytes(uint8_t* out, size_t count) {
    static const bool forkHandled = pthread_atfork(nullptr, nullptr, forgetRandomBytes) == 0;
    if (!forkHandled)
        randomAvailable = 0;
    if (randomAvailable < count) {
        const ssize_t got = getrandom(randomBuffer, sizeof randomBuffer, 0);
        if (got < ssize_t(sizeof randomBuffer))
            return false;
        randomAvailable = sizeof randomBuffer;
    }
    uint8_t* taken = randomBuffer + sizeof randomBuffer - randomAvailable;
    std::memcpy(out, taken, count);
    std::memset(taken, 0, count);
    randomAvailable -= count;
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

void UUID::writeString(char* out) const {
    // Every saved branch of a large map may be given one: two digits per byte from a table, no formatting.
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < m_bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = Digits[m_bytes[i] >> 4];
        *out++ = Digits[m_bytes[i] & 0x0f];
    }
}

std::string UUID::string() const {
    std::string text(36, '-');
    writeString(text.data());
    return text;
}

} // namespace platform
