/*
 * Wraps a settings record in the source class that its type names and gives typed access to the
 * record's values. New sources, stored records and copies all go through withDictionary(), the one
 * place that maps a type to a class. The setters for strings and the enabled state write into the
 * record and post a change notification with the source as its object, which lets an observer
 * follow a single source; the uid is written silently.
 */
#include "window/QXSuggestionSource.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UUID.h"
#include "window/QXInternetSuggestionSource.h"
#include "window/QXSystemSuggestionSource.h"
#include "window/QXXMLSuggesionSource.h"
#include "window/QXZipXMLSuggesionSource.h"

#include <algorithm>
#include <cctype>

namespace {

// 32 upper-case hexadecimal digits of a fresh UUID.
std::string newUid() {
    // The cast to unsigned char below is needed because toupper is undefined for negative char
    // values.
    std::string uid;
    for (char c : platform::UUID().string())
        if (c != '-')
            uid += char(std::toupper(static_cast<unsigned char>(c)));
    return uid;
}

} // namespace

std::shared_ptr<QXSuggestionSource> QXSuggestionSource::withType(const std::string& type) {
    platform::PropertyValue::Dictionary record;
    record[QXSuggestionSourceType] = type;
    // A new source starts disabled, so it adds nothing to the completions until it is enabled.
    record[QXSuggestionSourceEnabled] = false;
    record[QXSuggestionSourceUID] = newUid();
    record[QXSuggestionSourceName] = nameForType(type);
    return withDictionary(record);
}

std::shared_ptr<QXSuggestionSource>
QXSuggestionSource::withDictionary(const platform::PropertyValue::Dictionary& record) {
    // A record without a type, or with one that is not a string, yields null just like an unknown
    // type. The uid is taken over with the rest of the record, so a copy() answers the same uid as
    // its original.
    auto found = record.find(QXSuggestionSourceType);
    if (found == record.end() || !found->second.isString())
        return nullptr;
    const std::string& type = found->second.stringValue();
    if (type == ZipXMLType)
        return std::make_shared<QXZipXMLSuggesionSource>(record);
    if (type == XMLType)
        return std::make_shared<QXXMLSuggesionSource>(record);
    if (type == InternetType)
        return std::make_shared<QXInternetSuggestionSource>(record);
    if (type == SystemType)
        return std::make_shared<QXSystemSuggestionSource>(record);
    return nullptr;
}

std::string QXSuggestionSource::nameForType(const std::string& type) {
    return platform::localizedString(type);
}

std::string QXSuggestionSource::string(const std::string& key) const {
    auto found = m_settings.find(key);
    // A value of another kind reads as empty, the same as a missing key.
    return found != m_settings.end() && found->second.isString() ? found->second.stringValue() : std::string();
}

void QXSuggestionSource::setString(const std::string& key, const std::string& value) {
    // Erasing on empty keeps cleared keys out of the stored record. The notification follows in
    // both cases, even when the value is the same as before.
    if (value.empty())
        m_settings.erase(key);
    else
        m_settings[key] = value;
    didChange();
}

void QXSuggestionSource::didChange() {
    platform::NotificationCenter::defaultCenter().post(QXSuggestionSourcePropertyDidChangeNotification, this);
}

std::string QXSuggestionSource::uid() {
    std::string uid = string(QXSuggestionSourceUID);
    // A record without a uid gets one on first request. It is put into the record so that later
    // calls answer the same value and the next save includes it.
    if (uid.empty()) {
        uid = newUid();
        m_settings[QXSuggestionSourceUID] = uid;
    }
    return uid;
}

void QXSuggestionSource::setUid(const std::string& uid) {
    // After clearing, the next uid() call creates a fresh one.
    if (uid.empty())
        m_settings.erase(QXSuggestionSourceUID);
    else
        m_settings[QXSuggestionSourceUID] = uid;
}

bool QXSuggestionSource::enable() const {
    auto found = m_settings.find(QXSuggestionSourceEnabled);
    // A missing key counts as disabled.
    return found != m_settings.end() && found->second.boolValue();
}

void QXSuggestionSource::setEnable(bool enable) {
    m_settings[QXSuggestionSourceEnabled] = enable;
    didChange();
}

std::optional<std::string> QXSuggestionSource::type() const {
    auto found = m_settings.find(QXSuggestionSourceType);
    if (found == m_settings.end() || !found->second.isString())
        return std::nullopt;
    return found->second.stringValue();
}

std::vector<std::string> QXSuggestionSource::wordsForBase(const std::string&) {
    // Concrete kinds must override this; reaching it is a programming error.
    platform::assertionFailure("Base class");
    return {};
}
