#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

// The application's resources: the folder that holds what the bundle held (property lists, XSLT,
// schemas, string tables, templates, icons). Found, in order, through $PLEXMORA_RESOURCES, the source
// tree the program was built from, and the installed share folder.
class Bundle {
public:
    static Bundle& main();

    const std::string& resourcePath() const { return m_resourcePath; }
    // Points the bundle at another resource folder (tests); clears the loaded string tables.
    void setResourcePath(std::string path);

    // The path of "<name>.<type>" in the resources, or in `subdirectory` of them; empty when absent.
    std::string pathForResource(const std::string& name, const std::string& type,
                                const std::string& subdirectory = {}) const;

    // The value of `key` in string table `table` (default "Localizable"), read from
    // resources/strings/<table>.strings; `value` when given and the key is missing, otherwise the key.
    std::string localizedString(const std::string& key, const std::string& value = {}, const std::string& table = {});

    // Parses `"key" = "value";` lines with C escapes and comments.
    static std::map<std::string, std::string> parseStringsFile(const std::string& text);

private:
    Bundle();
    const std::map<std::string, std::string>& table(const std::string& name);

    std::string m_resourcePath;
    std::map<std::string, std::map<std::string, std::string>> m_tables;
    std::mutex m_mutex;
};

// Shorthand for Bundle::main().localizedString(key, {}, table).
std::string localizedString(const std::string& key, const std::string& table = {});

} // namespace platform
