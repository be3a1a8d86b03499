#pragma once

#include "platform/foundation/Data.h"
#include "utilities/HSZipArchiveItem.h"

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One zip archive in memory. Reading scans the buffer for local headers (the central directory only tells
// what a damaged archive lost); entries are views into the buffer and are inflated only on demand. Writing
// produces local headers, a central directory and an end record, with zip64 fields where sizes, offsets or
// the entry count need them, and without encryption, data descriptors or comments. Entry names are not
// unique: every lookup answers the first entry in archive order, folding case as Unicode does.
class HSZipArchive {
public:
    // An empty archive without a buffer.
    HSZipArchive() = default;
    // Entries are shared objects that serialising changes in place; an archive is not copied.
    HSZipArchive(const HSZipArchive&) = delete;
    HSZipArchive& operator=(const HSZipArchive&) = delete;
    // Null, with a logged line, when the file cannot be read or is empty.
    static std::shared_ptr<HSZipArchive> withFilePath(const std::string& path);
    // Null, with a logged line, for an empty buffer. The buffer is kept, not copied.
    static std::shared_ptr<HSZipArchive> withData(const platform::Data& data);

    // Contents of the first entry whose name, without leading and trailing "/", equals the path
    // case-insensitively. No value when nothing is found or the entry is damaged (the damage is logged).
    std::optional<platform::Data> dataByPath(const std::string& path) const;
    // The contents dataByPath answers, in parts of about `partSize` bytes each ending at an ASCII byte (so that no
    // UTF-8 sequence is split), for a reader that drops each part once read instead of holding the whole text.
    std::optional<std::vector<platform::Data>> textPartsByPath(const std::string& path, size_t partSize) const;
    // Contents of the first entry whose last path component equals the name case-insensitively.
    std::optional<platform::Data> dataByName(const std::string& name) const;
    bool hasItemByFilePath(const std::string& path) const;
    // Name of the first entry matching a POSIX extended regular expression anywhere in it.
    std::optional<std::string> firstFileMatch(const std::string& pattern) const;
    // Names of all entries whose path extension (without its dot) equals the extension case-insensitively.
    std::vector<std::string> filePathsByFileExtension(const std::string& extension) const;

    // Compresses the contents into the entry found by path, or adds an entry (with folder entries for
    // its missing parent folders).
    void setDataForFilePath(const platform::Data& data, const std::string& path);
    // The same, but a large entry is compressed on another thread while the caller goes on. Until then the entry
    // reads as before; whatever reads or changes that entry, lists the entries, serialises or copies the archive
    // waits for it first. Smaller contents are compressed at once.
    void setDataForFilePathConcurrently(const platform::Data& data, const std::string& path);
    // The same with the last-component lookup; the name becomes the new entry's path.
    void setDataForFileName(const platform::Data& data, const std::string& name);
    // Takes out the entry found by path (the lookup of dataByPath); the others keep their order. False when
    // nothing is found. Only that entry goes: the folder entries of a file stay, and so do a folder's files.
    bool removeItemByFilePath(const std::string& path);

    // What reading found lost: entries cut short or missing, a directory missing or damaged (one sentence each).
    const std::vector<std::string>& damage() const { return m_damage; }
    // Inflates every file entry and names those that give no data, with the reason (one sentence each).
    std::vector<std::string> damagedItems() const;

    // The whole archive serialised, but for the entries whose paths (the lookup of dataByPath, every entry of
    // the path) are left out: those stay in the archive, unwritten. Changes the written entries' headerOffset
    // and ExtraFieldLength.
    platform::MutableData getZipData(const std::vector<std::string>& leftOut = {});

    int compressionLevel() const { return m_compressionLevel; }
    // Clamped to -1..9. Stored only: compression chooses its level by the entry's size (zlib's default level
    // below a megabyte, one lower from there).
    void setCompressionLevel(int level);

    // Writes every entry below the folder; failures are ignored. An entry whose name is absolute or
    // climbs out with ".." is skipped and logged.
    void copyFilesToFolder(const std::string& folder) const;

    // The entry the path lookup of dataByPath finds, without decompressing it; null when there is none.
    const HSZipArchiveItem* itemByFilePath(const std::string& path) const;
    // A value no other archive has, changed whenever an entry is taken out or emptied: an entry found with
    // contents is still there with contents while the value is the same.
    uint64_t keptEntriesStamp() const { return m_keptEntriesStamp; }

    const std::string& path() const { return m_path; }
    const std::vector<std::shared_ptr<HSZipArchiveItem>>& archiveItems() const {
        settle();
        return m_archiveItems;
    }
    // Waits for the compression setDataForFilePathConcurrently started and stores it in its entry, letting the
    // uncompressed data go.
    void settle() const;

private:
    using FolderCache = std::map<const HSZipArchiveItem*, std::optional<platform::Data>>;

    void loadItems();
    void checkCentralDirectory();
    void logDamaged(const HSZipArchiveItem& item, const std::string& reason) const;
    bool crcMatches(const HSZipArchiveItem& item, const platform::Data& data) const;
    std::optional<platform::Data> inflateData(const HSZipArchiveItem& item) const;
    // The entry inflated whole to its declared size and checked against its CRC-32; null when it does not, without
    // a word (inflateData tells why).
    std::unique_ptr<uint8_t[]> inflatedWhole(const HSZipArchiveItem& item) const;
    // Whether the declared sizes may be inflated (logged when not).
    bool inflatableSizes(const HSZipArchiveItem& item) const;
    std::optional<platform::Data> decompress(const HSZipArchiveItem& item) const;
    std::optional<platform::Data> decompress(const HSZipArchiveItem& item, FolderCache& folders) const;
    std::optional<platform::Data> decompressFolder(const HSZipArchiveItem& folder, FolderCache& folders) const;
    HSZipArchiveItem* findZipArchiveItemByFilePath(const std::string& path) const;
    HSZipArchiveItem* findZipArchiveItemByFileName(const std::string& name) const;
    // Compressed contents with their checksum and size, for an entry's header.
    struct Deflated {
        platform::Data output;
        uint32_t crc = 0;
        uint64_t size = 0;
    };
    static Deflated deflated(const platform::Data& data);
    // The same without the checksum.
    static Deflated compressed(const platform::Data& data);
    static void setDeflated(Deflated deflated, HSZipArchiveItem& item);
    static void deflateDataForItem(const platform::Data& data, HSZipArchiveItem& item);
    // settle() when the entry is the one being compressed.
    void settle(const HSZipArchiveItem& item) const;
    // A new entry with the folder entries its path lacks, compressing `data` when given.
    HSZipArchiveItem& addItemForFilePath(const std::string& path, const platform::Data* data);
    // The data into `item`, or into a new entry at `path` when there is none.
    void setDataForItem(HSZipArchiveItem* item, const platform::Data& data, const std::string& path);

    std::string m_path;
    platform::Data m_zipdata;
    std::vector<std::shared_ptr<HSZipArchiveItem>> m_archiveItems;
    // The first entry for each lower-cased name without its outer "/"s; rebuilt on demand after a removal or load.
    void indexItem(HSZipArchiveItem& item) const;
    mutable std::unordered_map<std::string, HSZipArchiveItem*> m_pathIndex;
    mutable bool m_pathIndexValid = false;
    int m_compressionLevel = 0;
    std::vector<std::string> m_damage;
    // The reason the last entry gave no data.
    mutable std::string m_lastProblem;
    // Entries that inflated whole with their checksum, which damagedItems need not inflate again.
    mutable std::unordered_set<const HSZipArchiveItem*> m_verified;
    // The entry being compressed on another thread, and its compression.
    mutable HSZipArchiveItem* m_pendingItem = nullptr;
    mutable std::future<Deflated> m_pending;
    // Its data, whose checksum the thread that waits makes.
    mutable platform::Data m_pendingData;
    // A new stamp for keptEntriesStamp, when an entry went or was emptied.
    void entryLost();
    uint64_t m_keptEntriesStamp = nextStamp();
    static uint64_t nextStamp();
};
