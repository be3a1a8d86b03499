#pragma once

#include "platform/foundation/Data.h"

#include <cstdint>
#include <memory>
#include <string>

// Sizes are 64-bit in memory: zip64 entries carry them in an extra field.
struct SZipFileDataDescriptor {
    uint32_t CRC32;
    uint64_t CompressedSize;
    uint64_t UncompressedSize;
};

// The 26 bytes that follow a local header's signature, field by field in file order. The archive reads and
// writes them one little-endian field at a time, so the record itself keeps natural alignment. Bit 3 of
// GeneralBitFlag means that CRC and sizes follow the data in a data descriptor.
struct SZipFileHeader {
    uint16_t VersionToExtract;
    uint16_t GeneralBitFlag;
    uint16_t CompressionMethod; // 0 stored, 8 deflated
    uint16_t LastModFileTime;
    uint16_t LastModFileDate;
    SZipFileDataDescriptor DataDescriptor;
    uint16_t FilenameLength;
    uint16_t ExtraFieldLength;
};

// Stored, version 10: every entry made without a header, which is how folder entries are made.
extern const SZipFileHeader sFolderHeaderTemplate;
// Deflated, version 20: every new file entry.
extern const SZipFileHeader sFileHeaderTemplate;

// One entry of an HSZipArchive: its name ("/" separated; a folder's ends in "/"), its header record and
// its bytes as stored in the archive (compressed for method 8).
class HSZipArchiveItem {
public:
    // The header is copied from the given record, or from sFolderHeaderTemplate without one;
    // FilenameLength always becomes the name's UTF-8 length.
    explicit HSZipArchiveItem(std::string name, const SZipFileHeader* header = nullptr, platform::Data data = {});

    static std::shared_ptr<HSZipArchiveItem> itemWithName(std::string name);
    static std::shared_ptr<HSZipArchiveItem> itemWithNameFileHeader(std::string name, const SZipFileHeader* header);
    static std::shared_ptr<HSZipArchiveItem> itemWithNameFileHeaderData(std::string name, const SZipFileHeader* header,
                                                                        platform::Data data);

    const std::string& name() const { return m_name; }
    // The item's own record; the archive changes it in place when it compresses or serialises.
    SZipFileHeader* fileHeader() { return &m_fileHeader; }
    const SZipFileHeader* fileHeader() const { return &m_fileHeader; }
    uint64_t headerOffset() const { return m_headerOffset; }
    void setHeaderOffset(uint64_t offset) { m_headerOffset = offset; }
    const platform::Data& data() const { return m_data; }
    void setData(platform::Data data) { m_data = std::move(data); }

    std::string description() const;

private:
    std::string m_name;
    SZipFileHeader m_fileHeader;
    uint64_t m_headerOffset = 0;
    platform::Data m_data;
};
