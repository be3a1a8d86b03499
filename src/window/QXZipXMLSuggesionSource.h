#pragma once

#include "window/QXXMLSuggesionSource.h"

// Words from an XML part of a zip package (such as a document's "contents.xml"), read like the XML source.
class QXZipXMLSuggesionSource : public QXXMLSuggesionSource {
public:
    explicit QXZipXMLSuggesionSource(platform::PropertyValue::Dictionary settings)
        : QXXMLSuggesionSource(std::move(settings)) {}

    std::string part() const { return string(QXSuggestionSourcePart); }
    void setPart(const std::string& part) { setString(QXSuggestionSourcePart, part); }

protected:
    std::optional<platform::Data> xmlData() override;
};
