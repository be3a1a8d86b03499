#pragma once

#include "core/CLObject.h"

#include <cstdint>
#include <string>

// The 42 bytes that follow the signature of one central-directory record, little-endian in the file. Sizes
// and the header offset are 64-bit here: in the record a value of 4 GiB or more stands as 0xFFFFFFFF and its
// value goes in the zip64 extra field.
class CLZipFileInfo : public CLObject {
public:
    static constexpr size_t kRecordLength = 42;

    static CLZipFileInfo* alloc();
    CLZipFileInfo* autorelease() override;

    // Reads the fields from the bytes of a record after its signature.
    CLZipFileInfo* initWithRecord(const uint8_t* record);
    // Writes the fields as a record after its signature.
    void getRecord(uint8_t* record) const;
    // Takes the values marked 0xFFFFFFFF from a zip64 extra field among the record's extra fields; false
    // when one is missing.
    bool readZip64Extra(const uint8_t* extra, size_t length);
    // The zip64 extra field the record needs (empty when it needs none).
    std::string zip64Extra() const;

    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t compressionMethod = 0;
    uint16_t modificationTime = 0;
    uint16_t modificationDate = 0;
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint16_t fileNameLength = 0;
    uint16_t extraFieldLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint64_t localHeaderOffset = 0;

private:
    CLZipFileInfo() = default;
};
