#include "officexml/CompoundFile.h"

#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <cstring>

using platform::Data;
using platform::utf16ToUtf8;

namespace officexml {

namespace {

constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kLastRegularSector = 0xFFFFFFFA;
constexpr size_t kHeaderDIFATEntries = 109;
constexpr size_t kDirectoryEntrySize = 128;

class Reader {
public:
    explicit Reader(const Data& data) : m_bytes(data.bytes()), m_length(data.length()) {}

    std::optional<std::vector<std::string>> entryNames() {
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
        std::vector<std::string> names;
        uint32_t sector = readUInt32(48);
        // A chain longer than the file has sectors loops.
        for (size_t steps = 0; sector != kEndOfChain; ++steps) {
            auto offset = sectorOffset(sector);
            if (!offset || steps >= m_sectorCount)
                return std::nullopt;
            for (size_t entry = 0; entry < m_sectorSize; entry += kDirectoryEntrySize)
                readEntry(*offset + entry, names);
            auto next = nextSector(sector);
            if (!next)
                return std::nullopt;
            sector = *next;
        }
        return names;
    }

private:
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
    static constexpr uint32_t kFreeSector = 0xFFFFFFFF;

    uint16_t readUInt16(size_t offset) const { return uint16_t(m_bytes[offset] | m_bytes[offset + 1] << 8); }
    uint32_t readUInt32(size_t offset) const {
        return uint32_t(m_bytes[offset]) | uint32_t(m_bytes[offset + 1]) << 8 | uint32_t(m_bytes[offset + 2]) << 16 |
               uint32_t(m_bytes[offset + 3]) << 24;
    }

    std::optional<size_t> sectorOffset(uint32_t sector) const {
        if (sector >= kLastRegularSector || sector >= m_sectorCount)
            return std::nullopt;
        return (size_t(sector) + 1) * m_sectorSize;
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

    void readEntry(size_t offset, std::vector<std::string>& names) const {
        const uint8_t type = m_bytes[offset + 66];
        const uint16_t nameBytes = std::min<uint16_t>(readUInt16(offset + 64), 64);
        if ((type != 1 && type != 2) || nameBytes < 2)
            return;
        std::u16string name;
        for (size_t i = 0; i + 2 <= nameBytes; i += 2) {
            const char16_t c = readUInt16(offset + i);
            if (c == 0)
                break;
            name += c;
        }
        names.push_back(utf16ToUtf8(name));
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
    return Reader(data).entryNames();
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

} // namespace officexml
