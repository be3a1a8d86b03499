#include "core/CLZipFileInfo.h"

namespace {

uint16_t _infoGet16(const uint8_t*& p) {
    uint16_t value = static_cast<uint16_t>(p[0] | (p[1] << 8));
    p += 2;
    return value;
}

uint32_t _infoGet32(const uint8_t*& p) {
    uint32_t value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    p += 4;
    return value;
}

void _infoPut16(uint8_t*& p, uint16_t value) {
    *p++ = static_cast<uint8_t>(value);
    *p++ = static_cast<uint8_t>(value >> 8);
}

void _infoPut32(uint8_t*& p, uint32_t value) {
    _infoPut16(p, static_cast<uint16_t>(value));
    _infoPut16(p, static_cast<uint16_t>(value >> 16));
}

constexpr uint32_t kMarker = 0xffffffff;
constexpr uint16_t kZip64Tag = 0x0001;

uint32_t _infoField32(uint64_t value) {
    return value >= kMarker ? kMarker : static_cast<uint32_t>(value);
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
    versionMadeBy = _infoGet16(p);
    versionNeeded = _infoGet16(p);
    flags = _infoGet16(p);
    compressionMethod = _infoGet16(p);
    modificationTime = _infoGet16(p);
    modificationDate = _infoGet16(p);
    crc32 = _infoGet32(p);
    compressedSize = _infoGet32(p);
    uncompressedSize = _infoGet32(p);
    fileNameLength = _infoGet16(p);
    extraFieldLength = _infoGet16(p);
    commentLength = _infoGet16(p);
    diskNumberStart = _infoGet16(p);
    internalAttributes = _infoGet16(p);
    externalAttributes = _infoGet32(p);
    localHeaderOffset = _infoGet32(p);
    return this;
}

void CLZipFileInfo::getRecord(uint8_t* p) const {
    _infoPut16(p, versionMadeBy);
    _infoPut16(p, versionNeeded);
    _infoPut16(p, flags);
    _infoPut16(p, compressionMethod);
    _infoPut16(p, modificationTime);
    _infoPut16(p, modificationDate);
    _infoPut32(p, crc32);
    _infoPut32(p, _infoField32(compressedSize));
    _infoPut32(p, _infoField32(uncompressedSize));
    _infoPut16(p, fileNameLength);
    _infoPut16(p, extraFieldLength);
    _infoPut16(p, commentLength);
    _infoPut16(p, diskNumberStart);
    _infoPut16(p, internalAttributes);
    _infoPut32(p, externalAttributes);
    _infoPut32(p, _infoField32(localHeaderOffset));
}

bool CLZipFileInfo::readZip64Extra(const uint8_t* extra, size_t length) {
    uint64_t* fields[] = {&uncompressedSize, &compressedSize, &localHeaderOffset};
    for (size_t at = 0; at + 4 <= length;) {
        const uint8_t* p = extra + at;
        const uint16_t tag = _infoGet16(p);
        const uint16_t size = _infoGet16(p);
        if (at + 4 + size > length)
            break;
        if (tag == kZip64Tag) {
            size_t left = size;
            for (uint64_t* field : fields) {
                if (*field != kMarker)
                    continue;
                if (left < 8)
                    return false;
                *field = _infoGet32(p);
                *field |= static_cast<uint64_t>(_infoGet32(p)) << 32;
                left -= 8;
            }
            return true;
        }
        at += 4 + size;
    }
    for (uint64_t* field : fields)
        if (*field == kMarker)
            return false;
    return true;
}

std::string CLZipFileInfo::zip64Extra() const {
    std::string values;
    for (uint64_t value : {uncompressedSize, compressedSize, localHeaderOffset})
        if (value >= kMarker)
            for (int i = 0; i < 8; ++i)
                values.push_back(static_cast<char>(value >> (8 * i)));
    if (values.empty())
        return {};
    return std::string{static_cast<char>(kZip64Tag), 0, static_cast<char>(values.size()), 0} + values;
}
