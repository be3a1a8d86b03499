/*
 * Builds byte images of documents in memory, which tests hand to the import code. A Stream owns
 * Object records. Each setter on an Object encodes its value and passes it through raw(), which
 * appends it to that record's property bytes, and bytes() later joins a record count and the
 * records in the order they were added. The free function repository() wraps such bytes, with
 * other named sections, behind a header and optionally compresses them. Numbers are written low
 * byte first throughout.
 */
#pragma once

// A small writer of the Windows edition's object stream and repository, for tests: documents are made
// here, from the stream's byte layout, since no file of the Windows edition exists in this project.

#include "platform/foundation/Data.h"
#include "winimport/WinGuid.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace wintest {

// Shifting instead of copying memory keeps the byte order independent of the host: 0x1234 becomes
// 34 12.
inline void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void put64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length prefix counts bytes and no terminator follows, so "AB" becomes 02 00 00 00 41 42.
inline void putText(std::vector<uint8_t>& out, const std::string& text) {
    put32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// One object record; properties are appended as they are given.
class Object {
public:
    Object(std::string label, tagGUID guid) : m_label(std::move(label)), m_guid(guid) {}

    const tagGUID& guid() const { return m_guid; }
    std::string id() const { return stringWithWinGUID(m_guid); }

    // The other setters end up here, so m_count stays in step with the bytes. The value must
    // already be encoded for its type, since nothing checks it against the type number. A name
    // given twice is written twice.
    Object& raw(const std::string& name, uint16_t type, const std::vector<uint8_t>& value) {
        putText(m_properties, name);
        put16(m_properties, type);
        m_properties.insert(m_properties.end(), value.begin(), value.end());
        ++m_count;
        return *this;
    }
    Object& longValue(const std::string& name, int32_t value) {
        std::vector<uint8_t> bytes;
        put32(bytes, static_cast<uint32_t>(value));
        return raw(name, 0, bytes);
    }
    // bit_cast keeps the exact bit pattern, so NaN and negative zero reach the stream unchanged.
    Object& doubleValue(const std::string& name, double value) {
        std::vector<uint8_t> bytes;
        put64(bytes, std::bit_cast<uint64_t>(value));
        return raw(name, 1, bytes);
    }
    Object& boolValue(const std::string& name, bool value) { return raw(name, 2, {uint8_t(value ? 1 : 0)}); }
    // The count is in UTF-16 units and includes the closing zero: "AB" gives 3, then 41 00 42 00
    // 00 00. An empty text therefore still writes a count of 1.
    Object& string(const std::string& name, const std::u16string& text, uint16_t type = 3) {
        std::vector<uint8_t> bytes;
        put32(bytes, static_cast<uint32_t>(text.size() + 1));
        for (char16_t c : text)
            put16(bytes, static_cast<uint16_t>(c));
        put16(bytes, 0);
        return raw(name, type, bytes);
    }
    // Widens char by char without decoding UTF-8, so text beyond ASCII needs the u16string
    // overload.
    Object& string(const std::string& name, const std::string& ascii) {
        return string(name, std::u16string(ascii.begin(), ascii.end()));
    }
    // The count here is in bytes, unlike the unit count of string().
    Object& binary(const std::string& name, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> bytes;
        put32(bytes, static_cast<uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return raw(name, 5, bytes);
    }
    Object& floatValue(const std::string& name, float value) {
        std::vector<uint8_t> bytes;
        put32(bytes, std::bit_cast<uint32_t>(value));
        return raw(name, 7, bytes);
    }
    Object& int64Value(const std::string& name, int64_t value) {
        std::vector<uint8_t> bytes;
        put64(bytes, static_cast<uint64_t>(value));
        return raw(name, 8, bytes);
    }
    // A reference is the target's 16 GUID bytes as a binary value. Nothing of the target but its
    // GUID is read, so it may still gain properties afterwards, and objects may refer to each
    // other in circles.
    Object& ref(const std::string& name, const Object& target) {
        return binary(name, std::vector<uint8_t>(target.m_guid.begin(), target.m_guid.end()));
    }
    // The GUIDs stand back to back with no element count. A reader gets the number from the byte
    // length: 48 bytes are 3 targets.
    Object& list(const std::string& name, const std::vector<const Object*>& targets) {
        std::vector<uint8_t> bytes;
        for (const Object* target : targets)
            bytes.insert(bytes.end(), target->m_guid.begin(), target->m_guid.end());
        return binary(name, bytes);
    }
    // Takes edges, not a size: a box at 100, 100 that is 80 wide and 30 high is 100, 100, 180,
    // 130.
    Object& rect(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        std::vector<uint8_t> bytes;
        for (int32_t v : {left, top, right, bottom})
            put32(bytes, static_cast<uint32_t>(v));
        return binary(name, bytes);
    }
    Object& pair(const std::string& name, int32_t a, int32_t b) {
        std::vector<uint8_t> bytes;
        put32(bytes, static_cast<uint32_t>(a));
        put32(bytes, static_cast<uint32_t>(b));
        return binary(name, bytes);
    }

    // The property count precedes the property bytes, which is why the properties are gathered in
    // a buffer of their own first.
    void write(std::vector<uint8_t>& out) const {
        putText(out, m_label);
        out.insert(out.end(), m_guid.begin(), m_guid.end());
        put32(out, m_count);
        out.insert(out.end(), m_properties.begin(), m_properties.end());
    }

private:
    std::string m_label;
    tagGUID m_guid;
    std::vector<uint8_t> m_properties;
    uint32_t m_count = 0;
};

// An object stream: objects get GUIDs 00..01, 00..02, ... unless one is given.
class Stream {
public:
    // The counter goes into the last two bytes and the first byte is A0, so the first object gets
    // A0 00 ... 00 01. Equal call sequences give equal GUIDs. An object added with its own GUID
    // does not advance the counter.
    Object& add(const std::string& label) {
        tagGUID guid{};
        ++m_next;
        guid[14] = static_cast<uint8_t>(m_next >> 8);
        guid[15] = static_cast<uint8_t>(m_next);
        guid[0] = 0xA0;
        return add(label, guid);
    }
    Object& add(const std::string& label, const tagGUID& guid) {
        // Each object lives in its own allocation, so the references handed out stay valid while
        // the vector grows.
        m_objects.push_back(std::make_unique<Object>(label, guid));
        return *m_objects.back();
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out;
        put32(out, static_cast<uint32_t>(m_objects.size()));
        for (const auto& object : m_objects)
            object->write(out);
        return out;
    }
    platform::Data data() const { return platform::Data(bytes()); }

private:
    std::vector<std::unique_ptr<Object>> m_objects;
    uint32_t m_next = 0;
};

// A repository holding the sections (reserved header bytes zero).
inline platform::Data repository(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sections,
                                 bool compress, int lengthAdjustment = 0) {
    std::vector<uint8_t> payload;
    for (const auto& [name, data] : sections) {
        put16(payload, static_cast<uint16_t>(name.size()));
        payload.insert(payload.end(), name.begin(), name.end());
        put32(payload, static_cast<uint32_t>(data.size()));
        payload.insert(payload.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> file;
    put32(file, 0);
    const std::string magic = "HLRepository1.0";
    file.insert(file.end(), magic.begin(), magic.end());
    // The flag lands at offset 19, after 4 zero bytes and the 15 characters of the magic.
    file.push_back(compress ? 1 : 0);
    // Pads the header so that the length field sits at offsets 53 to 56 and the payload starts at
    // 57. Tests that patch these bytes rely on both offsets.
    file.resize(53, 0);
    // The declared length is that of the unpacked payload, even when compressed. A nonzero
    // lengthAdjustment makes it disagree with the data on purpose.
    put32(file, static_cast<uint32_t>(static_cast<int64_t>(payload.size()) + lengthAdjustment));
    if (compress) {
        // compressBound gives the largest possible result. compress() then lowers length to the
        // bytes really used, and only those are appended.
        uLongf length = compressBound(static_cast<uLong>(payload.size()));
        std::vector<uint8_t> packed(length);
        ::compress(packed.data(), &length, payload.data(), static_cast<uLong>(payload.size()));
        file.insert(file.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
    } else {
        file.insert(file.end(), payload.begin(), payload.end());
    }
    return platform::Data(std::move(file));
}

} // namespace wintest
