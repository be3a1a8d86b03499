#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyValue.h"

#include <memory>
#include <string>
#include <vector>

class HSZipArchive;

// A template pack: a zip file with "templates.plist" (the templates and their categories) and the template
// documents it names. Reading checks the whole archive before anything is written: every entry name is
// relative and stays inside the pack (no "/" or drive at the start, no "..", no "\"), no entry is a link,
// the entries are few and their sizes bounded, and the property list names a dictionary of templates. The
// application's packs lie in the resources' "Templates" folder; the user's own are installed into
// $XDG_DATA_HOME/plexmora/Template Packs. A pack's files are unpacked into the cache to be opened by path.
class QXTemplatePack {
public:
    static constexpr size_t MaximumEntries = 4096;
    static constexpr uint64_t MaximumEntrySize = 64ull << 20;
    static constexpr uint64_t MaximumTotalSize = 256ull << 20;
    static constexpr const char* Extension = "pack";

    // The checked pack; null with the reason when it is damaged or unsafe.
    static std::shared_ptr<QXTemplatePack> withFilePath(const std::string& path, platform::Error* error = nullptr);

    const std::string& path() const { return m_path; }
    // The file name without its extension.
    std::string name() const;
    const platform::PropertyValue::Dictionary& propertyList() const { return m_plist; }
    // The folder that holds the pack's files, unpacked when missing or older than the pack; empty with the
    // reason when they cannot be written.
    std::string resourceFolder(platform::Error* error = nullptr);

    // The packs that come with the application, in loading order ("DefaultAT.pack", then "Templates.pack").
    static std::vector<std::string> bundledPackPaths();
    static std::string installedPacksFolder();
    // The installed packs' files, sorted by name.
    static std::vector<std::string> installedPackPaths();
    // Checks the pack and copies it into the installed packs (replacing one of the same name); the installed
    // path, or empty with the reason.
    static std::string installPack(const std::string& path, platform::Error* error = nullptr);
    // Removes the installed pack of that name and its unpacked files.
    static bool removePack(const std::string& name, platform::Error* error = nullptr);

private:
    QXTemplatePack() = default;
    bool check(platform::Error* error);

    std::string m_path;
    std::shared_ptr<HSZipArchive> m_archive;
    platform::PropertyValue::Dictionary m_plist;
};
