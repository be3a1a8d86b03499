#pragma once

#include "platform/foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Immutable bytes shared without copying. A slice is a view that keeps its parent's storage alive;
// copies of a Data share one storage.
class Data {
public:
    // Storage behind a Data: owned bytes or a mapped file.
    class Storage {
    public:
        virtual ~Storage() = default;
        virtual const uint8_t* bytes() const = 0;
        virtual size_t length() const = 0;
    };

    Data() = default;
    Data(const void* bytes, size_t length);
    explicit Data(std::vector<uint8_t> bytes);
    explicit Data(std::string_view text);
    static Data fromString(std::string_view text) { return Data(text); }
    // Takes over bytes written in place, e.g. into std::make_unique_for_overwrite<uint8_t[]>(length), so that a
    // large buffer is never cleared before it is filled.
    static Data adopt(std::unique_ptr<uint8_t[]> bytes, size_t length);

    const uint8_t* bytes() const { return m_storage ? m_storage->bytes() + m_offset : nullptr; }
    size_t length() const { return m_length; }
    size_t size() const { return m_length; }
    bool empty() const { return m_length == 0; }
    std::span<const uint8_t> span() const { return {bytes(), m_length}; }
    uint8_t operator[](size_t index) const { return bytes()[index]; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes()), m_length}; }
    std::string string() const { return std::string(view()); }
    std::vector<uint8_t> toVector() const { return {bytes(), bytes() + m_length}; }

    // A no-copy view of [offset, offset + length), clamped to this data.
    Data subdata(size_t offset, size_t length) const;
    // True when both views share one storage (a no-copy slice or copy).
    bool sharesStorageWith(const Data& other) const { return m_storage && m_storage == other.m_storage; }

    // Reads a file. `mapped` asks for a memory map, falling back to a plain read when the map fails.
    static Data contentsOfFile(const std::string& path, bool mapped = false, Error* error = nullptr);
    static bool readFile(const std::string& path, Data& out, bool mapped = false, Error* error = nullptr);
    // Writes the bytes; `atomically` writes a temporary file beside the target and renames it over.
    bool writeToFile(const std::string& path, bool atomically = true, Error* error = nullptr) const;

    friend bool operator==(const Data& a, const Data& b);

private:
    Data(std::shared_ptr<const Storage> storage, size_t offset, size_t length)
        : m_storage(std::move(storage)), m_offset(offset), m_length(length) {}

    std::shared_ptr<const Storage> m_storage;
    size_t m_offset = 0;
    size_t m_length = 0;
};

// Growable bytes; hand them over as Data with take() without a copy.
class MutableData {
public:
    MutableData() = default;
    explicit MutableData(size_t length) : m_bytes(length, 0) {}
    explicit MutableData(const Data& data) : m_bytes(data.bytes(), data.bytes() + data.length()) {}

    uint8_t* mutableBytes() { return m_bytes.data(); }
    const uint8_t* bytes() const { return m_bytes.data(); }
    size_t length() const { return m_bytes.size(); }
    void setLength(size_t length) { m_bytes.resize(length, 0); }
    void reserve(size_t capacity) { m_bytes.reserve(capacity); }
    void append(const void* bytes, size_t length);
    void append(const Data& data) { append(data.bytes(), data.length()); }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void appendByte(uint8_t byte) { m_bytes.push_back(byte); }
    void appendUInt16LE(uint16_t value);
    void appendUInt32LE(uint32_t value);
    std::vector<uint8_t>& vector() { return m_bytes; }

    // Moves the bytes into a Data; this object is empty afterwards.
    Data take() { return Data(std::move(m_bytes)); }
    Data copy() const { return Data(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace platform
