#pragma once

#include "platform/foundation/Data.h"
#include "platform/xml/XMLElement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class HSZipArchive;
class HSZipArchiveItem;

// Reads entries of a document package for the search and preview tools. Only files are found (folder
// entries never), and an entry is refused before it is inflated when its stored method is neither stored
// nor deflated, or when it declares more than the size limit: a hostile package costs no memory or time.
class QXPackageReader {
public:
    static constexpr uint32_t kMaximumEntrySize = 64u << 20;

    // None, with a logged line, when the file cannot be read or holds no entries.
    static std::optional<QXPackageReader> withFilePath(const std::string& path);

    // The first file entry, in archive order, whose last path component equals the name
    // case-insensitively; none when there is none or it is refused or damaged.
    std::optional<platform::Data> dataByName(const std::string& name) const;
    // The first file entry whose name, without "/" at either end, equals the path case-insensitively.
    std::optional<platform::Data> dataByPath(const std::string& path) const;
    // The root of the entry found by name, parsed leniently (null when even that fails); none without the entry
    // and for a part that declares or uses entities.
    std::optional<platform::XMLElement> rootElementByName(const std::string& name) const;
    bool hasEntryNamed(const std::string& name) const { return itemByName(name) != nullptr; }

private:
    explicit QXPackageReader(std::shared_ptr<HSZipArchive> archive) : m_archive(std::move(archive)) {}
    const HSZipArchiveItem* itemByName(const std::string& name) const;
    std::optional<platform::Data> contents(const HSZipArchiveItem& item) const;

    std::shared_ptr<HSZipArchive> m_archive;
};
