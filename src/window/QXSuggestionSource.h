#pragma once

#include "platform/foundation/PropertyValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char QXSuggestionSourceType[] = "type";
inline constexpr const char QXSuggestionSourceUID[] = "uid";
inline constexpr const char QXSuggestionSourceEnabled[] = "enabled";
inline constexpr const char QXSuggestionSourceName[] = "name";
inline constexpr const char QXSuggestionSourceURL[] = "url";
inline constexpr const char QXSuggestionSourceReg[] = "regexmatch";
inline constexpr const char QXSuggestionSourceRegSub[] = "regexsubmatch";
inline constexpr const char QXSuggestionSourceFile[] = "filepath";
inline constexpr const char QXSuggestionSourceXPath[] = "xpath";
inline constexpr const char QXSuggestionSourcePart[] = "part";
inline constexpr const char QXSuggestionSourcePropertyDidChangeNotification[] = "QXSuggestionSourcePropertyDidChange";

// One configured supplier of word suggestions over a settings record (what the user defaults store and the
// editors bind to). The concrete kind follows the record's "type".
class QXSuggestionSource {
public:
    static constexpr const char* ZipXMLType = "ZIPXMLSuggestionSource";
    static constexpr const char* XMLType = "XMLSuggestionSource";
    static constexpr const char* InternetType = "InternetSuggestionSource";
    static constexpr const char* SystemType = "QXSystemSuggestionSource";

    virtual ~QXSuggestionSource() = default;

    // A new record of the type: disabled, a fresh uid, the kind's name. Null for an unknown type.
    static std::shared_ptr<QXSuggestionSource> withType(const std::string& type);
    // The source of the record's kind, keeping a copy of the record; null for an unknown type.
    static std::shared_ptr<QXSuggestionSource> withDictionary(const platform::PropertyValue::Dictionary& record);
    // A deep copy of the same kind (the editors work on one).
    std::shared_ptr<QXSuggestionSource> copy() const { return withDictionary(m_settings); }
    static std::string nameForType(const std::string& type);
    static std::vector<std::string> customSuggestionTypes() { return {ZipXMLType, XMLType, InternetType}; }

    const platform::PropertyValue::Dictionary& dictionary() const { return m_settings; }
    platform::PropertyValue::Dictionary& settings() { return m_settings; }

    std::string uid();
    void setUid(const std::string& uid);
    std::string name() const { return string(QXSuggestionSourceName); }
    void setName(const std::string& name) { setString(QXSuggestionSourceName, name); }
    bool enable() const;
    void setEnable(bool enable);
    std::optional<std::string> type() const;

    // The words suggested for the typed base, in the source's order (none when it has none).
    virtual std::vector<std::string> wordsForBase(const std::string& base);

protected:
    explicit QXSuggestionSource(platform::PropertyValue::Dictionary settings) : m_settings(std::move(settings)) {}
    // Empty when absent.
    std::string string(const std::string& key) const;
    // Empty or absent removes the key; posts the property change.
    void setString(const std::string& key, const std::string& value);
    void didChange();

private:
    platform::PropertyValue::Dictionary m_settings;
};
