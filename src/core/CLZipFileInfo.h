#pragma once

#include "core/CLObject.h"

#include <cstdint>

// The 42 bytes that follow the signature of one central-directory record, little-endian in the file.
class CLZipFileInfo : public CLObject {
public:
    static constexpr size_t kRecordLength = 42;

    static CLZipFileInfo* alloc();
    CLZipFileInfo* autorelease() override;

    // Reads the fields from the bytes of a record after its signature.
    CLZipFileInfo* initWithRecord(const uint8_t* record);
    // Writes the fields as a record after its signature.
    void getRecord(uint8_t* record) const;

    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t compressionMethod = 0;
    uint16_t modificationTime = 0;
    uint16_t modificationDate = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t fileNameLength = 0;
    uint16_t extraFieldLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;

private:
    CLZipFileInfo() = default;
};
