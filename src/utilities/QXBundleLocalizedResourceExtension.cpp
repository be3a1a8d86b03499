#include "utilities/QXBundleLocalizedResourceExtension.h"

#include "platform/foundation/FileManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

void addLanguage(std::vector<std::string>& languages, const std::string& locale) {
    std::string language = locale.substr(0, locale.find_first_of("_.@"));
    if (language.empty() || language == "C" || language == "POSIX")
        return;
    if (std::find(languages.begin(), languages.end(), language) == languages.end())
        languages.push_back(language);
}

} // namespace

std::vector<std::string> preferredLocalizations() {
    std::vector<std::string> languages;
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string text(list);
        for (size_t start = 0; start <= text.size();) {
            size_t end = std::min(text.find(':', start), text.size());
            addLanguage(languages, text.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            addLanguage(languages, value);
            break;
        }
    }
    addLanguage(languages, "en");
    return languages;
}

std::string localizedPathForResourceOfTypeInDirectory(const platform::Bundle& bundle, const std::string& name,
                                                      const std::string& type, const std::string& directory) {
    if (bundle.resourcePath().empty() || name.empty())
        return {};
    std::string file = type.empty() ? name : name + "." + type;
    for (const std::string& localization : preferredLocalizations()) {
        std::filesystem::path path = std::filesystem::path(bundle.resourcePath()) / "localized" / localization;
        if (!directory.empty())
            path /= directory;
        path /= file;
        if (platform::FileManager::defaultManager().fileExists(path.string()))
            return path.string();
    }
    return {};
}
