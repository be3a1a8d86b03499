#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Format.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <strings.h>

namespace platform {

namespace {

// A string that holds a whole number (with optional surrounding white space) or a real.
bool parseNumber(const std::string& text, double& out) {
    const char* start = text.c_str();
    char* end = nullptr;
    out = std::strtod(start, &end);
    if (end == start)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n')
        ++end;
    return *end == '\0';
}

} // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
    // The folder is made by the first write, not by reading.
    static UserDefaults* defaults =
        new UserDefaults((std::filesystem::path(FileManager::preferencesPath()) / "preferences.plist").string());
    return *defaults;
}

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)) {
    if (!FileManager::defaultManager().fileExists(m_path))
        return;
    PropertyValue stored;
    Error error;
    if (!PropertyValue::fromXMLPropertyListFile(m_path, stored, &error)) {
        log("Ignoring unreadable preferences: " + error.localizedDescription());
        return;
    }
    if (!stored.isDictionary()) {
        log("Ignoring preferences that are not a dictionary: " + m_path);
        return;
    }
    m_values = stored.dictionaryValue();
}

void UserDefaults::registerDefaults(const PropertyValue::Dictionary& defaults) {
    std::lock_guard lock(m_mutex);
    for (const auto& [key, value] : defaults)
        m_registered.insert_or_assign(key, value);
}

bool UserDefaults::registerDefaultsFromResource(const std::string& name, Error* error) {
    std::string resource = Bundle::main().pathForResource(name, "plist");
    if (resource.empty()) {
        setError(error, Error("NSCocoaErrorDomain", 260, "The resource \"" + name + ".plist\" is missing."));
        return false;
    }
    PropertyValue defaults;
    if (!PropertyValue::fromXMLPropertyListFile(resource, defaults, error))
        return false;
    if (!defaults.isDictionary()) {
        setError(error, Error("NSCocoaErrorDomain", 3840, "The property list \"" + resource + "\" could not be read.",
                              "it is not a dictionary"));
        return false;
    }
    registerDefaults(defaults.dictionaryValue());
    return true;
}

PropertyValue UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    if (auto it = m_values.find(key); it != m_values.end())
        return it->second;
    if (auto it = m_registered.find(key); it != m_registered.end())
        return it->second;
    return {};
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    PropertyValue value = objectForKey(key);
    switch (value.type()) {
    case PropertyValue::Type::String:
        return value.stringValue();
    case PropertyValue::Type::Bool:
    case PropertyValue::Type::Integer:
        return std::to_string(value.integerValue());
    case PropertyValue::Type::Real:
        return shortestNumberText(value.realValue());
    default:
        return {};
    }
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    PropertyValue value = objectForKey(key);
    if (!value.isString())
        return value.integerValue();
    // Whole numbers are read exactly; other numbers through a real.
    const std::string& text = value.stringValue();
    char* end = nullptr;
    errno = 0;
    long long whole = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() && *end == '\0' && errno == 0)
        return whole;
    double number;
    return parseNumber(text, number) ? PropertyValue(number).integerValue() : 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    PropertyValue value = objectForKey(key);
    double number;
    if (value.isString())
        return parseNumber(value.stringValue(), number) ? number : 0;
    return value.realValue();
}

bool UserDefaults::boolForKey(const std::string& key) const {
    PropertyValue value = objectForKey(key);
    if (!value.isString())
        return value.boolValue();
    const std::string& text = value.stringValue();
    double number;
    if (strcasecmp(text.c_str(), "yes") == 0 || strcasecmp(text.c_str(), "true") == 0)
        return true;
    return parseNumber(text, number) && number != 0;
}

Data UserDefaults::dataForKey(const std::string& key) const {
    return objectForKey(key).dataValue();
}

PropertyValue::Array UserDefaults::arrayForKey(const std::string& key) const {
    return objectForKey(key).arrayValue();
}

PropertyValue::Dictionary UserDefaults::dictionaryForKey(const std::string& key) const {
    return objectForKey(key).dictionaryValue();
}

void UserDefaults::setObjectForKey(PropertyValue value, const std::string& key) {
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        auto it = m_values.find(key);
        if (it != m_values.end() && it->second == value)
            return;
        m_values.insert_or_assign(key, std::move(value));
        m_changed = true;
    }
    noteChange();
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_values.erase(key))
            return;
        m_changed = true;
    }
    noteChange();
}

void UserDefaults::noteChange() {
    // One notification per pass of the main run loop, whichever thread changed the values; only the address
    // of the defaults travels, so defaults that are gone by then are never touched.
    const void* object = this;
    auto& loop = RunLoop::main();
    loop.cancelPreviousPerformRequests(object);
    loop.performAfterDelay(
        object, [object] { NotificationCenter::defaultCenter().post(UserDefaultsDidChangeNotification, object); }, 0);
}

PropertyValue::Dictionary UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_mutex);
    PropertyValue::Dictionary merged = m_registered;
    for (const auto& [key, value] : m_values)
        merged.insert_or_assign(key, value);
    return merged;
}

bool UserDefaults::synchronize(Error* error) {
    PropertyValue values;
    {
        std::lock_guard lock(m_mutex);
        if (!m_changed)
            return true;
        values = m_values;
        m_changed = false;
    }
    std::string folder = std::filesystem::path(m_path).parent_path().string();
    bool written = (folder.empty() || FileManager::defaultManager().createDirectory(folder, true, error)) &&
                   values.writeXMLPropertyListFile(m_path, error);
    if (!written) {
        std::lock_guard lock(m_mutex);
        m_changed = true;
    }
    return written;
}

} // namespace platform
