/*
 * Turns a zip archive into a tree of file wrappers and such a tree back into an archive. Loading
 * scans back from the end of the file for the end record, follows it to the central catalog and
 * makes a member wrapper for each record whose name does not end in a slash. A member holds the
 * shared file handle and its own record, and is inflated when its contents are first asked for.
 * Writing walks the tree, puts local headers and data into the file while the catalog records
 * gather in memory, then adds the catalog and the end records. A wrapper with _zipInfo is a
 * member; one with _zipFileHandle alone is the root of an archive. Broken archives are reported by
 * raising CLZipFileException.
 */
#include "core/CLZipFileWrapper.h"

#include "core/CLException.h"
#include "core/CLFileHandle.h"
#include "core/CLFileManager.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLString.h"
#include "core/CLZipFileInfo.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>

const CLStringConst CLZipFileException{"CLZipFileException"};

namespace {

// Signatures are byte arrays compared with memcmp, so the byte order of the host plays no part.
const uint8_t kLocalHeaderSignature[4] = {0x50, 0x4B, 0x03, 0x04};
const uint8_t kCatalogHeaderSignature[4] = {0x50, 0x4B, 0x01, 0x02};
const uint8_t kEndOfCatalogRecordSignature[4] = {0x50, 0x4B, 0x05, 0x06};
const uint8_t kCatalogDigitalSignature[4] = {0x50, 0x4B, 0x05, 0x05};

const uint8_t kZip64EndRecordSignature[4] = {0x50, 0x4B, 0x06, 0x06};
const uint8_t kZip64LocatorSignature[4] = {0x50, 0x4B, 0x06, 0x07};

constexpr uint64_t kZip64EndRecordLength = 56;
constexpr uint64_t kZip64LocatorLength = 20;
constexpr uint16_t kZip64Version = 45;
// As this value means "look in the zip64 data", a real value equal to it cannot stand in a 32-bit
// field either. That is why the tests against the markers use >= and not >.
constexpr uint32_t kMarker32 = 0xffffffff;
constexpr uint16_t kMarker16 = 0xffff;
constexpr uint64_t kEndRecordLength = 22;
// The end record and the longest archive comment.
constexpr uint64_t kEndRecordWindow = kEndRecordLength + 0xffff;
constexpr uint64_t kLocalHeaderLength = 30;
constexpr uint64_t kCatalogRecordLength = 46;
// 1 GiB for one inflated member. The limit also keeps the size within the 32-bit avail_out counter
// of zlib.
constexpr uint32_t kLargestMember = 1u << 30;
// What all members of one archive may inflate to together: this floor, or so many times the archive's size.
// A few kilobytes of deflated zeros must not cost gigabytes of memory.
constexpr uint64_t kInflateBudgetFloor = 256ull << 20;
constexpr uint64_t kInflateBudgetRatio = 100;
// Deflate never expands data more than 1032 times.
constexpr uint64_t kLargestDeflateRatio = 1032;
// Contents shorter than this are stored as they are. From here up, deflate must save at least
// kCompressionGain bytes or its result is thrown away.
constexpr uint64_t kSmallestCompressed = 128;
constexpr uint64_t kCompressionGain = 32;
constexpr uint16_t kUTF8NameFlag = 0x0800;
// The high byte of versionMadeBy names the host system, 3 for Unix; the low byte takes the format
// version, so version 20 gives 0x0314.
constexpr uint16_t kMadeOnUnix = 3 << 8;

// Works byte by byte, so p needs no alignment: the bytes 0x34 0x12 give 0x1234 on any host.
uint16_t _get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t _get32(const uint8_t* p) {
    return static_cast<uint32_t>(_get16(p)) | (static_cast<uint32_t>(_get16(p + 2)) << 16);
}

uint64_t _get64(const uint8_t* p) {
    // The upper half is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    return _get32(p) | (static_cast<uint64_t>(_get32(p + 4)) << 32);
}

void _put16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void _put32(uint8_t* p, uint32_t value) {
    _put16(p, static_cast<uint16_t>(value));
    _put16(p + 2, static_cast<uint16_t>(value >> 16));
}

void _put64(uint8_t* p, uint64_t value) {
    _put32(p, static_cast<uint32_t>(value));
    _put32(p + 4, static_cast<uint32_t>(value >> 32));
}

// Values that do not fit become the marker: 0xfffffffe is kept, while 0xffffffff and above give
// 0xffffffff. Whoever writes a marker must also write the real value in a zip64 structure.
uint32_t _field32(uint64_t value) {
    return value >= kMarker32 ? kMarker32 : static_cast<uint32_t>(value);
}

// Where the central catalog is and how many records it holds, from the end record or, where that record
// says so, from the zip64 end record that a locator before it points to.
struct Catalog {
    uint64_t entries = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

// The absolute position of the end record and a copy of its 22 fixed bytes; the archive comment is
// not kept.
struct EndRecord {
    uint64_t offset = 0;
    uint8_t bytes[kEndRecordLength] = {};
};

// The end record nearest to the end of the file whose comment fits in the file; false when there is none.
bool _findEndRecord(CLFileHandle* handle, uint64_t size, EndRecord& record) {
    uint64_t windowLength = std::min(kEndRecordWindow, size);
    if (windowLength < kEndRecordLength)
        return false;
    uint64_t windowStart = size - windowLength;
    handle->seekToFileOffset(windowStart);
    CLMutableData* window = CLMutableData::dataWithLength(windowLength);
    handle->readBytesLength(window->mutableBytes(), windowLength);
    const auto* bytes = static_cast<const uint8_t*>(window->bytes());
    // The test lowers i before the body runs, so the first position tried is windowLength - 22,
    // the last where a whole record fits, and the unsigned counter stops after 0 without wrapping.
    // A file of 22 bytes starts with i at 1 and tries just position 0.
    for (uint64_t i = windowLength - kEndRecordLength + 1; i-- > 0;) {
        if (memcmp(bytes + i, kEndOfCatalogRecordSignature, 4) != 0)
            continue;
        // Bytes 20 and 21 hold the comment length. In a window of 100 bytes, a signature at 70 is
        // accepted with a comment of up to 8 bytes; a longer one would pass the end of the file,
        // so the bytes are taken for a chance match. Bytes left over after the comment are
        // allowed.
        if (i + kEndRecordLength + _get16(bytes + i + 20) > windowLength)
            continue;
        record.offset = windowStart + i;
        memcpy(record.bytes, bytes + i, kEndRecordLength);
        return true;
    }
    return false;
}

// Reads from the current position, so the caller must seek first. The buffer is allocated before
// reading, so the caller must also have checked length against the size of the file.
CLData* _readExactly(CLFileHandle* handle, uint64_t length) {
    CLMutableData* data = CLMutableData::dataWithLength(length);
    if (length > 0)
        handle->readBytesLength(data->mutableBytes(), length);
    return data;
}

// Ends the zlib stream when the scope is left, also when an exception is raised midway. Set open
// only after the init call succeeded, and deflating to match that call, because the two kinds of
// stream have different end functions.
struct ZStream {
    // Zeroing leaves the allocator fields null, which makes zlib use its own default allocators.
    z_stream stream{};
    bool deflating = false;
    bool open = false;
    ~ZStream() {
        if (open)
            deflating ? deflateEnd(&stream) : inflateEnd(&stream);
    }
};

uint32_t _crc32(CLData* data) {
    uLong crc = crc32(0, Z_NULL, 0);
    const auto* bytes = static_cast<const Bytef*>(data->bytes());
    for (uint64_t done = 0; done < data->length();) {
        // zlib takes the length as a 32-bit uInt, so longer data goes in pieces of 1 GiB, each
        // continuing the running value: 2.5 GiB takes three rounds. Empty data gives 0.
        auto chunk = static_cast<uInt>(std::min<uint64_t>(data->length() - done, 1u << 30));
        crc = crc32(crc, bytes + done, chunk);
        done += chunk;
    }
    return static_cast<uint32_t>(crc);
}

// A member of 4 GiB or more carries both sizes in a zip64 extra field.
void _writeLocalHeader(CLFileHandle* handle, CLZipFileInfo* info, const char* name, uint16_t nameLength) {
    const bool zip64 = info->compressedSize >= kMarker32 || info->uncompressedSize >= kMarker32;
    uint8_t header[kLocalHeaderLength];
    memcpy(header, kLocalHeaderSignature, 4);
    _put16(header + 4, info->versionNeeded);
    _put16(header + 6, info->flags);
    _put16(header + 8, info->compressionMethod);
    _put16(header + 10, info->modificationTime);
    _put16(header + 12, info->modificationDate);
    _put32(header + 14, info->crc32);
    // Both fields are marked even when one size alone is large, because the extra field below
    // carries both.
    _put32(header + 18, zip64 ? kMarker32 : info->compressedSize);
    _put32(header + 22, zip64 ? kMarker32 : info->uncompressedSize);
    _put16(header + 26, nameLength);
    // 20 bytes are the 4-byte head of the extra field, its id and length, and two 64-bit sizes.
    _put16(header + 28, zip64 ? 20 : 0);
    handle->writeBytesLength(header, sizeof(header));
    handle->writeBytesLength(name, nameLength);
    if (zip64) {
        uint8_t extra[20];
        _put16(extra, 1);
        _put16(extra + 2, 16);
        // The uncompressed size comes first here, the reverse of the order in the header above.
        _put64(extra + 4, info->uncompressedSize);
        _put64(extra + 12, info->compressedSize);
        handle->writeBytesLength(extra, sizeof(extra));
    }
}

void _appendCatalogRecord(CLMutableData* catalog, CLZipFileInfo* info, const char* name) {
    const std::string extra = info->zip64Extra();
    // Must be set before getRecord copies the fields out, or the record would announce a wrong
    // length for the bytes appended after the name. fileNameLength must be set by the caller for
    // the same reason.
    info->extraFieldLength = static_cast<uint16_t>(extra.size());
    uint8_t record[kCatalogRecordLength];
    memcpy(record, kCatalogHeaderSignature, 4);
    info->getRecord(record + 4);
    catalog->appendBytesLength(record, sizeof(record));
    catalog->appendBytesLength(name, info->fileNameLength);
    catalog->appendBytesLength(extra.data(), extra.size());
}

// The length field has 16 bits. A longer name is refused, as the cast would cut its length and
// readers would then look for the data in the wrong place.
uint16_t _nameLength(const char* name) {
    size_t length = strlen(name);
    if (length > 0xffff)
        CLException::raiseFormat(CLZipFileException, "file name is too long");
    return static_cast<uint16_t>(length);
}

bool _isASCII(const char* name) {
    for (; *name; ++name)
        if (static_cast<uint8_t>(*name) >= 0x80)
            return false;
    return true;
}

// MS-DOS date and time of now, in local time.
void _stampNow(CLZipFileInfo* info) {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    // The year has 7 bits counted from 1980, so 2107 is the last one that fits; without the clamp
    // an odd clock would spill over or go negative.
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    // 15 March 2024 gives 44 << 9 | 3 << 5 | 15, which is 0x586F. tm_mon counts from 0, the format
    // from 1.
    info->modificationDate = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // Seconds have 5 bits and are kept in steps of two: 13:45:31 gives 13 << 11 | 45 << 5 | 15,
    // which is 0x6DAF, and reads back as 13:45:30.
    info->modificationTime = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// The central record of an entry into the catalog and its local header into the archive. Names beyond
// ASCII are marked as UTF-8; records are made on Unix, so that tools take such names as they are.
void _writeEntryHeaders(CLFileHandle* handle, CLMutableData* catalog, CLZipFileInfo* info, const char* name,
                        uint16_t version) {
    info->fileNameLength = _nameLength(name);
    // Taken before the local header is written, since the catalog must point at the header's first
    // byte. The caller must already have set the sizes, checksum and method, and must write the
    // data right after this call.
    info->localHeaderOffset = handle->offsetInFile();
    // An offset of 4 GiB or more is enough to need zip64, even for a tiny member: its local header
    // stays plain, but its catalog record needs the extra field.
    if (info->compressedSize >= kMarker32 || info->uncompressedSize >= kMarker32 ||
        info->localHeaderOffset >= kMarker32)
        version = kZip64Version;
    info->versionNeeded = version;
    info->versionMadeBy = static_cast<uint16_t>(kMadeOnUnix | version);
    // The trailing slash is what makes an entry a folder. Testing name[0] first keeps an empty
    // name from indexing before its start.
    const bool folder = name[0] && name[strlen(name) - 1] == '/';
    // The upper 16 bits are the Unix mode, a directory with 0755 or a regular file with 0644; 0x10
    // in the low bits is the MS-DOS directory attribute.
    info->externalAttributes = (folder ? 040755u : 0100644u) << 16 | (folder ? 0x10u : 0u);
    if (!_isASCII(name))
        info->flags |= kUTF8NameFlag;
    _stampNow(info);
    _appendCatalogRecord(catalog, info, name);
    _writeLocalHeader(handle, info, name, info->fileNameLength);
}

// A member's name as UTF-8. A name that is not UTF-8 and not marked as such is in the format's older code
// page 437; any other name no string can hold is refused with the reason, never dropped.
CLString* _memberName(const uint8_t* bytes, uint16_t length, uint16_t flags) {
    const char* text = reinterpret_cast<const char*>(bytes);
    if (memchr(text, 0, length))
        CLException::raiseFormat(CLZipFileException, "a member name holds a zero byte");
    // Converting from UTF-8 to UTF-8 serves as a validity test; its result is not used. It runs
    // whatever the flag says, so an unmarked name that is valid UTF-8 is read as UTF-8. A lone
    // byte 0x82 fails here and, if unmarked, becomes "é" through code page 437.
    if (length == 0 || CLString::_convertBytesLengthEncodingToEncoding(text, length, "UTF-8", "UTF-8"))
        return CLString::stringWithUTF8StringLength(text, length);
    if (!(flags & kUTF8NameFlag)) {
        if (CLData* converted = CLString::_convertBytesLengthEncodingToEncoding(text, length, "CP437", "UTF-8"))
            return CLString::stringWithUTF8StringLength(static_cast<const char*>(converted->bytes()),
                                                        converted->length());
    }
    CLException::raiseFormat(CLZipFileException, "a member name is not valid UTF-8");
    return nullptr;
}

Catalog _readCatalogLocation(CLFileHandle* handle, const EndRecord& end) {
    Catalog catalog{_get16(end.bytes + 10), _get32(end.bytes + 12), _get32(end.bytes + 16)};
    const bool marked = catalog.entries == kMarker16 || catalog.size == kMarker32 || catalog.offset == kMarker32;
    // A marker value without a locator is taken literally, so a plain archive with exactly 65,535
    // entries can still be read.
    if (!marked || end.offset < kZip64LocatorLength)
        return catalog;
    uint8_t locator[kZip64LocatorLength];
    // The locator has a fixed length and stands directly before the end record, so its place
    // follows from end.offset.
    handle->seekToFileOffset(end.offset - kZip64LocatorLength);
    handle->readBytesLength(locator, sizeof(locator));
    if (memcmp(locator, kZip64LocatorSignature, 4) != 0)
        return catalog;
    const uint64_t recordOffset = _get64(locator + 8);
    if (recordOffset > end.offset - kZip64LocatorLength - kZip64EndRecordLength)
        CLException::raiseFormat(CLZipFileException, "invalid zip64 end record");
    uint8_t record[kZip64EndRecordLength];
    handle->seekToFileOffset(recordOffset);
    handle->readBytesLength(record, sizeof(record));
    if (memcmp(record, kZip64EndRecordSignature, 4) != 0)
        CLException::raiseFormat(CLZipFileException, "invalid zip64 end record");
    // The same single-volume test that _readCatalog makes on the end record, here on the 64-bit
    // fields: disk numbers of 0, and as many entries on this disk as in total.
    if (_get32(record + 16) != 0 || _get32(record + 20) != 0 || _get64(record + 24) != _get64(record + 32))
        CLException::raiseFormat(CLZipFileException, "multiple volumes are not supported");
    // Once the zip64 record is found, its three values replace those of the end record, including
    // any that were not marked.
    catalog.entries = _get64(record + 32);
    catalog.size = _get64(record + 40);
    catalog.offset = _get64(record + 48);
    // The catalog ends where the zip64 end record begins.
    if (catalog.offset > recordOffset || catalog.size > recordOffset - catalog.offset)
        CLException::raiseFormat(CLZipFileException, "invalid central catalog");
    return catalog;
}

} // namespace

CLZipFileWrapper* CLZipFileWrapper::alloc() {
    return new CLZipFileWrapper();
}

CLZipFileWrapper* CLZipFileWrapper::init() {
    CLFileWrapper::init();
    return this;
}

// The root and each member retain the handle separately, so a member that outlives the root can
// still be inflated.
void CLZipFileWrapper::dealloc() {
    CLRelease(_zipFileHandle);
    CLRelease(_zipInfo);
    CLFileWrapper::dealloc();
}

CLZipFileWrapper* CLZipFileWrapper::autorelease() {
    return static_cast<CLZipFileWrapper*>(CLObject::autorelease());
}

// Accepts a folder as well as an archive. A folder is loaded by the base class and gets no zip
// handle, so later updates of it also go to the base class. On failure the object is released
// before the exception leaves, so the caller must not release it again.
CLZipFileWrapper* CLZipFileWrapper::initWithPath(cl_string path) {
    CLFileManager* manager = CLFileManager::defaultManager();
    bool isDirectory = false;
    if (path.isNull() || !manager->fileExistsAtPathIsDirectory(path, &isDirectory)) {
        release();
        CLException::raiseFormat(CLZipFileException, "zip file not found at path '%s'", path.cstr() ? path.cstr() : "");
        return nullptr;
    }
    if (isDirectory) {
        initWithPathDeferLoading(path, true);
        return this;
    }
    CLFileHandle* handle;
    try {
        handle = CLFileHandle::fileHandleForReadingAtPath(path);
    } catch (...) {
        release();
        throw;
    }
    return _initWithFileHandle(handle, "invalid zip file at path '%s'", path);
}

CLZipFileWrapper* CLZipFileWrapper::initWithData(CLData* data) {
    CLFileHandle* handle = data ? CLFileHandle::fileHandleForReadingWithData(data) : nullptr;
    return _initWithFileHandle(handle, "invalid zip data", nullptr);
}

// Shared end of the initializers for paths and data. The quick test for an end record comes first,
// so that something that is no zip at all gets failureFormat as its message; later failures carry
// the more exact reasons of _readCatalog. The format used for data has no %s, so its null path is
// never printed.
CLZipFileWrapper* CLZipFileWrapper::_initWithFileHandle(CLFileHandle* handle, cl_string failureFormat, cl_string path) {
    CL_INIT_PARAMETER_ASSERT(handle, "fh");
    try {
        if (!_canReadCatalogFromFileHandle(handle))
            CLException::raiseFormat(CLZipFileException, failureFormat, path.cstr());
        initDirectoryWithFileWrappers(nullptr);
        // Both the empty directory and the handle must be in place before _readCatalog, which
        // reads through the one and adds members to the other.
        _zipFileHandle = handle->retain();
        _readCatalog();
    } catch (...) {
        release();
        throw;
    }
    return this;
}

// A member is written out as the plain file it holds; a wrapper without _zipInfo is written as an
// archive.
bool CLZipFileWrapper::writeToFileAtomicallyUpdateFilenames(cl_string path, bool atomically, bool updateFilenames) {
    if (_zipInfo)
        return CLFileWrapper::writeToFileAtomicallyUpdateFilenames(path, atomically, updateFilenames);
    CLFileManager::defaultManager()->_writeFileAtomically(
        path, [this](CLFileHandle* handle) { writeZipToFileHandle(handle); });
    return true;
}

// An archive is read anew as a whole, not compared with the old tree: the children are dropped and
// made again from the catalog at path. A member wrapper that someone still retains keeps the old
// handle and is not brought up to date.
bool CLZipFileWrapper::updateFromPath(cl_string path) {
    if (!_zipFileHandle)
        return CLFileWrapper::updateFromPath(path);
    CL_PARAMETER_ASSERT(!path.isNull(), "path");
    CL_PARAMETER_ASSERT(isDirectory(), "isDirectory()");
    CLRelease(_zipFileHandle);
    _docs->removeAllObjects();
    _zipFileHandle = CLFileHandle::fileHandleForReadingAtPath(path)->retain();
    CL_PARAMETER_ASSERT(_zipFileHandle, "_zipFileHandle");
    _readCatalog();
    return true;
}

CLData* CLZipFileWrapper::regularFileContents() {
    // When _contents is already set the archive is not read, so inflating and its checks are not
    // repeated, and contents put in place of the archived ones win over them.
    if (_zipInfo && !_contents)
        setRegularFileContents(_decompressZipInfoFromFileHandle(_zipInfo, _zipFileHandle));
    return CLFileWrapper::regularFileContents();
}

CLZipFileWrapper* CLZipFileWrapper::initWithFileHandleZipInfo(CLFileHandle* fileHandle, CLZipFileInfo* zipInfo) {
    CL_INIT_PARAMETER_ASSERT(fileHandle, "fileHandle");
    CL_INIT_PARAMETER_ASSERT(zipInfo, "zipInfo");
    init();
    _zipFileHandle = fileHandle->retain();
    _zipInfo = static_cast<CLZipFileInfo*>(zipInfo->retain());
    return this;
}

// Lays the file out in the order readers depend on: entries with their data, catalog, zip64 end
// record and locator if needed, end record. The handle must be writable and seekable, as writing
// starts at offset 0.
void CLZipFileWrapper::writeZipToFileHandle(CLFileHandle* fileHandle) {
    CL_PARAMETER_ASSERT(fileHandle, "fh");
    CL_PARAMETER_ASSERT(isDirectory(), "isDirectory()");
    CLMutableData* catalog = CLMutableData::dataWithCapacity(0);
    // Must come before the walk, which names the entries by filename().
    updateFilenames();
    fileHandle->seekToFileOffset(0);
    int count = _zipPathFilesHandleCatalog(CLString::string(), _children(), fileHandle, catalog);
    // A tree without children is refused, matching _readCatalog, which rejects an archive with no
    // entries. A single empty folder counts as one entry and passes.
    CL_PARAMETER_ASSERT(count > 0, "numberOfItems > 0");
    // Read after the last entry and before the catalog is written, so it is where the catalog
    // begins.
    const uint64_t catalogOffset = fileHandle->offsetInFile();
    const uint64_t catalogSize = catalog->length();
    const auto entries = static_cast<uint64_t>(count);
    fileHandle->writeData(catalog);
    // More than 65,534 entries or a catalog beyond 4 GiB: the counts and places go in a zip64 end record.
    if (entries >= kMarker16 || catalogSize >= kMarker32 || catalogOffset >= kMarker32) {
        const uint64_t recordOffset = fileHandle->offsetInFile();
        uint8_t record[kZip64EndRecordLength + kZip64LocatorLength] = {};
        memcpy(record, kZip64EndRecordSignature, 4);
        // The stored length leaves out the signature and the length field itself, 12 bytes, so it
        // is 44.
        _put64(record + 4, kZip64EndRecordLength - 12);
        _put16(record + 12, static_cast<uint16_t>(kMadeOnUnix | kZip64Version));
        _put16(record + 14, kZip64Version);
        _put64(record + 24, entries);
        _put64(record + 32, entries);
        _put64(record + 40, catalogSize);
        _put64(record + 48, catalogOffset);
        // The locator shares the buffer with the record, so that it ends up directly before the
        // end record, where _readCatalogLocation looks. Fields not set here stay 0, disk numbers
        // among them.
        uint8_t* locator = record + kZip64EndRecordLength;
        memcpy(locator, kZip64LocatorSignature, 4);
        _put64(locator + 8, recordOffset);
        _put32(locator + 16, 1);
        fileHandle->writeBytesLength(record, sizeof(record));
    }
    uint8_t end[kEndRecordLength] = {};
    memcpy(end, kEndOfCatalogRecordSignature, 4);
    // 70,000 entries are stored as 0xffff, which sends readers to the zip64 record; 300 entries
    // are stored as 300.
    _put16(end + 8, static_cast<uint16_t>(std::min<uint64_t>(entries, kMarker16)));
    _put16(end + 10, static_cast<uint16_t>(std::min<uint64_t>(entries, kMarker16)));
    _put32(end + 12, _field32(catalogSize));
    _put32(end + 16, _field32(catalogOffset));
    fileHandle->writeBytesLength(end, sizeof(end));
    // Without this, the tail of a longer file written over would remain, and its old end record,
    // being nearer to the end, would be found first.
    fileHandle->truncateFileAtOffset(fileHandle->offsetInFile());
}

void CLZipFileWrapper::updateZip() {
    writeZipToFileHandle(_zipFileHandle);
    _docs->removeAllObjects();
    _readCatalog();
}

void CLZipFileWrapper::resetCachedContents() {
    CLRelease(_contents);
}

// Places a member in the tree by its path, making missing folders on the way: "a/b/c.txt" makes a
// and b and puts c.txt into b. The whole name is checked before the first folder is made, so a
// malformed name adds nothing.
void CLZipFileWrapper::_addZipFileWithPath(CLFileWrapper* item, CLString* name) {
    CL_PARAMETER_ASSERT(item, "item");
    CL_PARAMETER_ASSERT(isDirectory(), "isDirectory()");
    CLMutableArray* components = name->pathComponents();
    // Skips an empty first component, such as a leading slash can give; first is then 1, otherwise
    // 0.
    size_t first = components->count() > 0 && static_cast<CLString*>(components->objectAtIndex(0))->length() == 0;
    if (components->count() <= first)
        CLException::raiseFormat(CLZipFileException, "invalid central catalog record");
    // Every component must make a name: "a//b" or a name the string class cannot hold is refused.
    for (size_t i = first; i < components->count(); ++i) {
        auto* component = static_cast<CLString*>(components->objectAtIndex(i));
        if (!component || component->length() == 0 || !CLString::string()->stringByAppendingString(component))
            CLException::raiseFormat(CLZipFileException, "invalid central catalog record");
    }
    CLFileWrapper* directory = this;
    for (size_t i = first; i + 1 < components->count(); ++i) {
        auto* component = static_cast<CLString*>(components->objectAtIndex(i));
        CLFileWrapper* child = directory->lookupFilename(component);
        if (!child) {
            child = CLFileWrapper::alloc()->initDirectoryWithFileWrappers(nullptr)->autorelease();
            child->setFilename(component);
            directory->addFileWrapper(child);
        } else if (!child->isDirectory()) {
            // Happens when an archive has a member "a" and then a member "a/b": one name cannot be
            // both file and folder.
            CLException::raiseFormat(CLZipFileException, "path component is not directory");
        }
        directory = child;
    }
    auto* last = static_cast<CLString*>(components->lastObject());
    // A second member of one name is kept under a key of its own and written back with its name; lookups
    // by name find the first, as other readers of the format do.
    item->setFilename(last);
    directory->addFileWrapper(item);
}

// Expects an empty tree and a set handle, and adds to the tree as it goes. A failure midway raises
// and leaves the members added so far, so callers must treat the wrapper as unusable or release
// it.
void CLZipFileWrapper::_readCatalog() {
    CL_PARAMETER_ASSERT(_zipFileHandle, "_zipFileHandle");
    uint64_t size = _zipFileHandle->seekToEndOfFile();
    EndRecord end;
    if (!_findEndRecord(_zipFileHandle, size, end))
        CLException::raiseFormat(CLZipFileException, "central catalog could not be found");
    uint16_t disk = _get16(end.bytes + 4);
    uint16_t catalogDisk = _get16(end.bytes + 6);
    uint16_t entriesOnDisk = _get16(end.bytes + 8);
    uint16_t totalEntries = _get16(end.bytes + 10);
    if (disk != 0 || catalogDisk != 0 || entriesOnDisk != totalEntries)
        CLException::raiseFormat(CLZipFileException, "multiple volumes are not supported");
    const Catalog location = _readCatalogLocation(_zipFileHandle, end);
    if (location.entries == 0 || location.size == 0)
        CLException::raiseFormat(CLZipFileException, "archive is empty");
    // The values may be full 64-bit numbers from the zip64 record, so their sum could wrap.
    // Comparing the offset first keeps the subtraction from going below zero.
    if (location.offset > end.offset || location.size > end.offset - location.offset)
        CLException::raiseFormat(CLZipFileException, "invalid central catalog");
    _zipFileHandle->seekToFileOffset(location.offset);
    CLData* catalog = _readExactly(_zipFileHandle, location.size);
    const auto* bytes = static_cast<const uint8_t*>(catalog->bytes());
    // An archive of 2 MiB gets the floor of 256 MiB, since 100 times its size is less; one of 10
    // MiB gets 1000 MiB.
    const uint64_t budget = std::max(kInflateBudgetFloor, kInflateBudgetRatio * size);
    uint64_t inflated = 0;
    // The catalog's size bounds the loop, not its entry count. Fewer than 4 bytes left over cannot
    // hold a signature and are ignored.
    for (uint64_t at = 0; at + 4 <= location.size;) {
        const uint8_t* record = bytes + at;
        // A digital signature or an end record inside the stated size closes the list and is not
        // an error.
        if (memcmp(record, kCatalogDigitalSignature, 4) == 0 || memcmp(record, kEndOfCatalogRecordSignature, 4) == 0 ||
            memcmp(record, kZip64EndRecordSignature, 4) == 0)
            break;
        if (memcmp(record, kCatalogHeaderSignature, 4) != 0 || at + kCatalogRecordLength > location.size)
            CLException::raiseFormat(CLZipFileException, "invalid central catalog");
        CLZipFileInfo* info = CLZipFileInfo::alloc()->initWithRecord(record + 4)->autorelease();
        // Name, extra field and comment follow the 46 fixed bytes in this order: a 5-byte name
        // with nothing after it puts the next record at at + 51. The test below must pass before
        // any of these bytes are read.
        uint64_t next = at + kCatalogRecordLength + info->fileNameLength + info->extraFieldLength + info->commentLength;
        if (next > location.size)
            CLException::raiseFormat(CLZipFileException, "invalid central catalog record");
        // Must run before the size checks, as it puts the real 64-bit values in place of the
        // markers.
        if (!info->readZip64Extra(record + kCatalogRecordLength + info->fileNameLength, info->extraFieldLength))
            CLException::raiseFormat(CLZipFileException, "invalid zip64 extra field");
        CLString* name = _memberName(record + kCatalogRecordLength, info->fileNameLength, info->flags);
        // Sizes are checked here, before anything is inflated; inflating checks each member keeps to its own.
        if (info->uncompressedSize > kLargestMember)
            CLException::raiseFormat(CLZipFileException, "file size is out of bounds");
        // The sum cannot wrap: each term is at most 1 GiB, and the total is tested after each
        // addition.
        inflated += info->uncompressedSize;
        if (inflated > budget)
            CLException::raiseFormat(CLZipFileException,
                                     "the members would inflate to more than %llu MB, too much for an archive "
                                     "of %llu KB",
                                     static_cast<unsigned long long>(budget >> 20),
                                     static_cast<unsigned long long>((size + 1023) >> 10));
        // Folder records pass the checks but add nothing to the tree. Folders come from the paths
        // of their members, so a folder without members does not appear.
        if (!name->hasSuffix("/")) {
            CLZipFileWrapper* member = CLZipFileWrapper::alloc()->initWithFileHandleZipInfo(_zipFileHandle, info);
            try {
                _addZipFileWithPath(member, name);
            } catch (...) {
                member->release();
                throw;
            }
            // The directory holds its own reference by now; this gives up the one from alloc, as
            // the handler above does on failure.
            member->release();
        }
        at = next;
    }
}

// A cheap probe that looks for the end record and nothing else, so true does not promise a
// readable catalog. It moves the handle's position.
bool CLZipFileWrapper::_canReadCatalogFromFileHandle(CLFileHandle* fileHandle) {
    CL_PARAMETER_ASSERT(fileHandle, "fh");
    uint64_t size = fileHandle->seekToEndOfFile();
    EndRecord end;
    return _findEndRecord(fileHandle, size, end);
}

// Takes sizes, method and checksum from the catalog record, and the local header just to find
// where the data begins and whether it is encrypted.
CLData* CLZipFileWrapper::_decompressZipInfoFromFileHandle(CLZipFileInfo* info, CLFileHandle* fileHandle) {
    CL_PARAMETER_ASSERT(info, "info");
    CL_PARAMETER_ASSERT(fileHandle, "fh");
    // An empty member is answered without reading its local header, so neither that header nor the
    // checksum is examined.
    if (info->uncompressedSize == 0)
        return CLMutableData::dataWithCapacity(0);
    // Stops impossible sizes before any buffer is allocated: 10 deflated bytes may claim at most
    // 10,320. A compressed size of 0 fails for both methods, as the uncompressed size is not 0
    // here.
    if (info->uncompressedSize > kLargestMember ||
        (info->compressionMethod == 8 && info->uncompressedSize > kLargestDeflateRatio * info->compressedSize) ||
        (info->compressionMethod == 0 && info->uncompressedSize != info->compressedSize))
        CLException::raiseFormat(CLZipFileException, "file size is out of bounds");
    uint64_t size = fileHandle->seekToEndOfFile();
    fileHandle->seekToFileOffset(info->localHeaderOffset);
    uint8_t header[kLocalHeaderLength];
    fileHandle->readBytesLength(header, sizeof(header));
    if (memcmp(header, kLocalHeaderSignature, 4) != 0)
        CLException::raiseFormat(CLZipFileException, "invalid file header");
    if (_get16(header + 6) & 1)
        CLException::raiseFormat(CLZipFileException, "file is encrypted");
    // The name and extra lengths must come from the local header, since its extra field may differ
    // in length from the catalog's. A header at 100 with a 5-byte name and no extra field puts the
    // data at 135.
    uint64_t dataOffset =
        static_cast<uint64_t>(info->localHeaderOffset) + kLocalHeaderLength + _get16(header + 26) + _get16(header + 28);
    if (dataOffset > size || size - dataOffset < info->compressedSize)
        CLException::raiseFormat(CLZipFileException, "file data is truncated");
    fileHandle->seekToFileOffset(dataOffset);
    CLData* stored = _readExactly(fileHandle, info->compressedSize);
    if (info->compressionMethod != 0 && info->compressionMethod != 8)
        CLException::raiseFormat(CLZipFileException, "compression method is not supported");
    CLData* data = info->compressionMethod == 0 ? stored : _decompressData(stored, info->uncompressedSize);
    // The checksum is over the uncompressed bytes, so stored members are verified too.
    if (_crc32(data) != info->crc32)
        CLException::raiseFormat(CLZipFileException, "file checksum does not match");
    return data;
}

// Inflates in one call into a buffer of exactly size bytes; any other outcome raises.
CLData* CLZipFileWrapper::_decompressData(CLData* data, uint64_t size) {
    CL_PARAMETER_ASSERT(data, "data");
    CLMutableData* output = CLMutableData::dataWithLength(size);
    uint8_t placeholder = 0;
    ZStream z;
    // Negative window bits select raw deflate data without the zlib header and trailer, which is
    // how zip stores it.
    int result = inflateInit2(&z.stream, -15);
    if (result != Z_OK)
        CLException::raiseFormat(CLZipFileException, "inflateInit2 fails with code %d", result);
    z.open = true;
    z.stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data->bytes()));
    z.stream.avail_in = static_cast<uInt>(data->length());
    // zlib rejects a null output pointer, so an empty result still gets an address to point at.
    z.stream.next_out = size > 0 ? static_cast<Bytef*>(output->mutableBytes()) : &placeholder;
    z.stream.avail_out = static_cast<uInt>(size);
    // Data that would grow past size runs out of room and returns something other than
    // Z_STREAM_END; data that ends early is caught by the total_out test below.
    result = inflate(&z.stream, Z_FINISH);
    if (result != Z_STREAM_END)
        CLException::raiseFormat(CLZipFileException, "inflate fails with code %d", result);
    if (z.stream.total_out != size)
        CLException::raiseFormat(CLZipFileException, "file data is truncated");
    return output;
}

// Fills in the sizes, checksum and method that the headers need, and returns the bytes to write.
// When deflate gains too little, that is data itself with method 0, so the caller must not change
// the result.
CLData* CLZipFileWrapper::_compressZipInfoData(CLZipFileInfo* info, CLData* data) {
    CL_PARAMETER_ASSERT(info, "info");
    CL_PARAMETER_ASSERT(data, "data");
    info->uncompressedSize = data->length();
    info->crc32 = _crc32(data);
    info->compressionMethod = 8;
    CLData* stored = _compressData(data);
    if (!stored) {
        info->compressionMethod = 0;
        stored = data;
    }
    info->compressedSize = stored->length();
    return stored;
}

// Returns null when the data should be stored instead, which is not an error. For 1000 bytes the
// output buffer has 968, so a result of 969 or more does not fit and the member is stored.
CLData* CLZipFileWrapper::_compressData(CLData* data) {
    // This limit also keeps the subtraction below from wrapping.
    if (data->length() < kSmallestCompressed)
        return nullptr;
    uint64_t room = data->length() - kCompressionGain;
    CLMutableData* output = CLMutableData::dataWithLength(room);
    ZStream z;
    z.deflating = true;
    int result = deflateInit2(&z.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        CLException::raiseFormat(CLZipFileException, "deflateInit2 fails with code %d", result);
    z.open = true;
    z.stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data->bytes()));
    z.stream.avail_in = static_cast<uInt>(data->length());
    z.stream.next_out = static_cast<Bytef*>(output->mutableBytes());
    z.stream.avail_out = static_cast<uInt>(room);
    result = deflate(&z.stream, Z_FINISH);
    if (result == Z_STREAM_END) {
        output->setLength(z.stream.total_out);
        return output;
    }
    // With Z_FINISH, both codes mean that the output buffer filled up before the stream ended.
    if (result == Z_OK || result == Z_BUF_ERROR)
        return nullptr;
    CLException::raiseFormat(CLZipFileException, "deflate fails with code %d", result);
    return nullptr;
}

// Writes the entries below one folder and returns their number, folders included: a folder with
// two files gives 3. path has no trailing slash and is empty at the top level.
int CLZipFileWrapper::_zipPathFilesHandleCatalog(CLString* path, CLArray* files, CLFileHandle* fileHandle,
                                                 CLMutableData* catalog) {
    CL_PARAMETER_ASSERT(path, "path");
    CL_PARAMETER_ASSERT(files, "files");
    CL_PARAMETER_ASSERT(fileHandle, "fh");
    CL_PARAMETER_ASSERT(catalog, "catalog");
    int count = 0;
    for (size_t i = 0; i < files->count(); ++i) {
        auto* child = static_cast<CLFileWrapper*>(files->objectAtIndex(i));
        CLString* name = child->filename() ? child->filename() : child->preferredFilename();
        CL_PARAMETER_ASSERT(name, "name");
        CLString* entryName = path->length() > 0 ? path->stringByAppendingPathComponent(name) : name;
        auto* info = static_cast<CLZipFileInfo*>(CLZipFileInfo::alloc()->init()->autorelease());
        if (child->isDirectory()) {
            CLString* directoryName = entryName->stringByAppendingString("/");
            // A folder's info keeps its zero sizes, checksum and method, as no data follows its
            // header. Its entry comes before those of its children.
            _writeEntryHeaders(fileHandle, catalog, info, directoryName->cString(), 10);
            count += 1 + _zipPathFilesHandleCatalog(entryName, child->fileWrappers()->allValues(), fileHandle, catalog);
            continue;
        }
        CLData* contents = child->regularFileContents();
        CL_PARAMETER_ASSERT(contents, "data");
        // Compression comes before the headers, which need its sizes and checksum, and the data
        // must follow directly, because readers look for it right behind the local header. Members
        // read from an archive are inflated and compressed anew here.
        CLData* stored = _compressZipInfoData(info, contents);
        _writeEntryHeaders(fileHandle, catalog, info, entryName->cString(), 20);
        fileHandle->writeData(stored);
        ++count;
    }
    return count;
}
