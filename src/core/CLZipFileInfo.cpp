#include "core/CLZipFileInfo.h"

namespace {

uint16_t _get16(const uint8_t*& p) {
    uint16_t value = static_cast<uint16_t>(p[0] | (p[1] << 8));
    p += 2;
    return value;
}

uint32_t _get32(const uint8_t*& p) {
    uint32_t value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    p += 4;
    return value;
}

void _put16(uint8_t*& p, uint16_t value) {
    *p++ = static_cast<uint8_t>(value);
    *p++ = static_cast<uint8_t>(value >> 8);
}

void _put32(uint8_t*& p, uint32_t value) {
    _put16(p, static_cast<uint16_t>(value));
    _put16(p, static_cast<uint16_t>(value >> 16));
}

} // namespace

CLZipFileInfo* CLZipFileInfo::alloc() {
    return new CLZipFileInfo();
}

CLZipFileInfo* CLZipFileInfo::autorelease() {
    return static_cast<CLZipFileInfo*>(CLObject::autorelease());
}

CLZipFileInfo* CLZipFileInfo::initWithRecord(const uint8_t* p) {
    init();
    versionMadeBy = _get16(p);
    versionNeeded = _get16(p);
    flags = _get16(p);
    compressionMethod = _get16(p);
    modificationTime = _get16(p);
    modificationDate = _get16(p);
    crc32 = _get32(p);
    compressedSize = _get32(p);
    uncompressedSize = _get32(p);
    fileNameLength = _get16(p);
    extraFieldLength = _get16(p);
    commentLength = _get16(p);
    diskNumberStart = _get16(p);
    internalAttributes = _get16(p);
    externalAttributes = _get32(p);
    localHeaderOffset = _get32(p);
    return this;
}

void CLZipFileInfo::getRecord(uint8_t* p) const {
    _put16(p, versionMadeBy);
    _put16(p, versionNeeded);
    _put16(p, flags);
    _put16(p, compressionMethod);
    _put16(p, modificationTime);
    _put16(p, modificationDate);
    _put32(p, crc32);
    _put32(p, compressedSize);
    _put32(p, uncompressedSize);
    _put16(p, fileNameLength);
    _put16(p, extraFieldLength);
    _put16(p, commentLength);
    _put16(p, diskNumberStart);
    _put16(p, internalAttributes);
    _put32(p, externalAttributes);
    _put32(p, localHeaderOffset);
}
