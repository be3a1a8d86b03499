#pragma once

#include "window/QXSuggestionSource.h"

#include <optional>

namespace platform {
class Data;
}

// Words from an XML file: the string values of the nodes an XPath expression selects, read once (a file that
// is missing or does not parse is tried again on the next request). The words offered for a base are those
// that start with it, in document order.
class QXXMLSuggesionSource : public QXSuggestionSource {
public:
    explicit QXXMLSuggesionSource(platform::PropertyValue::Dictionary settings)
        : QXSuggestionSource(std::move(settings)) {}

    std::string filepath() const { return string(QXSuggestionSourceFile); }
    void setFilepath(const std::string& path) { setString(QXSuggestionSourceFile, path); }
    std::string xpath() const { return string(QXSuggestionSourceXPath); }
    void setXpath(const std::string& xpath) { setString(QXSuggestionSourceXPath, xpath); }

    // The word list, made on the first successful read.
    const std::optional<std::vector<std::string>>& words();
    std::vector<std::string> wordsForBase(const std::string& base) override;

protected:
    // The XML text to read; none when it is not there yet.
    virtual std::optional<platform::Data> xmlData();
    void readWords(const platform::Data& data);

private:
    std::optional<std::vector<std::string>> m_words;
};
