#include "platform/foundation/Data.h"

#include "platform/foundation/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

class VectorStorage final : public Data::Storage {
public:
    explicit VectorStorage(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    const uint8_t* bytes() const override { return m_bytes.data(); }
    size_t length() const override { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

class BufferStorage final : public Data::Storage {
public:
    BufferStorage(std::unique_ptr<uint8_t[]> bytes, size_t length) : m_bytes(std::move(bytes)), m_length(length) {}
    const uint8_t* bytes() const override { return m_bytes.get(); }
    size_t length() const override { return m_length; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_length;
};

class MappedStorage final : public Data::Storage {
public:
    MappedStorage(void* address, size_t length) : m_address(address), m_length(length) {}
    ~MappedStorage() override { munmap(m_address, m_length); }
    const uint8_t* bytes() const override { return static_cast<const uint8_t*>(m_address); }
    size_t length() const override { return m_length; }

private:
    void* m_address;
    size_t m_length;
};

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

Data::Data(const void* bytes, size_t length)
    : Data(std::vector<uint8_t>(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length)) {}

Data::Data(std::vector<uint8_t> bytes) {
    m_length = bytes.size();
    m_storage = std::make_shared<VectorStorage>(std::move(bytes));
}

Data::Data(std::string_view text) : Data(text.data(), text.size()) {}

Data Data::adopt(std::unique_ptr<uint8_t[]> bytes, size_t length) {
    return Data(std::make_shared<BufferStorage>(std::move(bytes), length), 0, length);
}

Data Data::subdata(size_t offset, size_t length) const {
    if (offset > m_length)
        offset = m_length;
    if (length > m_length - offset)
        length = m_length - offset;
    if (length == 0)
        return {};
    return Data(m_storage, m_offset + offset, length);
}

bool Data::readFile(const std::string& path, Data& out, bool mapped, Error* error) {
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        setError(error, posixError(errno, "Cannot open", path));
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        setError(error, posixError(S_ISDIR(info.st_mode) ? EISDIR : errno, "Cannot read", path));
        return false;
    }
    size_t size = static_cast<size_t>(info.st_size);
    if (mapped && size > 0 && S_ISREG(info.st_mode)) {
        void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
        if (address != MAP_FAILED) {
            out = Data(std::make_shared<MappedStorage>(address, size), 0, size);
            return true;
        }
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setError(error, posixError(errno, "Cannot read", path));
            return false;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    out = Data(std::move(bytes));
    return true;
}

Data Data::contentsOfFile(const std::string& path, bool mapped, Error* error) {
    Data out;
    readFile(path, out, mapped, error);
    return out;
}

bool Data::writeToFile(const std::string& path, bool atomically, Error* error) const {
    if (atomically)
        return AtomicFile::write(path, span(), error);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(error, posixError(errno, "Cannot write", path));
        return false;
    }
    FileDescriptor file{fd};
    if (int code = AtomicFile::writeAll(fd, span()); code != 0) {
        setError(error, posixError(code, "Cannot write", path));
        return false;
    }
    return true;
}

bool operator==(const Data& a, const Data& b) {
    return a.m_length == b.m_length && (a.m_length == 0 || std::memcmp(a.bytes(), b.bytes(), a.m_length) == 0);
}

void MutableData::append(const void* bytes, size_t length) {
    auto p = static_cast<const uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), p, p + length);
}

void MutableData::appendUInt16LE(uint16_t value) {
    m_bytes.push_back(static_cast<uint8_t>(value));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void MutableData::appendUInt32LE(uint32_t value) {
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace platform
