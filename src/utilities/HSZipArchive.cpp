#include "utilities/HSZipArchive.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/FileWrapper.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <regex.h>

using platform::Data;
using platform::MutableData;

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kDataDescriptorSignature = 0x08074b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr size_t kLocalHeaderLength = 30;
constexpr size_t kDataDescriptorLength = 16;
constexpr uint16_t kDataDescriptorFlag = 8;
// Limits on what an entry may declare before anything is allocated for it: deflate never expands data
// more than 1032 times.
constexpr uint64_t kMaximumInflatedSize = uint64_t(1) << 30;
constexpr uint64_t kMaximumDeflateRatio = 1032;

uint16_t readUInt16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readUInt32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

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

void appendHeader(MutableData& out, const SZipFileHeader& header) {
    out.appendUInt16LE(header.VersionToExtract);
    out.appendUInt16LE(header.GeneralBitFlag);
    out.appendUInt16LE(header.CompressionMethod);
    out.appendUInt16LE(header.LastModFileTime);
    out.appendUInt16LE(header.LastModFileDate);
    out.appendUInt32LE(header.DataDescriptor.CRC32);
    out.appendUInt32LE(header.DataDescriptor.CompressedSize);
    out.appendUInt32LE(header.DataDescriptor.UncompressedSize);
    out.appendUInt16LE(header.FilenameLength);
    out.appendUInt16LE(header.ExtraFieldLength);
}

std::string_view stripSlashes(std::string_view name) {
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    return name;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string asciiLowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// "a/b/" gives "b"; "/" stays "/".
std::string_view lastPathComponent(std::string_view path) {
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
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return last.substr(dot + 1);
}

bool isFolderName(const std::string& name) {
    return !name.empty() && name.back() == '/';
}

[[noreturn]] void zlibFailure(int code) {
    platform::assertionFailure(platform::format("zlib error %d", code));
}

void logDamaged(const HSZipArchiveItem& item, const char* reason) {
    platform::logf("ZipFile: Entry '%s' is damaged (%s).", item.name().c_str(), reason);
}

bool crcMatches(const HSZipArchiveItem& item, const Data& data) {
    uLong crc = crc32_z(crc32_z(0, Z_NULL, 0), data.bytes(), data.length());
    if (crc == item.fileHeader()->DataDescriptor.CRC32)
        return true;
    logDamaged(item, "CRC mismatch");
    return false;
}

class InflateStream {
public:
    InflateStream() {
        int result = inflateInit2(&stream, -MAX_WBITS);
        if (result != Z_OK)
            zlibFailure(result);
    }
    ~InflateStream() { inflateEnd(&stream); }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    z_stream stream{};
};

class DeflateStream {
public:
    DeflateStream() {
        int result = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        if (result != Z_OK)
            zlibFailure(result);
        open = true;
    }
    ~DeflateStream() {
        if (open)
            deflateEnd(&stream);
    }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    void end() {
        open = false;
        int result = deflateEnd(&stream);
        if (result != Z_OK)
            zlibFailure(result);
    }
    z_stream stream{};
    bool open = false;
};

class CompiledRegex {
public:
    explicit CompiledRegex(const std::string& pattern) {
        int result = regcomp(&regex, pattern.c_str(), REG_EXTENDED | REG_NOSUB);
        if (result != 0)
            platform::assertionFailure(platform::format("regex error %d", result));
    }
    ~CompiledRegex() { regfree(&regex); }
    CompiledRegex(const CompiledRegex&) = delete;
    CompiledRegex& operator=(const CompiledRegex&) = delete;
    regex_t regex;
};

} // namespace

std::shared_ptr<HSZipArchive> HSZipArchive::withFilePath(const std::string& path) {
    auto archive = std::make_shared<HSZipArchive>();
    archive->m_path = path;
    archive->m_compressionLevel = -1;
    // A mapped read falls back to a plain read by itself.
    if (!Data::readFile(path, archive->m_zipdata, true) || archive->m_zipdata.empty()) {
        platform::logf("ZipFile '%s'. Cannot load file.", path.c_str());
        return nullptr;
    }
    archive->loadItems();
    return archive;
}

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

void HSZipArchive::loadItems() {
    const size_t length = m_zipdata.length();
    if (length < 27)
        return;
    const uint8_t* bytes = m_zipdata.bytes();
    std::vector<std::shared_ptr<HSZipArchiveItem>> items;
    size_t c = 0;
    while (length - c > 26) {
        auto found = static_cast<const uint8_t*>(std::memchr(bytes + c, 'P', length - c));
        if (!found || static_cast<size_t>(found - bytes) > length - kLocalHeaderLength)
            break;
        c = static_cast<size_t>(found - bytes);
        if (readUInt32LE(bytes + c) != kLocalHeaderSignature) {
            ++c;
            continue;
        }
        SZipFileHeader header = readHeader(bytes + c + 4);
        if (length - (c + kLocalHeaderLength) < header.FilenameLength)
            break;
        std::string name(reinterpret_cast<const char*>(bytes + c + kLocalHeaderLength), header.FilenameLength);
        std::replace(name.begin(), name.end(), '\\', '/');
        const size_t d = c + kLocalHeaderLength + header.FilenameLength + header.ExtraFieldLength;

        if (header.GeneralBitFlag & kDataDescriptorFlag) {
            // The descriptor is the first signature whose compressed size equals its distance from d.
            size_t p = d;
            bool described = false;
            while (length >= kDataDescriptorLength && p <= length - kDataDescriptorLength) {
                auto next = static_cast<const uint8_t*>(std::memchr(bytes + p, 'P', length - p));
                if (!next || static_cast<size_t>(next - bytes) > length - kDataDescriptorLength) {
                    p = next ? static_cast<size_t>(next - bytes) : length;
                    break;
                }
                p = static_cast<size_t>(next - bytes);
                if (readUInt32LE(bytes + p) == kDataDescriptorSignature && readUInt32LE(bytes + p + 8) == p - d) {
                    header.DataDescriptor.CRC32 = readUInt32LE(bytes + p + 4);
                    header.DataDescriptor.CompressedSize = readUInt32LE(bytes + p + 8);
                    header.DataDescriptor.UncompressedSize = readUInt32LE(bytes + p + 12);
                    described = true;
                    break;
                }
                ++p;
            }
            if (described)
                c = p + kDataDescriptorLength;
            else if (header.DataDescriptor.CompressedSize > 0)
                c = d + header.DataDescriptor.CompressedSize; // the sizes stand in the local header
            else
                c = std::max(p, c + 1);
        } else {
            c = d + header.DataDescriptor.CompressedSize;
        }

        if (d > length || length - d < header.DataDescriptor.CompressedSize)
            break;
        items.push_back(HSZipArchiveItem::itemWithNameFileHeaderData(
            std::move(name), &header, m_zipdata.subdata(d, header.DataDescriptor.CompressedSize)));
        if (c > length)
            break;
    }
    if (!items.empty()) {
        m_archiveItems = std::move(items);
        m_pathIndexValid = false;
    }
}

std::optional<Data> HSZipArchive::inflateData(const HSZipArchiveItem& item) const {
    const SZipFileDataDescriptor& sizes = item.fileHeader()->DataDescriptor;
    if (sizes.UncompressedSize > kMaximumInflatedSize ||
        sizes.UncompressedSize > kMaximumDeflateRatio * sizes.CompressedSize) {
        platform::logf("ZipFile: Entry '%s' declares %u bytes inflated from %u; refused.", item.name().c_str(),
                       sizes.UncompressedSize, sizes.CompressedSize);
        return std::nullopt;
    }
    std::vector<uint8_t> output(sizes.UncompressedSize);
    uint8_t placeholder = 0;
    InflateStream inflater;
    z_stream& stream = inflater.stream;
    stream.next_in = const_cast<Bytef*>(item.data().bytes());
    stream.avail_in = static_cast<uInt>(item.data().length());
    stream.next_out = output.empty() ? &placeholder : output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    int result = inflate(&stream, Z_FINISH);
    switch (result) {
    case Z_STREAM_END:
        if (stream.total_out != output.size()) {
            logDamaged(item, "data ends early");
            return std::nullopt;
        }
        break;
    case Z_OK:
    case Z_BUF_ERROR:
        logDamaged(item, stream.avail_out == 0 && !output.empty() ? "more data than declared" : "data ends early");
        return std::nullopt;
    case Z_DATA_ERROR:
    case Z_NEED_DICT:
        logDamaged(item, "invalid compressed data");
        return std::nullopt;
    default:
        zlibFailure(result);
    }
    Data data(std::move(output));
    if (!crcMatches(item, data))
        return std::nullopt;
    return data;
}

std::optional<Data> HSZipArchive::decompress(const HSZipArchiveItem& item) const {
    FolderCache folders;
    return decompress(item, folders);
}

std::optional<Data> HSZipArchive::decompress(const HSZipArchiveItem& item, FolderCache& folders) const {
    if (isFolderName(item.name()))
        return decompressFolder(item, folders);
    switch (item.fileHeader()->CompressionMethod) {
    case 8:
        return inflateData(item);
    case 0:
        if (!crcMatches(item, item.data()))
            return std::nullopt;
        return item.data();
    default:
        platform::assertionFailure(
            platform::format("Unknown compression method %d", item.fileHeader()->CompressionMethod));
    }
}

// Every entry below the folder becomes a file of the folder, deeper ones included; a sub-folder becomes a
// file holding its own serialised folder. Each folder is serialised once per call, however deep the tree.
std::optional<Data> HSZipArchive::decompressFolder(const HSZipArchiveItem& folder, FolderCache& folders) const {
    if (auto cached = folders.find(&folder); cached != folders.end())
        return cached->second;
    auto wrapper = platform::FileWrapper::directory();
    wrapper->setPreferredFilename(std::string(lastPathComponent(folder.name())));
    for (const auto& item : m_archiveItems) {
        // Longer names only: a duplicate of this folder would otherwise contain itself.
        if (item->name().size() <= folder.name().size() || !item->name().starts_with(folder.name()))
            continue;
        std::string childName(lastPathComponent(item->name()));
        if (auto contents = decompress(*item, folders); contents && !childName.empty())
            wrapper->addRegularFileWithContents(std::move(*contents), childName);
    }
    Data serialized = wrapper->serializedRepresentation();
    folders[&folder] = serialized;
    return serialized;
}

void HSZipArchive::indexItem(HSZipArchiveItem& item) const {
    m_pathIndex.emplace(asciiLowercase(stripSlashes(item.name())), &item);
}

HSZipArchiveItem* HSZipArchive::findZipArchiveItemByFilePath(const std::string& path) const {
    if (!m_pathIndexValid) {
        m_pathIndex.clear();
        for (const auto& item : m_archiveItems)
            indexItem(*item);
        m_pathIndexValid = true;
    }
    auto found = m_pathIndex.find(asciiLowercase(path));
    return found == m_pathIndex.end() ? nullptr : found->second;
}

HSZipArchiveItem* HSZipArchive::findZipArchiveItemByFileName(const std::string& name) const {
    for (const auto& item : m_archiveItems)
        if (equalsIgnoringCase(lastPathComponent(item->name()), name))
            return item.get();
    return nullptr;
}

std::optional<Data> HSZipArchive::dataByPath(const std::string& path) const {
    auto item = findZipArchiveItemByFilePath(path);
    return item ? decompress(*item) : std::nullopt;
}

std::optional<Data> HSZipArchive::dataByName(const std::string& name) const {
    auto item = findZipArchiveItemByFileName(name);
    return item ? decompress(*item) : std::nullopt;
}

bool HSZipArchive::hasItemByFilePath(const std::string& path) const {
    return findZipArchiveItemByFilePath(path) != nullptr;
}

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

std::vector<std::string> HSZipArchive::filePathsByFileExtension(const std::string& extension) const {
    std::vector<std::string> paths;
    for (const auto& item : m_archiveItems)
        if (equalsIgnoringCase(pathExtension(item->name()), extension))
            paths.push_back(item->name());
    return paths;
}

void HSZipArchive::deflateDataForItem(const Data& data, HSZipArchiveItem& item) {
    MutableData output(static_cast<size_t>(static_cast<double>(data.length()) * 1.1 + 14));
    DeflateStream deflater;
    z_stream& stream = deflater.stream;
    stream.next_in = const_cast<Bytef*>(data.bytes());
    stream.avail_in = static_cast<uInt>(data.length());
    stream.next_out = output.mutableBytes();
    stream.avail_out = static_cast<uInt>(output.length());
    int result = deflate(&stream, Z_FINISH);
    if (result != Z_STREAM_END)
        zlibFailure(result);
    deflater.end();
    output.setLength(stream.total_out);

    SZipFileHeader* header = item.fileHeader();
    header->DataDescriptor.CompressedSize = static_cast<uint32_t>(stream.total_out);
    header->DataDescriptor.UncompressedSize = static_cast<uint32_t>(data.length());
    header->DataDescriptor.CRC32 = static_cast<uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), data.bytes(), data.length()));
    header->CompressionMethod = 8;
    item.setData(output.take());
}

void HSZipArchive::addItemForFilePathWithData(const std::string& path, const Data& data) {
    for (size_t slash = path.find('/'); slash != std::string::npos && slash + 1 < path.size();
         slash = path.find('/', slash + 1)) {
        std::string folder = path.substr(0, slash + 1);
        std::string_view stripped = stripSlashes(folder);
        if (stripped.empty() || findZipArchiveItemByFilePath(std::string(stripped)))
            continue;
        m_archiveItems.push_back(HSZipArchiveItem::itemWithNameFileHeader(folder, &sFolderHeaderTemplate));
        if (m_pathIndexValid)
            indexItem(*m_archiveItems.back());
    }
    auto item = HSZipArchiveItem::itemWithNameFileHeader(path, &sFileHeaderTemplate);
    deflateDataForItem(data, *item);
    m_archiveItems.push_back(std::move(item));
    if (m_pathIndexValid)
        indexItem(*m_archiveItems.back());
}

void HSZipArchive::setDataForFilePath(const Data& data, const std::string& path) {
    if (auto item = findZipArchiveItemByFilePath(path))
        deflateDataForItem(data, *item);
    else
        addItemForFilePathWithData(path, data);
}

void HSZipArchive::setDataForFileName(const Data& data, const std::string& name) {
    if (auto item = findZipArchiveItemByFileName(name))
        deflateDataForItem(data, *item);
    else
        addItemForFilePathWithData(name, data);
}

bool HSZipArchive::removeItemByFilePath(const std::string& path) {
    const HSZipArchiveItem* found = findZipArchiveItemByFilePath(path);
    if (!found)
        return false;
    std::erase_if(m_archiveItems, [found](const auto& item) { return item.get() == found; });
    m_pathIndexValid = false;
    return true;
}

MutableData HSZipArchive::getZipData() {
    MutableData out;
    size_t estimate = 22;
    for (const auto& item : m_archiveItems)
        estimate += 2 * (46 + item->name().size()) + item->fileHeader()->DataDescriptor.CompressedSize;
    out.reserve(estimate);

    for (const auto& item : m_archiveItems) {
        SZipFileHeader* header = item->fileHeader();
        header->ExtraFieldLength = 0;
        // No descriptor is written, so the flag that announces one must not be either.
        header->GeneralBitFlag &= static_cast<uint16_t>(~kDataDescriptorFlag);
        item->setHeaderOffset(static_cast<uint32_t>(out.length()));
        out.appendUInt32LE(kLocalHeaderSignature);
        appendHeader(out, *header);
        out.append(item->name());
        out.append(item->data().subdata(0, header->DataDescriptor.CompressedSize));
    }

    const size_t directoryOffset = out.length();
    for (const auto& item : m_archiveItems) {
        const SZipFileHeader& header = *item->fileHeader();
        out.appendUInt32LE(kCentralHeaderSignature);
        out.appendUInt16LE(header.VersionToExtract); // version made by
        appendHeader(out, header);
        out.appendUInt16LE(0); // comment length
        out.appendUInt16LE(0); // disk number start
        out.appendUInt16LE(0); // internal attributes
        out.appendUInt32LE(0); // external attributes
        out.appendUInt32LE(item->headerOffset());
        out.append(item->name());
    }

    const size_t directorySize = out.length() - directoryOffset;
    const auto count = static_cast<uint16_t>(m_archiveItems.size());
    out.appendUInt32LE(kEndRecordSignature);
    out.appendUInt16LE(0); // this disk
    out.appendUInt16LE(0); // disk of the central directory
    out.appendUInt16LE(count);
    out.appendUInt16LE(count);
    out.appendUInt32LE(static_cast<uint32_t>(directorySize));
    out.appendUInt32LE(static_cast<uint32_t>(directoryOffset));
    out.appendUInt16LE(0); // comment length
    return out;
}

void HSZipArchive::setCompressionLevel(int level) {
    m_compressionLevel = std::clamp(level, -1, 9);
}
