/*
 * Finds entries in a zip archive by file name or by path and hands out their bytes or their parsed
 * XML root. Both lookups end in contents, which checks the entry's header before the archive is
 * asked to inflate anything. The archive is shared by copies of the reader and owns the items that
 * the lookups point to.
 */
#include "plugins/QXPackageReader.h"

#include "platform/foundation/Log.h"
#include "platform/xml/XMLDocument.h"
#include "utilities/HSZipArchive.h"

#include <strings.h>

using platform::Data;

namespace {

// For example "/a/b/" becomes "a/b", and a name of slashes alone becomes empty.
std::string withoutOuterSlashes(const std::string& name) {
    size_t first = name.find_first_not_of('/');
    return first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of('/') - first + 1);
}

// Equal sizes are required first, since the bounded comparison alone would accept a mere prefix.
// The bound also matters because a view need not end in a null character.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view lastPathComponent(std::string_view name) {
    size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool isFolder(const HSZipArchiveItem& item) {
    return item.name().empty() || item.name().back() == '/';
}

} // namespace

std::optional<QXPackageReader> QXPackageReader::withFilePath(const std::string& path) {
    auto archive = HSZipArchive::withFilePath(path);
    if (!archive)
        return std::nullopt;
    if (archive->archiveItems().empty()) {
        platform::logf("ZipFile '%s'. No entries.", path.c_str());
        return std::nullopt;
    }
    return QXPackageReader(std::move(archive));
}

// The pointer is borrowed from the archive and is valid only while the archive lives.
const HSZipArchiveItem* QXPackageReader::itemByName(const std::string& name) const {
    for (const auto& item : m_archive->archiveItems())
        if (!isFolder(*item) && equalsIgnoringCase(lastPathComponent(item->name()), name))
            return item.get();
    return nullptr;
}

// Only the first match is tried: when contents refuses it, a later entry of the same name is not
// looked at.
std::optional<Data> QXPackageReader::dataByName(const std::string& name) const {
    const HSZipArchiveItem* item = itemByName(name);
    return item ? contents(*item) : std::nullopt;
}

std::optional<platform::XMLElement> QXPackageReader::rootElementByName(const std::string& name) const {
    auto data = dataByName(name);
    if (!data)
        return std::nullopt;
    auto document = platform::XMLDocument::withData(*data, platform::XMLDocumentTidyXML);
    // A part that declares or uses entities is not read, as the application does not read it.
    if (document && document.usesEntities()) {
        platform::logf("The part '%s' uses XML entities, which are not read.", name.c_str());
        return std::nullopt;
    }
    // A null element means the entry was there but did not parse, which callers can tell apart
    // from no value at all.
    return document ? document.rootElement() : platform::XMLElement();
}

std::optional<Data> QXPackageReader::dataByPath(const std::string& path) const {
    const HSZipArchiveItem* item = m_archive->itemByFilePath(withoutOuterSlashes(path));
    return item && !isFolder(*item) ? contents(*item) : std::nullopt;
}

std::optional<Data> QXPackageReader::contents(const HSZipArchiveItem& item) const {
    const SZipFileHeader& header = *item.fileHeader();
    if (header.CompressionMethod != 0 && header.CompressionMethod != 8) {
        platform::logf("ZipFile: Entry '%s' uses compression method %u; skipped.", item.name().c_str(),
                       header.CompressionMethod);
        return std::nullopt;
    }
    // A stored entry is held as it is, so its compressed size is the number of bytes it will take;
    // a deflated one grows to its uncompressed size. An entry of exactly the limit, 67108864
    // bytes, still passes.
    uint32_t size =
        header.CompressionMethod == 0 ? header.DataDescriptor.CompressedSize : header.DataDescriptor.UncompressedSize;
    if (size > kMaximumEntrySize) {
        platform::logf("ZipFile: Entry '%s' declares %u bytes; refused.", item.name().c_str(), size);
        return std::nullopt;
    }
    // The archive inflates by path; an earlier entry answering the same path must not slip in unchecked.
    const std::string path = withoutOuterSlashes(item.name());
    // Compares addresses, not names: the item whose header was checked must be the very one that
    // the path leads to.
    if (m_archive->itemByFilePath(path) != &item) {
        platform::logf("ZipFile: Entry '%s' is shadowed by an earlier entry of that name; skipped.",
                       item.name().c_str());
        return std::nullopt;
    }
    return m_archive->dataByPath(path);
}
