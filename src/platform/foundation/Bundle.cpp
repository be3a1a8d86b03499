#include "platform/foundation/Bundle.h"

#include "platform/foundation/Data.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

std::string findResourcePath() {
    if (const char* env = std::getenv("PLEXMORA_RESOURCES"); env && isDirectory(env))
        return env;
#ifdef PLEXMORA_SOURCE_RESOURCES
    if (isDirectory(PLEXMORA_SOURCE_RESOURCES))
        return PLEXMORA_SOURCE_RESOURCES;
#endif
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        auto installed = exe.parent_path().parent_path() / "share" / "plexmora";
        if (isDirectory(installed.string()))
            return installed.string();
    }
#ifdef PLEXMORA_INSTALLED_RESOURCES
    if (isDirectory(PLEXMORA_INSTALLED_RESOURCES))
        return PLEXMORA_INSTALLED_RESOURCES;
#endif
    return {};
}

// Reads a quoted string starting at text[i] == '"'; leaves i past the closing quote.
std::optional<std::string> readQuoted(const std::string& text, size_t& i) {
    std::string out;
    for (++i; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            ++i;
            return out;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'U':
        case 'u': {
            unsigned code = 0;
            size_t digits = 0;
            while (digits < 4 && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                char h = text[++i];
                code = code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h))
                                                             ? h - '0'
                                                             : (std::tolower(h) - 'a' + 10));
                ++digits;
            }
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            break;
        }
        default:
            out += e;
            break;
        }
    }
    return std::nullopt;
}

void skipSpaceAndComments(const std::string& text, size_t& i) {
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                i = text.size();
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            i = i == std::string::npos ? text.size() : i + 2;
        } else {
            return;
        }
    }
}

} // namespace

Bundle::Bundle() : m_resourcePath(findResourcePath()) {}

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

void Bundle::setResourcePath(std::string path) {
    std::lock_guard lock(m_mutex);
    m_resourcePath = std::move(path);
    m_tables.clear();
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& subdirectory) const {
    if (m_resourcePath.empty())
        return {};
    std::filesystem::path path(m_resourcePath);
    if (!subdirectory.empty())
        path /= subdirectory;
    path /= type.empty() ? name : name + "." + type;
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? path.string() : std::string();
}

std::map<std::string, std::string> Bundle::parseStringsFile(const std::string& text) {
    std::map<std::string, std::string> entries;
    size_t i = 0;
    for (;;) {
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != '"')
            break;
        auto key = readQuoted(text, i);
        skipSpaceAndComments(text, i);
        if (!key || i >= text.size() || text[i] != '=')
            break;
        ++i;
        skipSpaceAndComments(text, i);
        if (i >= text.size() || text[i] != '"')
            break;
        auto value = readQuoted(text, i);
        if (!value)
            break;
        skipSpaceAndComments(text, i);
        if (i < text.size() && text[i] == ';')
            ++i;
        entries[*key] = *value;
    }
    return entries;
}

const std::map<std::string, std::string>& Bundle::table(const std::string& name) {
    auto found = m_tables.find(name);
    if (found != m_tables.end())
        return found->second;
    std::map<std::string, std::string> entries;
    std::string path = pathForResource(name, "strings", "strings");
    if (!path.empty())
        entries = parseStringsFile(Data::contentsOfFile(path).string());
    return m_tables.emplace(name, std::move(entries)).first->second;
}

std::string Bundle::localizedString(const std::string& key, const std::string& value, const std::string& tableName) {
    std::lock_guard lock(m_mutex);
    const auto& entries = table(tableName.empty() ? "Localizable" : tableName);
    auto found = entries.find(key);
    if (found != entries.end())
        return found->second;
    return value.empty() ? key : value;
}

std::string localizedString(const std::string& key, const std::string& table) {
    return Bundle::main().localizedString(key, {}, table);
}

} // namespace platform
