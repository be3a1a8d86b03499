#include "officexml/CompoundFile.h"

#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using platform::Data;
using platform::utf16ToUtf8;

namespace officexml {

namespace {

constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr size_t kHeaderDIFATEntries = 109;
constexpr size_t kDirectoryEntrySize = 128;

struct Entry {
    std::string name;
    uint8_t type = 0; // 1 storage, 2 stream, 5 root
    uint32_t start = 0;
    uint32_t size = 0;
};

class Reader {
public:
    explicit Reader(const Data& data) : m_bytes(data.bytes()), m_length(data.length()) {}

    // The directory's entries, the root entry first; none when the header, the FAT or the chain is damaged.
    std::optional<std::vector<Entry>> entries() {
        if (m_length < 512 || readUInt16(28) != 0xFFFE)
            return std::nullopt;
        const uint16_t shift = readUInt16(30);
        if (shift != 9 && shift != 12)
            return std::nullopt;
        m_sectorSize = size_t(1) << shift;
        if (m_length < 2 * m_sectorSize)
            return std::nullopt;
        m_sectorCount = m_length / m_sectorSize - 1;
        if (!readFATSectors())
            return std::nullopt;
        auto directory = chain(readUInt32(48));
        if (!directory)
            return std::nullopt;
        std::vector<Entry> entries;
        for (uint32_t sector : *directory)
            for (size_t entry = 0; entry < m_sectorSize; entry += kDirectoryEntrySize)
                readEntry(*sectorOffset(sector) + entry, entries);
        return entries;
    }

    // Up to `limit` first bytes of the stream, from the mini stream when it is below the cutoff; none when a
    // chain is damaged or ends before the stream.
    std::optional<std::string> streamPrefix(const Entry& stream, const Entry& root, size_t limit) {
        const size_t wanted = std::min<size_t>(stream.size, limit);
        std::string bytes;
        if (stream.size >= readUInt32(56)) {
            auto sectors = chain(stream.start, wanted / m_sectorSize + 1);
            if (!sectors)
                return std::nullopt;
            for (uint32_t sector : *sectors)
                append(bytes, *sectorOffset(sector), m_sectorSize, wanted);
        } else {
            // Mini sectors of 64 bytes, chained by the mini FAT, stored in the root entry's stream.
            constexpr size_t kMiniSectorSize = 64;
            auto container = chain(root.start);
            auto miniFAT = chain(readUInt32(60));
            if (!container || !miniFAT)
                return std::nullopt;
            const size_t perSector = m_sectorSize / 4;
            uint32_t mini = stream.start;
            for (size_t steps = 0; bytes.size() < wanted; ++steps) {
                const size_t position = size_t(mini) * kMiniSectorSize;
                if (mini >= kLastRegularSector || position / m_sectorSize >= container->size() ||
                    steps > m_sectorCount * (m_sectorSize / kMiniSectorSize))
                    return std::nullopt;
                append(bytes, *sectorOffset((*container)[position / m_sectorSize]) + position % m_sectorSize,
                       kMiniSectorSize, wanted);
                if (mini / perSector >= miniFAT->size())
                    return std::nullopt;
                mini = readUInt32(*sectorOffset((*miniFAT)[mini / perSector]) + 4 * (mini % perSector));
            }
        }
        if (bytes.size() < wanted)
            return std::nullopt;
        return bytes;
    }

private:
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
    static constexpr uint32_t kFreeSector = 0xFFFFFFFF;

    uint16_t readUInt16(size_t offset) const { return uint16_t(m_bytes[offset] | m_bytes[offset + 1] << 8); }
    uint32_t readUInt32(size_t offset) const {
        return uint32_t(m_bytes[offset]) | uint32_t(m_bytes[offset + 1]) << 8 | uint32_t(m_bytes[offset + 2]) << 16 |
               uint32_t(m_bytes[offset + 3]) << 24;
    }

    void append(std::string& bytes, size_t offset, size_t length, size_t wanted) const {
        length = std::min(length, wanted - std::min(wanted, bytes.size()));
        bytes.append(reinterpret_cast<const char*>(m_bytes) + offset, length);
    }

    std::optional<size_t> sectorOffset(uint32_t sector) const {
        if (sector >= kLastRegularSector || sector >= m_sectorCount)
            return std::nullopt;
        return (size_t(sector) + 1) * m_sectorSize;
    }

    // The sectors of a chain, at most `limit` of them; none when it leaves the file or loops (a chain longer
    // than the file has sectors loops).
    std::optional<std::vector<uint32_t>> chain(uint32_t sector, size_t limit = SIZE_MAX) const {
        std::vector<uint32_t> sectors;
        for (size_t steps = 0; sector != kEndOfChain && sectors.size() < limit; ++steps) {
            if (!sectorOffset(sector) || steps >= m_sectorCount)
                return std::nullopt;
            sectors.push_back(sector);
            auto next = nextSector(sector);
            if (!next)
                return std::nullopt;
            sector = *next;
        }
        return sectors;
    }

    // The FAT's sectors: the header's 109 entries, then the chain of DIFAT sectors.
    bool readFATSectors() {
        const uint32_t fatCount = readUInt32(44);
        if (fatCount > m_sectorCount)
            return false;
        auto add = [&](uint32_t sector) {
            if (sector != kFreeSector && m_fatSectors.size() < fatCount)
                m_fatSectors.push_back(sector);
        };
        for (size_t i = 0; i < kHeaderDIFATEntries; ++i)
            add(readUInt32(76 + 4 * i));
        uint32_t difat = readUInt32(68);
        for (size_t steps = 0; m_fatSectors.size() < fatCount && difat != kEndOfChain && difat != kFreeSector;
             ++steps) {
            auto offset = sectorOffset(difat);
            if (!offset || steps >= m_sectorCount)
                return false;
            const size_t perSector = m_sectorSize / 4 - 1;
            for (size_t i = 0; i < perSector; ++i)
                add(readUInt32(*offset + 4 * i));
            difat = readUInt32(*offset + 4 * perSector);
        }
        return !m_fatSectors.empty();
    }

    std::optional<uint32_t> nextSector(uint32_t sector) const {
        const size_t perSector = m_sectorSize / 4;
        const size_t index = sector / perSector;
        if (index >= m_fatSectors.size())
            return std::nullopt;
        auto offset = sectorOffset(m_fatSectors[index]);
        if (!offset)
            return std::nullopt;
        return readUInt32(*offset + 4 * (sector % perSector));
    }

    void readEntry(size_t offset, std::vector<Entry>& entries) const {
        const uint8_t type = m_bytes[offset + 66];
        const uint16_t nameBytes = std::min<uint16_t>(readUInt16(offset + 64), 64);
        if ((type != 1 && type != 2 && type != 5) || nameBytes < 2)
            return;
        std::u16string name;
        for (size_t i = 0; i + 2 <= nameBytes; i += 2) {
            const char16_t c = readUInt16(offset + i);
            if (c == 0)
                break;
            name += c;
        }
        entries.push_back({utf16ToUtf8(name), type, readUInt32(offset + 116), readUInt32(offset + 120)});
    }

    const uint8_t* m_bytes;
    size_t m_length;
    size_t m_sectorSize = 512;
    size_t m_sectorCount = 0;
    std::vector<uint32_t> m_fatSectors;
};

bool hasName(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool hasNamePrefix(const std::vector<std::string>& names, std::string_view prefix) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name.starts_with(prefix); });
}

} // namespace

bool hasCompoundFileSignature(const Data& data) {
    return data.length() >= sizeof kSignature && std::memcmp(data.bytes(), kSignature, sizeof kSignature) == 0;
}

std::optional<std::vector<std::string>> compoundFileEntryNames(const Data& data) {
    if (!hasCompoundFileSignature(data))
        return std::nullopt;
    auto entries = Reader(data).entries();
    if (!entries)
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : *entries)
        if (entry.type != 5)
            names.push_back(entry.name);
    return names;
}

std::optional<std::string> compoundFileStreamPrefix(const Data& data, std::string_view name, size_t limit) {
    if (!hasCompoundFileSignature(data))
        return std::nullopt;
    Reader reader(data);
    auto entries = reader.entries();
    if (!entries || entries->empty() || entries->front().type != 5)
        return std::nullopt;
    for (const auto& entry : *entries)
        if (entry.type == 2 && entry.name == name)
            return reader.streamPrefix(entry, entries->front(), limit);
    return std::nullopt;
}

CompoundFileContent compoundFileContent(const std::vector<std::string>& names) {
    if (hasName(names, "WordDocument"))
        return {CompoundFileKind::WordDocument, "a Word binary document"};
    if (hasName(names, "PowerPoint Document"))
        return {CompoundFileKind::PowerPointDocument, "a PowerPoint binary presentation"};
    if (hasName(names, "EncryptedPackage"))
        return {CompoundFileKind::Other, "a password-protected Office document"};
    if (hasName(names, "Workbook") || hasName(names, "Book"))
        return {CompoundFileKind::Other, "a spreadsheet workbook"};
    if (hasName(names, "VisioDocument"))
        return {CompoundFileKind::Other, "a drawing"};
    if (hasName(names, "__properties_version1.0") && hasNamePrefix(names, "__substg1.0_"))
        return {CompoundFileKind::Other, "a mail message"};
    if (hasName(names, "Quill"))
        return {CompoundFileKind::Other, "a desktop publishing document"};
    return {CompoundFileKind::Other, "a compound file of an unknown kind"};
}

namespace {

uint16_t uint16At(std::string_view bytes, size_t offset) {
    return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8);
}

uint32_t uint32At(std::string_view bytes, size_t offset) {
    return uint32_t(uint16At(bytes, offset)) | uint32_t(uint16At(bytes, offset + 2)) << 16;
}

// A Word file information block: the identifier of Word 6 and later, or of Word 2, and its flags' fEncrypted.
bool isEncryptedWordHeader(std::string_view fib) {
    constexpr uint16_t kEncrypted = 0x0100;
    return fib.size() >= 12 && (uint16At(fib, 10) & kEncrypted) != 0;
}

// A workbook's FILEPASS record (0x002F) among the records that open it, before the first end of file.
bool hasFilePassRecord(std::string_view records) {
    constexpr uint16_t kFilePass = 0x002F, kEndOfFile = 0x000A;
    for (size_t offset = 0; offset + 4 <= records.size();) {
        const uint16_t type = uint16At(records, offset);
        if (type == kFilePass)
            return true;
        if (type == kEndOfFile)
            return false;
        offset += 4 + uint16At(records, offset + 2);
    }
    return false;
}

} // namespace

std::optional<std::string> passwordProtectedKind(const Data& data, const std::vector<std::string>& names) {
    // An encrypted Office Open XML package keeps its zip in "EncryptedPackage", described by "EncryptionInfo".
    if (hasName(names, "EncryptedPackage") && hasName(names, "EncryptionInfo"))
        return std::string("Office document");
    constexpr size_t kPrefix = 4096;
    if (hasName(names, "WordDocument")) {
        auto fib = compoundFileStreamPrefix(data, "WordDocument", 32);
        return fib && isEncryptedWordHeader(*fib) ? std::optional<std::string>("Word document") : std::nullopt;
    }
    if (hasName(names, "PowerPoint Document")) {
        // The CurrentUser atom's header token tells an encrypted presentation from a plain one.
        constexpr uint32_t kEncryptedToken = 0xF3D1C4DF;
        auto user = compoundFileStreamPrefix(data, "Current User", 16);
        return user && user->size() >= 16 && uint32At(*user, 12) == kEncryptedToken
                   ? std::optional<std::string>("PowerPoint presentation")
                   : std::nullopt;
    }
    for (const char* stream : {"Workbook", "Book"})
        if (hasName(names, stream)) {
            auto records = compoundFileStreamPrefix(data, stream, kPrefix);
            return records && hasFilePassRecord(*records) ? std::optional<std::string>("spreadsheet workbook")
                                                          : std::nullopt;
        }
    return std::nullopt;
}

bool hasWord2Header(const Data& data) {
    const auto bytes = data.view();
    return bytes.size() >= 32 && uint16At(bytes, 0) == 0xA5DB;
}

bool isEncryptedWord2Document(const Data& data) {
    return hasWord2Header(data) && isEncryptedWordHeader(data.view().substr(0, 32));
}

} // namespace officexml
