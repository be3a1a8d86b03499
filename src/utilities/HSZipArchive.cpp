/*
 * Reads, edits and writes zip archives held whole in memory. Loading scans the bytes for local
 * headers and makes each complete entry an item with its still compressed data; the central
 * directory then serves to report losses. Path lookups go through an index built on demand, and
 * contents are decompressed and checked against their CRC-32 when asked for. New contents are
 * deflated at once or on another thread, with at most one such job pending. Until settle() stores
 * its result, the item has outdated sizes and data, so code that reads, replaces, removes or
 * writes entries settles first.
 */
#include "utilities/HSZipArchive.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/text/TextUtilities.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <regex.h>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <utility>
#include <unordered_set>

using platform::Data;
using platform::MutableData;

namespace {

// Signatures are compared as little-endian numbers: this one stands in the file as the bytes 'P',
// 'K', 3, 4, which is why the scans below jump from one 'P' to the next.
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kDataDescriptorSignature = 0x08074b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
// Four bytes of signature and the 26 bytes that readHeader() decodes.
constexpr size_t kLocalHeaderLength = 30;
// Signature, CRC-32 and two 4-byte sizes; the zip64 form has two 8-byte sizes instead, hence 24.
constexpr size_t kDataDescriptorLength = 16;
constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kZip64DataDescriptorLength = 24;
constexpr size_t kEndRecordLength = 22;
// Signature (4), version made by (2), the 26 bytes shared with the local header, and 14 bytes from
// the comment length to the header offset.
constexpr size_t kCentralHeaderLength = 46;
constexpr size_t kZip64EndRecordLength = 56;
constexpr size_t kZip64LocatorLength = 20;
constexpr uint16_t kDataDescriptorFlag = 8;
constexpr uint16_t kUTF8NameFlag = 0x0800;
constexpr uint16_t kZip64ExtraTag = 0x0001;
// A 32-bit field with this value refers the reader to the zip64 extra field or the zip64 end
// record; kMarker16 does the same for the entry count.
constexpr uint32_t kMarker32 = 0xffffffff;
constexpr uint16_t kMarker16 = 0xffff;
constexpr uint16_t kZip64Version = 45;
// The high byte names the system, the low byte stays free for the version that is or'ed in.
constexpr uint16_t kMadeOnUnix = 3 << 8;
constexpr uint32_t kMSDOSFolder = 0x10;
// Limits on what an entry may declare before anything is allocated for it: deflate never expands data
// more than 1032 times.
constexpr uint64_t kMaximumInflatedSize = uint64_t(1) << 30;
constexpr uint64_t kMaximumDeflateRatio = 1032;

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
uint16_t readUInt16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The bytes are widened to unsigned before the shift: a top byte of 0x80 or more shifted by 24 as
// an int would reach the sign bit.
uint32_t readUInt32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t readUInt64LE(const uint8_t* p) {
    return readUInt32LE(p) | (static_cast<uint64_t>(readUInt32LE(p + 4)) << 32);
}

// Expects p just past the signature, with 26 readable bytes; the name and the extra field follow
// them and are left to the caller.
SZipFileHeader readHeader(const uint8_t* p) {
    SZipFileHeader header;
    header.VersionToExtract = readUInt16LE(p);
    header.GeneralBitFlag = readUInt16LE(p + 2);
    header.CompressionMethod = readUInt16LE(p + 4);
    header.LastModFileTime = readUInt16LE(p + 6);
    header.LastModFileDate = readUInt16LE(p + 8);
    header.DataDescriptor.CRC32 = readUInt32LE(p + 10);
    header.DataDescriptor.CompressedSize = readUInt32LE(p + 14);
    header.DataDescriptor.UncompressedSize = readUInt32LE(p + 18);
    header.FilenameLength = readUInt16LE(p + 22);
    header.ExtraFieldLength = readUInt16LE(p + 24);
    return header;
}

void appendUInt64LE(MutableData& out, uint64_t value) {
    out.appendUInt32LE(static_cast<uint32_t>(value));
    out.appendUInt32LE(static_cast<uint32_t>(value >> 32));
}

// The value 0xFFFFFFFF itself counts as too large, since a reader could not tell it from the
// marker. zip64Extra() uses the same limit, so a marked field has its 8-byte value there.
uint32_t field32(uint64_t value) {
    return value >= kMarker32 ? kMarker32 : static_cast<uint32_t>(value);
}

// Sizes at or above 4 GiB stand as 0xFFFFFFFF, their values in the zip64 extra field.
// Made in place and appended at once: an archive of many small entries writes two headers for each.
void appendHeader(MutableData& out, const SZipFileHeader& header) {
    // The layout readHeader() takes apart; the caller has written the signature, and in the
    // directory the version made by, before it.
    uint8_t bytes[26];
    uint8_t* p = bytes;
    const auto put = [&p](uint32_t value, int length) {
        // Low byte first: the version 45 in two bytes becomes 2D 00.
        for (int i = 0; i < length; ++i)
            *p++ = static_cast<uint8_t>(value >> (8 * i));
    };
    put(header.VersionToExtract, 2);
    put(header.GeneralBitFlag, 2);
    put(header.CompressionMethod, 2);
    put(header.LastModFileTime, 2);
    put(header.LastModFileDate, 2);
    put(header.DataDescriptor.CRC32, 4);
    put(field32(header.DataDescriptor.CompressedSize), 4);
    put(field32(header.DataDescriptor.UncompressedSize), 4);
    put(header.FilenameLength, 2);
    put(header.ExtraFieldLength, 2);
    out.append(bytes, sizeof bytes);
}

// The zip64 extra field with the values whose 32-bit fields are 0xFFFFFFFF, in the order the format gives.
std::string zip64Extra(std::initializer_list<uint64_t> values) {
    MutableData extra;
    // With small sizes and a header offset of 5 GiB only the offset is stored: tag, length 8 and
    // the value, 12 bytes in all.
    for (uint64_t value : values)
        if (value >= kMarker32)
            appendUInt64LE(extra, value);
    // No field at all when everything fits, so that the caller sees an empty string and keeps the
    // entry an ordinary one.
    if (extra.length() == 0)
        return {};
    MutableData field;
    field.appendUInt16LE(kZip64ExtraTag);
    field.appendUInt16LE(static_cast<uint16_t>(extra.length()));
    field.append(extra.copy());
    return field.take().string();
}

// Replaces the 0xFFFFFFFF fields (uncompressed size, compressed size, header offset, in that order) by their
// values in the zip64 extra field. False when a marked value is missing.
bool applyZip64Extra(const uint8_t* extra, size_t length, std::initializer_list<uint64_t*> fields) {
    // The extra field is a row of blocks, each a 2-byte tag, a 2-byte size and that many bytes: a
    // foreign block of size 5 moves `at` on by 9.
    for (size_t at = 0; at + 4 <= length;) {
        const uint16_t tag = readUInt16LE(extra + at);
        const size_t size = readUInt16LE(extra + at + 2);
        // A block that claims more than is left ends the walk; whether that matters is decided by
        // the check after the loop.
        if (at + 4 + size > length)
            break;
        if (tag == kZip64ExtraTag) {
            size_t p = at + 4;
            for (uint64_t* field : fields) {
                // A field that is not marked has no value in the block, so p must not move for it,
                // or the later fields would take the wrong numbers.
                if (*field != kMarker32)
                    continue;
                // The eight bytes must lie within this block, not merely within the extra field.
                if (p + 8 > at + 4 + size)
                    return false;
                *field = readUInt64LE(extra + p);
                p += 8;
            }
            return true;
        }
        at += 4 + size;
    }
    // Without a zip64 block the header is usable only if none of its fields refers to one.
    for (uint64_t* field : fields)
        if (*field == kMarker32)
            return false;
    return true;
}

// MS-DOS date and time of now, in local time.
std::pair<uint16_t, uint16_t> dosDateTimeNow() {
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    // The format keeps the year in seven bits counted from 1980, so it can express 1980 to 2107;
    // anything else would spill over or go negative.
    const int year = std::clamp(local.tm_year + 1900, 1980, 2107);
    // Year, month and day in 7, 4 and 5 bits: 17 May 2024 is 44 << 9 | 5 << 5 | 17 = 22705.
    const auto date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    // Seconds have five bits and are therefore halved: 13:45:30 is 13 << 11 | 45 << 5 | 15 =
    // 28079.
    const auto time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return {date, time};
}

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass the
// comparison.
bool zipIsASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// A new entry carries the time it was made, and its name is marked as UTF-8 where it is not plain ASCII.
void markNewItem(SZipFileHeader& header, std::string_view name) {
    // Both halves have the same type, so the order here must match the pair's, date first; the
    // compiler would not notice a swap.
    std::tie(header.LastModFileDate, header.LastModFileTime) = dosDateTimeNow();
    if (!zipIsASCII(name))
        header.GeneralBitFlag |= kUTF8NameFlag;
}

// "/a/b/" gives "a/b" and "/" gives an empty view. The result points into the argument and must
// not outlive it.
std::string_view stripSlashes(std::string_view name) {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    return name;
}

// Independent of the locale, and bytes outside A to Z stay as they are.
void lowercaseASCII(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

// Full Unicode case folding; ASCII names, nearly all of them, skip ICU.
std::string folded(std::string_view text) {
    if (!zipIsASCII(text))
        return platform::foldCase(text);
    std::string lower(text);
    lowercaseASCII(lower);
    return lower;
}

// The same in a buffer kept by the thread: looking up an ASCII name allocates nothing.
const std::string& foldedKey(std::string_view text) {
    // The returned reference is overwritten by the next call on the same thread, so it must be
    // used at once and never held beside a second key.
    thread_local std::string key;
    if (!zipIsASCII(text))
        return key = platform::foldCase(text);
    key.assign(text);
    lowercaseASCII(key);
    return key;
}

// Uses folded() and not foldedKey(), because two results are needed at the same time.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return folded(a) == folded(b);
}

// "a/b/" gives "b"; "/" stays "/".
std::string_view lastPathComponent(std::string_view path) {
    // Stops at one character, so that a path made of slashes alone still gives "/" and not
    // nothing.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    if (path.size() <= 1)
        return path;
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view pathExtension(std::string_view path) {
    std::string_view last = lastPathComponent(path);
    size_t dot = last.rfind('.');
    // A leading dot starts a hidden name, not an extension: ".profile" has none, "a/b.tar.gz" has
    // "gz" and the folder "x.app/" has "app".
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return last.substr(dot + 1);
}

bool isFolderName(const std::string& name) {
    return !name.empty() && name.back() == '/';
}

// Marked as not returning, so that the switch in inflateData() needs no value after its default
// case.
[[noreturn]] void zlibFailure(int code) {
    platform::assertionFailure(platform::format("zlib error %d", code));
}

// libdeflate sums with the processor's carry-less multiplication: several times faster than zlib.
uint32_t crcOf(const Data& data) {
    return libdeflate_crc32(0, data.bytes(), data.length());
}

// Owns a zlib stream so that every early return of the callers frees it. It cannot be copied,
// because zlib's internal state is tied to the address of its z_stream.
class InflateStream {
public:
    InflateStream() {
        // Negative window bits select raw deflate data: zip entries carry no zlib header or
        // trailer.
        int result = inflateInit2(&stream, -MAX_WBITS);
        if (result != Z_OK)
            zlibFailure(result);
    }
    ~InflateStream() { inflateEnd(&stream); }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    // Zeroed before the constructor's body runs: inflateInit2 reads the allocator and input
    // fields, and null allocators select zlib's own.
    z_stream stream{};
};

// Frees the compiled pattern on every way out of firstFileMatch().
class CompiledRegex {
public:
    explicit CompiledRegex(const std::string& pattern) {
        // REG_NOSUB because only match or no match is asked for; regexec is accordingly called
        // without room for positions.
        int result = regcomp(&regex, pattern.c_str(), REG_EXTENDED | REG_NOSUB);
        if (result != 0)
            platform::assertionFailure(platform::format("regex error %d", result));
    }
    ~CompiledRegex() { regfree(&regex); }
    CompiledRegex(const CompiledRegex&) = delete;
    CompiledRegex& operator=(const CompiledRegex&) = delete;
    regex_t regex;
};

// Inflates a deflated entry whole into `output` (its declared size) and checks it against its CRC-32. One decompressor
// per thread: libdeflate inflates a whole entry about twice as fast as zlib's stream but tells no more than that the
// data is wrong.
bool inflateWholeInto(const HSZipArchiveItem& item, uint8_t* output) {
    // Wrapped in a struct so that the thread's decompressor is freed when the thread ends; one
    // decompressor must not serve two threads at once.
    struct Decompressor {
        libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
        ~Decompressor() { libdeflate_free_decompressor(decompressor); }
    };
    thread_local Decompressor inflater;
    const SZipFileDataDescriptor& sizes = item.fileHeader()->DataDescriptor;
    const size_t size = sizes.UncompressedSize;
    size_t made = 0;
    // False also for an empty entry and when no decompressor could be allocated; the callers then
    // turn to zlib. `made` has to be compared as well, since libdeflate reports success for data
    // that ends short of the declared size when it is given somewhere to store the length.
    return inflater.decompressor && size != 0 &&
           libdeflate_deflate_decompress(inflater.decompressor, item.data().bytes(), item.data().length(), output, size,
                                         &made) == LIBDEFLATE_SUCCESS &&
           made == size && libdeflate_crc32(0, output, size) == sizes.CRC32;
}

} // namespace

// Gives null when the file cannot be loaded or is empty. A file in which no entry is found still
// gives an archive, so a non-null result does not promise entries.
std::shared_ptr<HSZipArchive> HSZipArchive::withFilePath(const std::string& path) {
    auto archive = std::make_shared<HSZipArchive>();
    archive->m_path = path;
    archive->m_compressionLevel = -1;
    // A device or a pipe could be read without end.
    struct stat info {};
    // stat() follows links, so a link to a regular file is accepted. A path it cannot examine goes
    // on to the read, which decides.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        platform::logf("ZipFile '%s'. Cannot load file. It is not a regular file.", path.c_str());
        return nullptr;
    }
    // A mapped read falls back to a plain read by itself.
    if (!Data::readFile(path, archive->m_zipdata, true) || archive->m_zipdata.empty()) {
        platform::logf("ZipFile '%s'. Cannot load file.", path.c_str());
        return nullptr;
    }
    archive->loadItems();
    return archive;
}

// Null only for empty data; bytes that hold no entries give an archive without items.
std::shared_ptr<HSZipArchive> HSZipArchive::withData(const Data& data) {
    if (data.empty()) {
        platform::log("ZipFile: Cannot load data.");
        return nullptr;
    }
    auto archive = std::make_shared<HSZipArchive>();
    archive->m_zipdata = data;
    archive->loadItems();
    return archive;
}

// Keeps the reason besides logging it: damagedItems() builds its message from m_lastProblem after
// a failed decompression.
void HSZipArchive::logDamaged(const HSZipArchiveItem& item, const std::string& reason) const {
    m_lastProblem = reason;
    platform::logf("ZipFile: Entry '%s' is damaged (%s).", item.name().c_str(), reason.c_str());
}

bool HSZipArchive::crcMatches(const HSZipArchiveItem& item, const Data& data) const {
    if (crcOf(data) == item.fileHeader()->DataDescriptor.CRC32)
        return true;
    logDamaged(item, "CRC mismatch");
    return false;
}

// Goes from one local header to the next, with c as the scan position and d as the start of the
// current entry's data. Bytes that form no header are stepped over, so data before the first entry
// or between entries does not end the scan. Problems are noted in m_damage, and the entries
// already read are kept.
void HSZipArchive::loadItems() {
    const size_t length = m_zipdata.length();
    // An archive without entries may be just the 22-byte end record: it returns here, with no
    // items and no damage noted.
    if (length < kLocalHeaderLength)
        return;
    const uint8_t* bytes = m_zipdata.bytes();
    std::vector<std::shared_ptr<HSZipArchiveItem>> items;
    size_t c = 0;
    // Every branch below leaves c at or before `length`, so the unsigned difference cannot wrap.
    while (length - c >= kLocalHeaderLength) {
        auto found = static_cast<const uint8_t*>(std::memchr(bytes + c, 'P', length - c));
        // A 'P' too near the end has no room for a whole header; past this check the fixed fields
        // can be read freely.
        if (!found || static_cast<size_t>(found - bytes) > length - kLocalHeaderLength)
            break;
        c = static_cast<size_t>(found - bytes);
        if (readUInt32LE(bytes + c) != kLocalHeaderSignature) {
            ++c;
            continue;
        }
        SZipFileHeader header = readHeader(bytes + c + 4);
        // The name is cut to the bytes there are, because it is needed for the message even when
        // the check of d just below finds the entry incomplete.
        std::string name(reinterpret_cast<const char*>(bytes + c + kLocalHeaderLength),
                         std::min<size_t>(header.FilenameLength, length - c - kLocalHeaderLength));
        // Some tools write backslashes; with one separator the folder test, the prefix test and
        // the index work for such entries too.
        std::replace(name.begin(), name.end(), '\\', '/');
        const size_t extraStart = c + kLocalHeaderLength + header.FilenameLength;
        // A header at 0 with an 8-byte name and no extra field puts the data at 30 + 8 = 38.
        const size_t d = extraStart + header.ExtraFieldLength;
        if (d > length) {
            m_damage.push_back("The entry \"" + name + "\" is cut short.");
            break;
        }
        const bool zip64 =
            header.DataDescriptor.CompressedSize == kMarker32 || header.DataDescriptor.UncompressedSize == kMarker32;
        // The format's order, uncompressed before compressed; a local header has no offset field,
        // so the third value is not asked for.
        if (zip64 &&
            !applyZip64Extra(bytes + extraStart, header.ExtraFieldLength,
                             {&header.DataDescriptor.UncompressedSize, &header.DataDescriptor.CompressedSize})) {
            m_damage.push_back("The entry \"" + name + "\" has no zip64 sizes.");
            // Without a size the end of the data is unknown, so the search for the next header
            // resumes right at the data.
            c = d;
            continue;
        }

        // An entry written as a stream has its sizes after its data, so the end of the data must
        // be found before the sizes are known.
        if (header.GeneralBitFlag & kDataDescriptorFlag) {
            // The descriptor is the first signature whose compressed size equals its distance from d; a zip64
            // entry's descriptor holds 8-byte sizes.
            const size_t descriptorLength = zip64 ? kZip64DataDescriptorLength : kDataDescriptorLength;
            // Starts at d itself: an entry with no data has its descriptor there, with a
            // compressed size of 0.
            size_t p = d;
            bool described = false;
            while (length >= descriptorLength && p <= length - descriptorLength) {
                auto next = static_cast<const uint8_t*>(std::memchr(bytes + p, 'P', length - p));
                if (!next || static_cast<size_t>(next - bytes) > length - descriptorLength) {
                    p = next ? static_cast<size_t>(next - bytes) : length;
                    break;
                }
                p = static_cast<size_t>(next - bytes);
                const uint64_t compressed = zip64 ? readUInt64LE(bytes + p + 8) : readUInt32LE(bytes + p + 8);
                // The size test rejects a signature that occurs by chance in compressed data: with
                // d = 38, a descriptor at 138 counts only if it says 100.
                if (readUInt32LE(bytes + p) == kDataDescriptorSignature && compressed == p - d) {
                    header.DataDescriptor.CRC32 = readUInt32LE(bytes + p + 4);
                    header.DataDescriptor.CompressedSize = compressed;
                    header.DataDescriptor.UncompressedSize =
                        zip64 ? readUInt64LE(bytes + p + 16) : readUInt32LE(bytes + p + 12);
                    described = true;
                    break;
                }
                ++p;
            }
            if (described)
                c = p + descriptorLength;
            else if (header.DataDescriptor.CompressedSize > 0 && header.DataDescriptor.CompressedSize <= length - d)
                c = d + header.DataDescriptor.CompressedSize; // the sizes stand in the local header
            else
                c = std::max(p, c + 1);
        } else if (header.DataDescriptor.CompressedSize <= length - d) {
            c = d + header.DataDescriptor.CompressedSize;
        }

        // Compared by subtraction, because a 64-bit size from the file added to d could wrap. An
        // entry with missing data is reported and ends the scan.
        if (length - d < header.DataDescriptor.CompressedSize) {
            m_damage.push_back("The entry \"" + name + "\" is cut short.");
            break;
        }
        // The data are taken still compressed; their CRC-32 is not looked at until they are asked
        // for.
        items.push_back(HSZipArchiveItem::itemWithNameFileHeaderData(
            std::move(name), &header, m_zipdata.subdata(d, header.DataDescriptor.CompressedSize)));
    }
    // The index points at items, so it has to be rebuilt once they are replaced.
    if (!items.empty()) {
        m_archiveItems = std::move(items);
        m_pathIndexValid = false;
    }
    checkCentralDirectory();
}

// The central directory is not needed to read, but it tells what a damaged archive lost.
void HSZipArchive::checkCentralDirectory() {
    const size_t length = m_zipdata.length();
    const uint8_t* bytes = m_zipdata.bytes();
    size_t end = std::string::npos;
    // A comment of up to 65535 bytes may follow the end record, so it must begin within the last
    // 22 + 65535 bytes.
    const size_t windowStart = length > kEndRecordLength + 0xffff ? length - kEndRecordLength - 0xffff : 0;
    // Searches backwards from the last place where a record fits. The decrement happens in the
    // condition, hence the one added: for 100 bytes i starts at 79 and the first place tested is
    // 78.
    for (size_t i = length >= kEndRecordLength ? length - kEndRecordLength + 1 : 0; i-- > windowStart;)
        if (readUInt32LE(bytes + i) == kEndRecordSignature &&
            i + kEndRecordLength + readUInt16LE(bytes + i + 20) <= length) {
            end = i;
            break;
        }
    // Without entries or damage the data are probably no zip archive at all, so nothing is
    // reported as lost.
    if (end == std::string::npos) {
        if (!m_archiveItems.empty() || !m_damage.empty())
            m_damage.push_back("The archive's directory is missing: the file is cut short or damaged, and entries "
                               "after the last one read may be lost.");
        return;
    }
    uint64_t count = readUInt16LE(bytes + end + 10);
    uint64_t size = readUInt32LE(bytes + end + 12);
    uint64_t offset = readUInt32LE(bytes + end + 16);
    // Any marker sends the reader to the zip64 end record, found through the locator that stands
    // directly before the ordinary end record.
    if ((count == kMarker16 || size == kMarker32 || offset == kMarker32) && end >= kZip64LocatorLength &&
        readUInt32LE(bytes + end - kZip64LocatorLength) == kZip64LocatorSignature) {
        const uint64_t record = readUInt64LE(bytes + end - kZip64LocatorLength + 8);
        if (record <= length - kZip64EndRecordLength && readUInt32LE(bytes + record) == kZip64EndRecordSignature) {
            // The zip64 record holds all three values in full, so they are replaced together,
            // marked or not.
            count = readUInt64LE(bytes + record + 32);
            size = readUInt64LE(bytes + record + 40);
            offset = readUInt64LE(bytes + record + 48);
        }
    }
    // Subtracting first keeps a huge offset or size from wrapping round to a sum that seems to
    // fit.
    if (offset > length || size > length - offset) {
        m_damage.push_back("The archive's directory is damaged.");
        return;
    }
    std::unordered_set<std::string_view> names;
    for (const auto& item : m_archiveItems)
        names.insert(item->name());
    uint64_t read = 0;
    // `read` counts the headers passed whole; bad headers leave the loop early, which the
    // comparison with `count` after it detects.
    for (size_t at = offset; at + kCentralHeaderLength <= offset + size && read < count; ++read) {
        if (readUInt32LE(bytes + at) != kCentralHeaderSignature)
            break;
        const size_t nameLength = readUInt16LE(bytes + at + 28);
        const size_t next =
            at + kCentralHeaderLength + nameLength + readUInt16LE(bytes + at + 30) + readUInt16LE(bytes + at + 32);
        // The name, extra field and comment must end inside the directory before the name is read.
        if (next > offset + size)
            break;
        std::string name(reinterpret_cast<const char*>(bytes + at + kCentralHeaderLength), nameLength);
        // The same change as in loadItems(); otherwise an entry with backslashes would be reported
        // missing although it was read.
        std::replace(name.begin(), name.end(), '\\', '/');
        if (!names.contains(name))
            m_damage.push_back("The entry \"" + name + "\" is missing.");
        at = next;
    }
    if (read < count)
        m_damage.push_back("The archive's directory is damaged.");
}

// Returns one message per entry that fails, in archive order. Folders are skipped, as they have no
// contents of their own, and so are entries already known to inflate correctly.
std::vector<std::string> HSZipArchive::damagedItems() const {
    settle();
    std::vector<std::string> problems;
    m_verified.reserve(m_archiveItems.size());
    // Entries that inflate cleanly are inflated into one buffer, kept from one to the next; the others go the way of
    // dataByPath, which tells what is wrong.
    std::unique_ptr<uint8_t[]> scratch;
    size_t scratchSize = 0;
    for (const auto& item : m_archiveItems) {
        if (isFolderName(item->name()) || m_verified.contains(item.get()))
            continue;
        const SZipFileDataDescriptor& sizes = item->fileHeader()->DataDescriptor;
        // The limits of inflatableSizes() without its log line; an entry beyond them falls through
        // to decompress(), which refuses it and gives the reason.
        if (item->fileHeader()->CompressionMethod == 8 && sizes.UncompressedSize > 0 &&
            sizes.UncompressedSize <= kMaximumInflatedSize &&
            sizes.UncompressedSize <= kMaximumDeflateRatio * sizes.CompressedSize) {
            if (scratchSize < sizes.UncompressedSize) {
                // The old buffer is freed before the larger one is made, so the two never exist
                // together; its contents are no longer needed.
                scratch.reset();
                scratchSize = sizes.UncompressedSize;
                scratch = std::make_unique_for_overwrite<uint8_t[]>(scratchSize);
            }
            if (inflateWholeInto(*item, scratch.get())) {
                m_verified.insert(item.get());
                continue;
            }
        }
        // Cleared so that the reason given belongs to this entry. Stored entries come here on each
        // call, since only inflated ones are remembered as verified.
        m_lastProblem.clear();
        if (!decompress(*item))
            problems.push_back("The entry \"" + item->name() + "\" is damaged (" + m_lastProblem + ").");
    }
    return problems;
}

bool HSZipArchive::inflatableSizes(const HSZipArchiveItem& item) const {
    const SZipFileDataDescriptor& sizes = item.fileHeader()->DataDescriptor;
    // To be asked before memory is allocated for a declared size. 500 compressed bytes can give at
    // most 516000, so an entry declaring 1000000 from them is refused.
    if (sizes.UncompressedSize <= kMaximumInflatedSize &&
        sizes.UncompressedSize <= kMaximumDeflateRatio * sizes.CompressedSize)
        return true;
    m_lastProblem = "declared size refused";
    platform::logf("ZipFile: Entry '%s' declares %llu bytes inflated from %llu; refused.", item.name().c_str(),
                   static_cast<unsigned long long>(sizes.UncompressedSize),
                   static_cast<unsigned long long>(sizes.CompressedSize));
    return false;
}

// The parts joined in order are the entry's whole contents. They are cut only after ASCII bytes,
// so that no multi-byte UTF-8 character is split between two parts. partSize must be above zero,
// being the step by which the cutting advances. Gives nothing when the path is unknown or the
// contents are damaged.
std::optional<std::vector<Data>> HSZipArchive::textPartsByPath(const std::string& path, size_t partSize) const {
    const HSZipArchiveItem* item = findZipArchiveItemByFilePath(path);
    if (!item)
        return std::nullopt;
    // Must come before the header is read: a pending entry still has its old sizes.
    settle(*item);
    // What is not a deflated file larger than a part, and what does not inflate cleanly, goes the way of
    // dataByPath, which reports its damage.
    auto whole = [this, item]() -> std::optional<std::vector<Data>> {
        auto data = decompress(*item);
        return data ? std::optional(std::vector<Data>{std::move(*data)}) : std::nullopt;
    };
    const size_t size = item->fileHeader()->DataDescriptor.UncompressedSize;
    // The size check stands last because it logs a refusal, which would be wrong for entries that
    // are not inflated at all.
    if (isFolderName(item->name()) || item->fileHeader()->CompressionMethod != 8 || size <= partSize ||
        !inflatableSizes(*item))
        return whole();
    // The bytes after a part's last ASCII byte begin the next part.
    if (auto inflated = inflatedWhole(*item)) {
        std::vector<Data> parts;
        // With partSize 4 the bytes "abc", C3, A9, "d" are cut at 4, moved back to 3 because C3 is
        // not ASCII, and give "abc" and then C3 A9 "d".
        for (size_t begin = 0; begin < size;) {
            size_t limit = std::min(size, begin + partSize), end = limit;
            while (limit < size) {
                for (end = limit; end > begin && inflated[end - 1] >= 0x80;)
                    --end;
                if (end > begin)
                    break;
                // No ASCII byte in the whole stretch: the part grows by another partSize until it
                // has one or the text ends. Long runs of non-ASCII text therefore give parts
                // larger than partSize.
                end = limit = std::min(size, limit + partSize);
            }
            // Each part gets its own memory, so it can be kept or released apart from the others.
            auto part = std::make_unique_for_overwrite<uint8_t[]>(end - begin);
            std::memcpy(part.get(), inflated.get() + begin, end - begin);
            parts.push_back(Data::adopt(std::move(part), end - begin));
            begin = end;
        }
        m_verified.insert(item);
        return parts;
    }
    // The output bounded by the declared size (one byte more tells a longer stream), a part at a time.
    InflateStream inflater;
    z_stream& stream = inflater.stream;
    stream.next_in = const_cast<Bytef*>(item->data().bytes());
    stream.avail_in = static_cast<uInt>(item->data().length());
    uint32_t crc = 0;
    std::vector<Data> parts;
    std::string carried;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // For a size of 10 and parts of 4 this gives room for 5, 5 and, if the stream has not
        // ended by then, 1; an eleventh byte would show that the entry is longer than declared.
        // total_out is at most `size` here, so the difference does not wrap.
        const size_t room = std::min(partSize, size - static_cast<size_t>(stream.total_out)) + 1;
        auto buffer = std::make_unique_for_overwrite<uint8_t[]>(carried.size() + room);
        // The bytes held back from the last part go first, and the new output follows them
        // directly.
        std::memcpy(buffer.get(), carried.data(), carried.size());
        uint8_t* out = buffer.get() + carried.size();
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(room);
        // Z_FINISH with too little room returns Z_BUF_ERROR or Z_OK; both mean going on with a new
        // buffer, provided that bytes came out.
        result = inflate(&stream, Z_FINISH);
        const size_t made = static_cast<size_t>(stream.next_out - out);
        // No output and no end means that the input has run out: going on would loop for ever.
        if (stream.total_out > size || (result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR) ||
            (made == 0 && result != Z_STREAM_END))
            return whole();
        // Only the new bytes are summed; the carried ones were counted in the round that made
        // them.
        crc = libdeflate_crc32(crc, out, made);
        const size_t length = carried.size() + made;
        size_t end = length;
        // Behind the end of the stream nothing follows, so the last part keeps its bytes whatever
        // they are.
        if (result != Z_STREAM_END)
            while (end > 0 && buffer[end - 1] >= 0x80)
                --end;
        // Copied before the buffer is given away. When no ASCII byte was found, end is 0, no part
        // is made and the whole buffer is carried into the next round.
        carried.assign(reinterpret_cast<const char*>(buffer.get()) + end, length - end);
        if (end > 0)
            parts.push_back(Data::adopt(std::move(buffer), end));
    }
    // The parts are dropped on a mismatch; whole() starts afresh and reports what is wrong.
    if (stream.total_out != size || static_cast<uint32_t>(crc) != item->fileHeader()->DataDescriptor.CRC32)
        return whole();
    m_verified.insert(item);
    return parts;
}

// Null for an empty entry or for anything but a full, matching result. Allocates the declared
// size, so callers must have passed inflatableSizes() first.
std::unique_ptr<uint8_t[]> HSZipArchive::inflatedWhole(const HSZipArchiveItem& item) const {
    // What is refused here goes to zlib, which says how the data is wrong.
    const size_t size = item.fileHeader()->DataDescriptor.UncompressedSize;
    if (size == 0)
        return nullptr;
    auto output = std::make_unique_for_overwrite<uint8_t[]>(size);
    return inflateWholeInto(item, output.get()) ? std::move(output) : nullptr;
}

// Tries libdeflate first. When that gives nothing, which includes empty entries, zlib inflates the
// data again so that the failure can be named.
std::optional<Data> HSZipArchive::inflateData(const HSZipArchiveItem& item) const {
    if (!inflatableSizes(item))
        return std::nullopt;
    const SZipFileDataDescriptor& sizes = item.fileHeader()->DataDescriptor;
    const size_t size = sizes.UncompressedSize;
    if (auto inflated = inflatedWhole(item)) {
        m_verified.insert(&item);
        return Data::adopt(std::move(inflated), size);
    }
    auto output = std::make_unique_for_overwrite<uint8_t[]>(size);
    uint8_t placeholder = 0;
    InflateStream inflater;
    z_stream& stream = inflater.stream;
    stream.next_in = const_cast<Bytef*>(item.data().bytes());
    stream.avail_in = static_cast<uInt>(item.data().length());
    // For an empty entry zlib gets a valid address but no room, so nothing is written to it.
    stream.next_out = size == 0 ? &placeholder : output.get();
    stream.avail_out = static_cast<uInt>(size);
    int result = inflate(&stream, Z_FINISH);
    switch (result) {
    case Z_STREAM_END:
        // The output is limited to `size`, so a difference here can only mean too few bytes.
        if (stream.total_out != size) {
            logDamaged(item, "data ends early");
            return std::nullopt;
        }
        break;
    case Z_OK:
    case Z_BUF_ERROR:
        // The stream did not end: a full buffer means that there is more output to come, a buffer
        // with room left means that the input ran out.
        logDamaged(item, stream.avail_out == 0 && size != 0 ? "more data than declared" : "data ends early");
        return std::nullopt;
    case Z_DATA_ERROR:
    case Z_NEED_DICT:
        logDamaged(item, "invalid compressed data");
        return std::nullopt;
    // What remains, such as a lack of memory or a misused stream, is not the fault of the data and
    // is not reported as damage.
    default:
        zlibFailure(result);
    }
    Data data = Data::adopt(std::move(output), size);
    if (!crcMatches(item, data))
        return std::nullopt;
    m_verified.insert(&item);
    return data;
}

// The cache of serialised folders lives for this one call, so it cannot hand out a folder as it
// was before a later change.
std::optional<Data> HSZipArchive::decompress(const HSZipArchiveItem& item) const {
    FolderCache folders;
    return decompress(item, folders);
}

std::optional<Data> HSZipArchive::decompress(const HSZipArchiveItem& item, FolderCache& folders) const {
    // A pending entry's method, sizes and data are valid only after this.
    settle(item);
    if (isFolderName(item.name()))
        return decompressFolder(item, folders);
    switch (item.fileHeader()->CompressionMethod) {
    case 8:
        return inflateData(item);
    case 0:
        // A stored entry is returned as it stands, but not before its checksum has been compared.
        if (!crcMatches(item, item.data()))
            return std::nullopt;
        return item.data();
    default:
        logDamaged(item, platform::format("unsupported compression method %d", item.fileHeader()->CompressionMethod));
        return std::nullopt;
    }
}

// Every entry below the folder becomes a file of the folder, deeper ones included; a sub-folder becomes a
// file holding its own serialised folder. Each folder is serialised once per call, however deep the tree.
std::optional<Data> HSZipArchive::decompressFolder(const HSZipArchiveItem& folder, FolderCache& folders) const {
    // Keyed by the item's address, which is stable while the call runs because nothing is added or
    // removed.
    if (auto cached = folders.find(&folder); cached != folders.end())
        return cached->second;
    auto wrapper = platform::FileWrapper::directory();
    wrapper->setPreferredFilename(std::string(lastPathComponent(folder.name())));
    for (const auto& item : m_archiveItems) {
        // Longer names only: a duplicate of this folder would otherwise contain itself.
        if (item->name().size() <= folder.name().size() || !item->name().starts_with(folder.name()))
            continue;
        // Only the last component is kept. For "a/" with "a/b/" and "a/b/c.txt" the wrapper gets
        // "b", holding its own serialised folder, and also "c.txt".
        std::string childName(lastPathComponent(item->name()));
        // An entry that cannot be decompressed is left out and the folder is still produced. The
        // recursion ends because each nested folder has a longer name than the one before.
        if (auto contents = decompress(*item, folders); contents && !childName.empty())
            wrapper->addRegularFileWithContents(std::move(*contents), childName);
    }
    Data serialized = wrapper->serializedRepresentation();
    folders[&folder] = serialized;
    return serialized;
}

void HSZipArchive::indexItem(HSZipArchiveItem& item) const {
    // emplace keeps a key that is already there, so of several entries with the same path the
    // first one is found. "/Docs/A.txt" is filed as "docs/a.txt", the folder "Docs/" as "docs".
    m_pathIndex.emplace(folded(stripSlashes(item.name())), &item);
}

// Rebuilds the index if it was marked invalid. The path asked for is folded but not stripped of
// slashes: "docs" finds the folder "docs/", while "docs/" finds nothing.
HSZipArchiveItem* HSZipArchive::findZipArchiveItemByFilePath(const std::string& path) const {
    if (!m_pathIndexValid) {
        m_pathIndex.clear();
        for (const auto& item : m_archiveItems)
            indexItem(*item);
        m_pathIndexValid = true;
    }
    auto found = m_pathIndex.find(foldedKey(path));
    return found == m_pathIndex.end() ? nullptr : found->second;
}

// Compares last components only and returns the first match in archive order, wherever in the tree
// it lies.
HSZipArchiveItem* HSZipArchive::findZipArchiveItemByFileName(const std::string& name) const {
    for (const auto& item : m_archiveItems)
        if (equalsIgnoringCase(lastPathComponent(item->name()), name))
            return item.get();
    return nullptr;
}

const HSZipArchiveItem* HSZipArchive::itemByFilePath(const std::string& path) const {
    const HSZipArchiveItem* item = findZipArchiveItemByFilePath(path);
    // The caller may read the header and data directly, so a pending compression of this entry is
    // finished first.
    if (item)
        settle(*item);
    return item;
}

std::optional<Data> HSZipArchive::dataByPath(const std::string& path) const {
    auto item = findZipArchiveItemByFilePath(path);
    return item ? decompress(*item) : std::nullopt;
}

std::optional<Data> HSZipArchive::dataByName(const std::string& name) const {
    auto item = findZipArchiveItemByFileName(name);
    return item ? decompress(*item) : std::nullopt;
}

// Needs no settling: a pending entry is in the index from the start.
bool HSZipArchive::hasItemByFilePath(const std::string& path) const {
    return findZipArchiveItemByFilePath(path) != nullptr;
}

// The pattern may match anywhere in the path unless it is anchored; the first match in archive
// order is returned.
std::optional<std::string> HSZipArchive::firstFileMatch(const std::string& pattern) const {
    CompiledRegex compiled(pattern);
    for (const auto& item : m_archiveItems) {
        int result = regexec(&compiled.regex, item->name().c_str(), 0, nullptr, 0);
        if (result == 0)
            return item->name();
        if (result != REG_NOMATCH)
            platform::assertionFailure(platform::format("regex error %d", result));
    }
    return std::nullopt;
}

// The extension is given without its dot and compared regardless of case; an empty one selects the
// names that have no extension.
std::vector<std::string> HSZipArchive::filePathsByFileExtension(const std::string& extension) const {
    std::vector<std::string> paths;
    for (const auto& item : m_archiveItems)
        if (equalsIgnoringCase(pathExtension(item->name()), extension))
            paths.push_back(item->name());
    return paths;
}

HSZipArchive::Deflated HSZipArchive::deflated(const Data& data) {
    Deflated result = compressed(data);
    result.crc = crcOf(data);
    return result;
}

// Leaves the checksum at 0 for the caller to fill in: deflated() does so at once, settle() when
// the result is fetched. Uses no state of an archive, so it can run on another thread.
HSZipArchive::Deflated HSZipArchive::compressed(const Data& data) {
    // Compressors kept by each thread for every entry of a package. libdeflate compresses the whole entry at once,
    // about twice as fast as zlib's stream and a little smaller. An entry of a megabyte or more (the contents of a
    // large document) is compressed at level 5: a tenth to a fifth less time than at zlib's default level 6, for
    // under 2 % more bytes on the XML of a large map (lower levels cost up to 9 % more bytes); a smaller entry at
    // level 6, where time does not count.
    constexpr size_t FastLevelSize = 1 << 20;
    struct Compressor {
        libdeflate_compressor* compressor;
        explicit Compressor(int level) : compressor(libdeflate_alloc_compressor(level)) {}
        ~Compressor() { libdeflate_free_compressor(compressor); }
    };
    thread_local Compressor usual(6);
    thread_local Compressor fast(5);
    const Compressor& deflater = data.length() >= FastLevelSize ? fast : usual;
    if (!deflater.compressor)
        platform::assertionFailure("libdeflate could not allocate a compressor");
    // The bound covers the worst case, in which compression makes the data larger, so a length of
    // 0 below can only be a failure.
    const size_t bound = libdeflate_deflate_compress_bound(deflater.compressor, data.length());
    // The bound is about the input's size and is never touched beyond the output: the output is copied out.
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(bound);
    const size_t length =
        libdeflate_deflate_compress(deflater.compressor, data.bytes(), data.length(), buffer.get(), bound);
    if (length == 0)
        platform::assertionFailure("libdeflate found no room within its own bound");
    // The bound can be far larger than the result; the item keeps a block of exactly the
    // compressed size.
    auto exact = std::make_unique_for_overwrite<uint8_t[]>(length);
    std::memcpy(exact.get(), buffer.get(), length);
    buffer.reset();
    return {Data::adopt(std::move(exact), length), 0, data.length()};
}

void HSZipArchive::setDeflated(Deflated deflated, HSZipArchiveItem& item) {
    SZipFileHeader* header = item.fileHeader();
    // The length must be taken before the output is moved into the item at the end.
    header->DataDescriptor.CompressedSize = deflated.output.length();
    header->DataDescriptor.UncompressedSize = deflated.size;
    header->DataDescriptor.CRC32 = deflated.crc;
    header->CompressionMethod = 8;
    item.setData(std::move(deflated.output));
}

void HSZipArchive::deflateDataForItem(const Data& data, HSZipArchiveItem& item) {
    setDeflated(deflated(data), item);
}

// Only the entry being compressed has to be waited for; the others can be read meanwhile.
void HSZipArchive::settle(const HSZipArchiveItem& item) const {
    if (&item == m_pendingItem)
        settle();
}

void HSZipArchive::settle() const {
    if (!m_pendingItem)
        return;
    // Cleared before anything can fail, so that an exception from the compression does not leave
    // an item marked as pending with no result to come.
    HSZipArchiveItem* pending = std::exchange(m_pendingItem, nullptr);
    // The checksum is made here, while the other thread may still be compressing.
    const uint32_t crc = crcOf(std::exchange(m_pendingData, {}));
    // A compression that failed fails here, as it would have at once.
    Deflated deflated = std::exchange(m_pending, {}).get();
    // The checksum was left at 0 by compressed(), so it must be set before the header is filled.
    deflated.crc = crc;
    setDeflated(std::move(deflated), *pending);
}

// Adds an entry after the folders it needs: "a/b/c.txt" first adds "a/" and "a/b/" where they are
// missing. With null data the entry has only its template header, and the caller must supply the
// contents.
HSZipArchiveItem& HSZipArchive::addItemForFilePath(const std::string& path, const Data* data) {
    for (size_t slash = path.find('/'); slash != std::string::npos && slash + 1 < path.size();
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash + 1);
        std::string_view stripped = stripSlashes(folder);
        // A leading slash would give a folder with an empty path, which is skipped.
        if (stripped.empty() || findZipArchiveItemByFilePath(std::string(stripped)))
            continue;
        m_archiveItems.push_back(HSZipArchiveItem::itemWithNameFileHeader(folder, &sFolderHeaderTemplate));
        markNewItem(*m_archiveItems.back()->fileHeader(), folder);
        // An index in use is extended at once; an invalid one is left to be rebuilt by the next
        // lookup.
        if (m_pathIndexValid)
            indexItem(*m_archiveItems.back());
    }
    auto item = HSZipArchiveItem::itemWithNameFileHeader(path, &sFileHeaderTemplate);
    markNewItem(*item->fileHeader(), path);
    if (data)
        deflateDataForItem(*data, *item);
    m_archiveItems.push_back(std::move(item));
    if (m_pathIndexValid)
        indexItem(*m_archiveItems.back());
    // The reference survives later additions: the vector holds pointers, so its growth does not
    // move the items. The index and m_pendingItem rely on this too.
    return *m_archiveItems.back();
}

void HSZipArchive::setDataForFilePath(const Data& data, const std::string& path) {
    setDataForItem(findZipArchiveItemByFilePath(path), data, path);
}

void HSZipArchive::setDataForItem(HSZipArchiveItem* item, const Data& data, const std::string& path) {
    // Setting empty data renews the stamp just as removing an entry does.
    if (data.empty())
        entryLost();
    if (item) {
        // Otherwise the pending result would be stored later, over the new data.
        settle(*item);
        deflateDataForItem(data, *item);
    } else {
        addItemForFilePath(path, &data);
    }
}

void HSZipArchive::setDataForFilePathConcurrently(const Data& data, const std::string& path) {
    // Below this a thread costs more than it saves.
    constexpr size_t ConcurrentSize = 512 * 1024;
    // There is room for one pending compression, so the previous one is finished before the next
    // begins.
    settle();
    if (data.length() < ConcurrentSize)
        return setDataForFilePath(data, path);
    HSZipArchiveItem* item = findZipArchiveItemByFilePath(path);
    // The entry is created before the compression starts, so it can already be found and has its
    // place in the archive.
    if (!item)
        item = &addItemForFilePath(path, nullptr);
    try {
        // The thread works on its own Data object and on nothing of the archive; the result is put
        // into the item by settle() on the calling side.
        m_pending = std::async(std::launch::async, [data] { return compressed(data); });
    } catch (const std::system_error&) {
        // No thread to be had: compressed here.
        deflateDataForItem(data, *item);
        return;
    }
    // Set only once the thread is running, so that a failed start leaves nothing pending. The data
    // are kept for the checksum.
    m_pendingItem = item;
    m_pendingData = data;
}

// If no entry has this name, a new one is added with the name as its path.
void HSZipArchive::setDataForFileName(const Data& data, const std::string& name) {
    setDataForItem(findZipArchiveItemByFileName(name), data, name);
}

bool HSZipArchive::removeItemByFilePath(const std::string& path) {
    const HSZipArchiveItem* found = findZipArchiveItemByFilePath(path);
    if (!found)
        return false;
    // The pending pointer must not outlive the item it points to.
    settle(*found);
    std::erase_if(m_archiveItems, [found](const auto& item) { return item.get() == found; });
    // The address may be reused by a later item, which would then count as verified without having
    // been checked. From here on `found` serves only as a key.
    m_verified.erase(found);
    // The index still points at the removed item. Rebuilding also brings back a later entry of the
    // same path that was hidden behind it.
    m_pathIndexValid = false;
    entryLost();
    return true;
}

// One counter for all archives and threads, so no two calls get the same number; the first is 1.
uint64_t HSZipArchive::nextStamp() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void HSZipArchive::entryLost() {
    m_keptEntriesStamp = nextStamp();
}

// Writes local headers with data, then the directory, then the end records, without compressing
// anything again. It also updates the items' headers and offsets. Paths to leave out are compared
// without case and outer slashes; naming a folder leaves out its own entry, not those below it.
MutableData HSZipArchive::getZipData(const std::vector<std::string>& leftOut) {
    settle();
    std::unordered_set<std::string> leftOutPaths;
    for (const std::string& path : leftOut)
        leftOutPaths.insert(folded(stripSlashes(path)));
    std::vector<HSZipArchiveItem*> written;
    for (const auto& item : m_archiveItems)
        if (leftOutPaths.empty() || !leftOutPaths.count(folded(stripSlashes(item->name()))))
            written.push_back(item.get());

    MutableData out;
    // Two headers with names for each entry and 28 bytes for a zip64 field with three values:
    // enough to keep the output from being reallocated as it grows.
    size_t estimate = kEndRecordLength + kZip64EndRecordLength + kZip64LocatorLength;
    for (const auto* item : written)
        estimate +=
            2 * (kCentralHeaderLength + 28 + item->name().size()) + item->fileHeader()->DataDescriptor.CompressedSize;
    out.reserve(estimate);

    for (auto* item : written) {
        SZipFileHeader* header = item->fileHeader();
        const SZipFileDataDescriptor& sizes = header->DataDescriptor;
        // A local zip64 field holds both sizes once either needs it.
        const bool zip64 = sizes.CompressedSize >= kMarker32 || sizes.UncompressedSize >= kMarker32;
        // Extra fields of a loaded entry are not written again, so their length must not be
        // announced.
        header->ExtraFieldLength = 0;
        // No descriptor is written, so the flag that announces one must not be either.
        header->GeneralBitFlag &= static_cast<uint16_t>(~kDataDescriptorFlag);
        if (zip64)
            header->VersionToExtract = std::max(header->VersionToExtract, kZip64Version);
        // Taken just before the signature is written; the directory loop below reads it back.
        item->setHeaderOffset(out.length());
        out.appendUInt32LE(kLocalHeaderSignature);
        // The markers go into a copy, because the item's header must keep the true sizes for the
        // directory and for later reads.
        SZipFileHeader local = *header;
        if (zip64) {
            local.DataDescriptor.CompressedSize = local.DataDescriptor.UncompressedSize = kMarker32;
            // Tag and length, two bytes each, and two 8-byte sizes.
            local.ExtraFieldLength = 20;
        }
        appendHeader(out, local);
        out.append(item->name());
        if (zip64) {
            out.appendUInt16LE(kZip64ExtraTag);
            out.appendUInt16LE(16);
            appendUInt64LE(out, sizes.UncompressedSize);
            appendUInt64LE(out, sizes.CompressedSize);
        }
        const Data& data = item->data();
        out.append(data.bytes(), static_cast<size_t>(std::min<uint64_t>(data.length(), sizes.CompressedSize)));
    }

    const uint64_t directoryOffset = out.length();
    for (const auto* item : written) {
        SZipFileHeader header = *item->fileHeader();
        // Unlike the local field, this one holds just the values that do not fit, which may be the
        // offset alone for a small entry far into the archive.
        const std::string extra = zip64Extra(
            {header.DataDescriptor.UncompressedSize, header.DataDescriptor.CompressedSize, item->headerOffset()});
        if (!extra.empty())
            header.VersionToExtract = std::max(header.VersionToExtract, kZip64Version);
        header.ExtraFieldLength = static_cast<uint16_t>(extra.size());
        // Made on Unix, with the permissions of an ordinary file or folder: tools then take UTF-8 names as
        // they are instead of converting them from an MS-DOS code page.
        const uint32_t mode = isFolderName(item->name()) ? 040755 : 0100644;
        out.appendUInt32LE(kCentralHeaderSignature);
        out.appendUInt16LE(static_cast<uint16_t>(kMadeOnUnix | header.VersionToExtract)); // version made by
        appendHeader(out, header);
        out.appendUInt16LE(0);                                                            // comment length
        out.appendUInt16LE(0);                                                            // disk number start
        out.appendUInt16LE(0);                                                            // internal attributes
        // The Unix mode fills the upper 16 bits and the MS-DOS attributes the lower ones: a folder
        // gets 0x41ED0010, a file 0x81A40000.
        out.appendUInt32LE(mode << 16 | (isFolderName(item->name()) ? kMSDOSFolder : 0)); // external attributes
        out.appendUInt32LE(field32(item->headerOffset()));
        out.append(item->name());
        out.append(extra);
    }

    const uint64_t directorySize = out.length() - directoryOffset;
    const uint64_t count = written.size();
    // A value equal to a marker needs the zip64 records as well, so 65535 entries already do.
    if (count >= kMarker16 || directorySize >= kMarker32 || directoryOffset >= kMarker32) {
        const uint64_t recordOffset = out.length();
        out.appendUInt32LE(kZip64EndRecordSignature);
        // The signature and this size field itself, 12 bytes, are not counted: 56 - 12 = 44.
        appendUInt64LE(out, kZip64EndRecordLength - 12); // size of the rest of the record
        out.appendUInt16LE(kZip64Version);               // version made by
        out.appendUInt16LE(kZip64Version);               // version needed
        out.appendUInt32LE(0);                           // this disk
        out.appendUInt32LE(0);                           // disk of the central directory
        appendUInt64LE(out, count);
        appendUInt64LE(out, count);
        appendUInt64LE(out, directorySize);
        appendUInt64LE(out, directoryOffset);
        // Must stand directly before the ordinary end record, for that is where readers,
        // checkCentralDirectory() among them, look for it.
        out.appendUInt32LE(kZip64LocatorSignature);
        out.appendUInt32LE(0); // disk of the zip64 end record
        appendUInt64LE(out, recordOffset);
        out.appendUInt32LE(1); // number of disks
    }
    // Values too large for the ordinary record are written as markers, which point readers to the
    // zip64 record above.
    const auto count16 = static_cast<uint16_t>(std::min<uint64_t>(count, kMarker16));
    out.appendUInt32LE(kEndRecordSignature);
    out.appendUInt16LE(0); // this disk
    out.appendUInt16LE(0); // disk of the central directory
    out.appendUInt16LE(count16);
    out.appendUInt16LE(count16);
    out.appendUInt32LE(field32(directorySize));
    out.appendUInt32LE(field32(directoryOffset));
    out.appendUInt16LE(0); // comment length
    return out;
}

void HSZipArchive::setCompressionLevel(int level) {
    // Values outside the range are moved to its nearer end: 12 becomes 9 and -5 becomes -1.
    m_compressionLevel = std::clamp(level, -1, 9);
}
