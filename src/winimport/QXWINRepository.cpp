/*
 * Unpacks a repository into one payload and finds named sections in it. load checks the header,
 * then keeps or inflates what follows, and each refusal goes through one helper that records the
 * reason. loadFromFile puts the file reading in front of load. loadSectionForName walks the
 * payload from its start on each call, so a successful load must come first.
 */
#include "winimport/QXWINRepository.h"

#include "winimport/WinValueTypes.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr char HLrepositoryHeader[] = "HLRepository1.0";

} // namespace

bool QXWINRepository::hasRepositoryMagic(const platform::Data& data) {
    // 19 is the four zero bytes plus the 15 characters of the magic; the array's closing zero is
    // not compared. The length test comes first so that no byte past the end is read.
    return data.length() >= 19 && readUInt32LE(data.bytes()) == 0 &&
           std::memcmp(data.bytes() + 4, HLrepositoryHeader, 15) == 0;
}

bool QXWINRepository::hasRepositoryHeader(const platform::Data& data) {
    return data.length() >= HeaderLength && hasRepositoryMagic(data);
}

int32_t QXWINRepository::load(const platform::Data& data) {
    m_data.reset();
    m_failureReason.clear();
    auto fail = [this](std::string reason) {
        m_failureReason = std::move(reason);
        return 1;
    };
    if (!hasRepositoryMagic(data))
        return fail("the file does not begin with a repository header");
    if (data.length() < HeaderLength)
        return fail("the file is shorter than a repository header");
    // Replaces whatever setCompression chose before.
    m_compress = data[19] != 0;
    const uint32_t length = readUInt32LE(data.bytes() + 53);
    const platform::Data packed = data.subdata(HeaderLength, data.length() - HeaderLength);
    if (!m_compress) {
        // The stored payload is what follows the header.
        m_data = packed;
        return 0;
    }
    if (length > MaximumPayloadLength)
        return fail("the header declares a payload of " + std::to_string(length) + " bytes, more than " +
                    std::to_string(MaximumPayloadLength) + " bytes are read");
    // Ten compressed bytes allow 10 * 1032 + 64 = 10384 bytes. The ratio is a 64-bit constant,
    // which keeps the product from wrapping where size_t has 32 bits.
    if (length > packed.length() * MaximumInflationRatio + 64)
        return fail("the header declares a payload of " + std::to_string(length) + " bytes, more than its " +
                    std::to_string(packed.length()) + " compressed bytes can hold");
    std::vector<uint8_t> payload(length);
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    uLongf produced = length;
    // uncompress wants a non-null destination even for an empty payload.
    uint8_t empty = 0;
    const int status = ::uncompress(length ? payload.data() : &empty, &produced,
                                    packed.bytes() ? packed.bytes() : &empty, static_cast<uLong>(packed.length()));
    if (status != Z_OK) {
        const char* what = status == Z_DATA_ERROR ? "damaged"
                           : status == Z_BUF_ERROR ? "longer than the header declares or cut short"
                                                   : "unreadable";
        return fail(std::string("the compressed payload is ") + what + " (zlib error " + std::to_string(status) + ")");
    }
    // zlib also reports success when the output is shorter than the buffer, so the length needs
    // its own test.
    if (produced != length)
        return fail("the payload inflates to " + std::to_string(produced) + " bytes, not the " +
                    std::to_string(length) + " the header declares");
    m_data = platform::Data(std::move(payload));
    return 0;
}

int32_t QXWINRepository::loadFromFile(const std::string& path) {
    std::error_code code;
    // With an error code the test does not throw; a path that cannot be examined counts as
    // missing.
    if (!std::filesystem::exists(path, code))
        return 4;
    platform::Data data;
    if (!platform::Data::readFile(path, data))
        return 1;
    return load(data);
}

std::optional<platform::Data> QXWINRepository::loadSectionForName(const std::string& name) const {
    if (!m_data || m_data->length() == 0)
        return std::nullopt;
    const auto wanted = static_cast<int16_t>(name.size());
    const uint8_t* bytes = m_data->bytes();
    const size_t total = m_data->length();
    size_t offset = 0;
    // One round per section: a two-character name with three data bytes at offset 0 has its size
    // at 4, its data at 8 and the next section at 11.
    while (offset + 2 <= total) {
        const auto nameLength = static_cast<int16_t>(readUInt16LE(bytes + offset));
        // The length is read as signed, so 0x8000 and above end the search.
        if (nameLength < 0)
            return std::nullopt;
        const size_t nameStart = offset + 2;
        if (nameStart + static_cast<size_t>(nameLength) + 4 > total)
            return std::nullopt;
        const size_t sizeStart = nameStart + static_cast<size_t>(nameLength);
        const uint32_t size = readUInt32LE(bytes + sizeStart);
        const size_t dataStart = sizeStart + 4;
        // Subtracting avoids a sum that could wrap; the test above ensures that dataStart is not
        // past total.
        if (size > total - dataStart)
            return std::nullopt;
        if (nameLength == wanted && std::memcmp(bytes + nameStart, name.data(), name.size()) == 0)
            return platform::Data(bytes + dataStart, size);
        offset = dataStart + size;
    }
    return std::nullopt;
}
