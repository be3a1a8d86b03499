/*
 * Reads a package's property lists and turns the relative names found in them into file paths.
 * Resource lookups pass a textual check of the name first and then a comparison of resolved paths.
 * Nothing is cached, so each call goes back to the disk, and failures come back as an empty value,
 * not as an exception or error code.
 */
#include "media/QXMCPackage.h"

#include "platform/foundation/Locale.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using platform::PropertyValue;

QXMCPackage::QXMCPackage(std::string path) : m_path(std::move(path)) {}

std::optional<std::string> QXMCPackage::pathInsideFolder(const std::string& folder, const std::string& relativePath) {
    // An embedded zero byte is refused because file system calls that take C strings would stop at
    // it and see a different name.
    if (relativePath.empty() || relativePath.front() == '/' || relativePath.find('\0') != std::string::npos)
        return std::nullopt;
    // Compares whole components, so "a/../b" is refused while a file called "a..b" passes.
    for (const auto& part : fs::path(relativePath))
        if (part == "..")
            return std::nullopt;
    std::error_code error;
    fs::path base = fs::weakly_canonical(folder, error);
    if (error)
        return std::nullopt;
    fs::path candidate = fs::path(folder) / relativePath;
    if (!fs::exists(candidate, error))
        return std::nullopt;
    // Resolving follows symbolic links, which the textual checks above can't see through.
    fs::path resolved = fs::weakly_canonical(candidate, error);
    if (error)
        return std::nullopt;
    // The comparison goes component by component: for base /lib/a.qxmc, /lib/a.qxmc/img/1.png
    // matches to the end of the base, but /lib/a.qxmc2/1.png differs at its second component,
    // although it shares the text prefix.
    auto mismatch = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (mismatch.first != base.end())
        return std::nullopt;
    return candidate.string();
}

std::optional<std::string> QXMCPackage::pathForResource(const std::string& relativePath) const {
    return pathInsideFolder(m_path, relativePath);
}

namespace {

// A missing file, one that doesn't parse and one whose root isn't a dictionary all give an empty
// dictionary, so callers can't tell them apart.
PropertyValue::Dictionary readDictionary(const std::string& path) {
    PropertyValue value;
    std::error_code error;
    if (!fs::is_regular_file(path, error) || !PropertyValue::fromXMLPropertyListFile(path, value) ||
        !value.isDictionary())
        return {};
    return value.dictionaryValue();
}

std::vector<std::string> packagePreferredLocalizations() {
    std::vector<std::string> names;
    std::string identifier = platform::Locale::current().identifier();
    if (const char* lang = std::getenv("LANG"); identifier.empty() && lang)
        identifier = lang;
    if (!identifier.empty()) {
        names.push_back(identifier);
        // With an empty locale identifier and LANG set to "de_DE.UTF-8", the names are
        // "de_DE.UTF-8", "de", "en", "Base". A plain "de" has nothing to cut off and is listed
        // once.
        std::string language = identifier.substr(0, identifier.find_first_of("_-.@"));
        if (language != identifier)
            names.push_back(language);
    }
    names.push_back("en");
    names.push_back("Base");
    return names;
}

} // namespace

PropertyValue::Dictionary QXMCPackage::content() const {
    return readDictionary(m_path + "/content.plist");
}

PropertyValue::Dictionary QXMCPackage::localizedAttributes() const {
    for (const auto& name : packagePreferredLocalizations()) {
        std::string path = m_path + "/" + name + ".lproj/attributes.plist";
        std::error_code error;
        // The first file that exists settles the result, even if it reads as empty; localizations
        // aren't merged.
        if (fs::is_regular_file(path, error))
            return readDictionary(path);
    }
    return readDictionary(m_path + "/attributes.plist");
}
