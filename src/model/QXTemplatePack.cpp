#include "model/QXTemplatePack.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

uint32_t read16(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}
uint32_t read32(const uint8_t* at) {
    return read16(at) | read16(at + 2) << 16;
}

// Whether the central directory marks an entry as a symbolic link (a Unix mode in its external attributes).
// A directory that cannot be found answers false: the archive reader reports that damage itself.
bool centralDirectoryHasLink(const platform::Data& data) {
    const uint8_t* bytes = data.bytes();
    const size_t length = data.length();
    if (length < 22)
        return false;
    size_t end = length - 22;
    const size_t lowest = length > 22 + 65535 ? length - 22 - 65535 : 0;
    while (read32(bytes + end) != 0x06054b50) {
        if (end == lowest)
            return false;
        --end;
    }
    size_t offset = read32(bytes + end + 16);
    const size_t count = read16(bytes + end + 10);
    for (size_t index = 0; index < count; ++index) {
        if (offset + 46 > length || read32(bytes + offset) != 0x02014b50)
            return false;
        const uint32_t host = read16(bytes + offset + 4) >> 8;
        const uint32_t mode = read32(bytes + offset + 38) >> 16;
        if (host == 3 && (mode & S_IFMT) == S_IFLNK)
            return true;
        offset += 46 + read16(bytes + offset + 28) + read16(bytes + offset + 30) + read16(bytes + offset + 32);
    }
    return false;
}

// Why an entry name may not be written below a folder; empty when it may.
std::string unsafeName(const std::string& name) {
    if (name.empty())
        return "an entry has no name";
    if (name.front() == '/' || (name.size() > 1 && name[1] == ':'))
        return "the entry \u201c" + name + "\u201d has an absolute path";
    if (name.find('\\') != std::string::npos)
        return "the entry \u201c" + name + "\u201d names a Windows path";
    std::string trimmed = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    size_t start = 0;
    while (start <= trimmed.size()) {
        size_t slash = trimmed.find('/', start);
        std::string component = trimmed.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (component == "..")
            return "the entry \u201c" + name + "\u201d climbs out of the pack";
        if (component.empty() || component == ".")
            return "the entry \u201c" + name + "\u201d has an empty folder name";
        for (unsigned char c : component)
            if (c < 0x20)
                return "the entry \u201c" + name + "\u201d holds a control character";
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return {};
}

std::string packLowered(std::string text) {
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

platform::Error packError(const std::string& path, std::string reason) {
    reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
    auto error = errorWithFailureReason(reason + ".");
    error.description = "The template pack \u201c" + fs::path(path).filename().string() + "\u201d cannot be used.";
    return error;
}

// Size and time of a file, as the stamp of its unpacked copy.
std::string stampOf(const std::string& path) {
    auto attributes = platform::FileManager::defaultManager().attributesOfItem(path);
    if (!attributes)
        return {};
    return std::to_string(attributes->size) + " " +
           std::to_string(attributes->modificationDate.timeIntervalSince1970());
}

} // namespace

std::shared_ptr<QXTemplatePack> QXTemplatePack::withFilePath(const std::string& path, platform::Error* error) {
    std::shared_ptr<QXTemplatePack> pack(new QXTemplatePack());
    pack->m_path = path;
    if (!pack->check(error))
        return nullptr;
    return pack;
}

bool QXTemplatePack::check(platform::Error* error) {
    auto fail = [&](const std::string& reason) {
        platform::setError(error, packError(m_path, reason));
        platform::logf("Template pack '%s' skipped: %s.", m_path.c_str(), reason.c_str());
        return false;
    };
    std::error_code code;
    if (!fs::is_regular_file(m_path, code))
        return fail("it is not a file");
    platform::Error readError;
    platform::Data data;
    if (!platform::Data::readFile(m_path, data, false, &readError))
        return fail(readError.failureReason.empty() ? "it cannot be read" : readError.failureReason);
    m_archive = data.length() ? HSZipArchive::withData(data) : nullptr;
    if (!m_archive || m_archive->archiveItems().empty())
        return fail("it is not a zip archive");
    if (!m_archive->damage().empty())
        return fail("the archive is damaged: " + m_archive->damage().front());
    if (m_archive->archiveItems().size() > MaximumEntries)
        return fail("it holds more than " + std::to_string(MaximumEntries) + " entries");
    if (centralDirectoryHasLink(data))
        return fail("it holds a symbolic link");
    uint64_t total = 0;
    std::set<std::string> names;
    for (const auto& item : m_archive->archiveItems()) {
        if (auto reason = unsafeName(item->name()); !reason.empty())
            return fail(reason);
        std::string key = packLowered(item->name());
        if (key.back() == '/')
            key.pop_back();
        if (!names.insert(key).second && item->name().back() != '/')
            return fail("the entry \u201c" + item->name() + "\u201d appears twice");
        const uint64_t size = item->fileHeader()->DataDescriptor.UncompressedSize;
        if (size > MaximumEntrySize)
            return fail("the entry \u201c" + item->name() + "\u201d is too large");
        total += size;
        if (total > MaximumTotalSize)
            return fail("its contents are too large");
    }
    auto plistData = m_archive->dataByPath("templates.plist");
    if (!plistData)
        return fail("it has no \u201ctemplates.plist\u201d");
    platform::PropertyValue plist;
    if (!platform::PropertyValue::fromXMLPropertyList(*plistData, plist) || !plist.isDictionary() ||
        !plist["Templates"].isDictionary())
        return fail("its \u201ctemplates.plist\u201d does not list templates");
    m_plist = plist.dictionaryValue();
    return true;
}

std::string QXTemplatePack::name() const {
    return fs::path(m_path).stem().string();
}

std::string QXTemplatePack::resourceFolder(platform::Error* error) {
    auto& files = platform::FileManager::defaultManager();
    const std::string stamp = stampOf(m_path);
    const std::string folder = (fs::path(platform::FileManager::cachesDirectory()) / "Template Packs" /
                                (name() + "-" + std::to_string(std::hash<std::string>{}(m_path))))
                                   .string();
    {
        std::ifstream in(fs::path(folder) / ".stamp");
        std::string kept;
        if (in && std::getline(in, kept) && kept == stamp)
            return folder;
    }
    // Unpacked beside the old copy, which goes only once the new one is complete.
    const std::string fresh = folder + ".new";
    files.removeItem(fresh);
    if (!files.createDirectory(fresh, true, error))
        return {};
    for (const auto& item : m_archive->archiveItems()) {
        const fs::path target = fs::path(fresh) / item->name();
        if (item->name().back() == '/') {
            if (!files.createDirectory(target.string(), true, error))
                return {};
            continue;
        }
        auto contents = m_archive->dataByPath(item->name());
        if (!contents) {
            platform::setError(error, packError(m_path, "the entry \u201c" + item->name() + "\u201d is damaged"));
            files.removeItem(fresh);
            return {};
        }
        if (!files.createDirectory(target.parent_path().string(), true, error) ||
            !contents->writeToFile(target.string(), false, error)) {
            files.removeItem(fresh);
            return {};
        }
    }
    if (!platform::Data::fromString(stamp + "\n").writeToFile((fs::path(fresh) / ".stamp").string(), false, error)) {
        files.removeItem(fresh);
        return {};
    }
    files.removeItem(folder);
    if (!files.moveItem(fresh, folder, error))
        return {};
    return folder;
}

std::vector<std::string> QXTemplatePack::bundledPackPaths() {
    std::vector<std::string> paths;
    for (const char* name : {"DefaultAT", "Templates"})
        if (auto path = platform::Bundle::main().pathForResource(name, Extension, "Templates"); !path.empty())
            paths.push_back(path);
    return paths;
}

std::string QXTemplatePack::installedPacksFolder() {
    return (fs::path(platform::FileManager::applicationSupportDirectory()) / "Template Packs").string();
}

std::vector<std::string> QXTemplatePack::installedPackPaths() {
    std::vector<std::string> paths;
    const std::string folder = installedPacksFolder();
    auto names = platform::FileManager::defaultManager().contentsOfDirectory(folder);
    if (!names)
        return paths;
    for (const auto& name : *names) {
        const fs::path path = fs::path(folder) / name;
        std::error_code code;
        if (packLowered(path.extension().string()) == std::string(".") + Extension && fs::is_regular_file(path, code))
            paths.push_back(path.string());
    }
    return paths;
}

std::string QXTemplatePack::installPack(const std::string& path, platform::Error* error) {
    auto pack = withFilePath(path, error);
    if (!pack)
        return {};
    auto& files = platform::FileManager::defaultManager();
    const std::string folder = installedPacksFolder();
    if (!files.createDirectory(folder, true, error))
        return {};
    const std::string target = (fs::path(folder) / (pack->name() + "." + Extension)).string();
    // Written whole beside the installed copy first: a failed install leaves the old pack as it was.
    platform::Data data;
    if (!platform::Data::readFile(path, data, false, error) || !data.writeToFile(target, true, error))
        return {};
    return target;
}

bool QXTemplatePack::removePack(const std::string& name, platform::Error* error) {
    const std::string target = (fs::path(installedPacksFolder()) / (name + "." + Extension)).string();
    std::error_code code;
    if (name.empty() || name.find('/') != std::string::npos || !fs::is_regular_file(target, code)) {
        platform::setError(error, errorWithFailureReason("No template pack \u201c" + name + "\u201d is installed."));
        return false;
    }
    if (!platform::FileManager::defaultManager().removeItem(target, error))
        return false;
    const fs::path cache = fs::path(platform::FileManager::cachesDirectory()) / "Template Packs" /
                           (name + "-" + std::to_string(std::hash<std::string>{}(target)));
    platform::FileManager::defaultManager().removeItem(cache.string());
    return true;
}
