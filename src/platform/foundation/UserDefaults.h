#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/PropertyValue.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace platform {

// Posted on the main run loop (once per pass, the defaults as object) after values were set or removed.
inline constexpr const char* UserDefaultsDidChangeNotification = "UserDefaultsDidChangeNotification";

// The user's preferences: values set by the application, stored as an XML property list, over registered
// default values that are never stored. Safe to use from any thread.
class UserDefaults {
public:
    // Stored in "preferences.plist" of FileManager::preferencesDirectory(), chosen on first use.
    static UserDefaults& standardUserDefaults();
    // Preferences stored at `path`, read now when the file exists (an unreadable file is logged and ignored).
    explicit UserDefaults(std::string path);

    const std::string& path() const { return m_path; }

    // Adds to the registered defaults; later registrations of a key win.
    void registerDefaults(const PropertyValue::Dictionary& defaults);
    // Registers the dictionary of the property list "<name>.plist" in the application's resources.
    bool registerDefaultsFromResource(const std::string& name = "UserDefaults", Error* error = nullptr);

    // The value set for `key`, else its registered default, else null.
    PropertyValue objectForKey(const std::string& key) const;
    // Strings as they are, numbers as text; otherwise empty.
    std::string stringForKey(const std::string& key) const;
    // Numbers, and strings that hold a number; otherwise 0.
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // Numbers other than 0, and the strings "YES", "true" (any case) or a non-zero number.
    bool boolForKey(const std::string& key) const;
    // The value when it is of that kind; otherwise empty.
    Data dataForKey(const std::string& key) const;
    PropertyValue::Array arrayForKey(const std::string& key) const;
    PropertyValue::Dictionary dictionaryForKey(const std::string& key) const;

    // Setting a null value removes the key.
    void setObjectForKey(PropertyValue value, const std::string& key);
    void setIntegerForKey(int64_t value, const std::string& key) { setObjectForKey(value, key); }
    void setDoubleForKey(double value, const std::string& key) { setObjectForKey(value, key); }
    void setBoolForKey(bool value, const std::string& key) { setObjectForKey(value, key); }
    void removeObjectForKey(const std::string& key);

    // The registered defaults overlaid with the values set.
    PropertyValue::Dictionary dictionaryRepresentation() const;

    // Writes the values set to the file (atomically, creating its folder) when they changed since the last
    // write.
    bool synchronize(Error* error = nullptr);

private:
    void noteChange();

    std::string m_path;
    mutable std::mutex m_mutex;
    PropertyValue::Dictionary m_registered;
    PropertyValue::Dictionary m_values;
    bool m_changed = false;
};

} // namespace platform
