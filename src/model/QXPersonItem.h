#pragma once

#include "platform/foundation/Error.h"
#include "platform/xml/XMLElement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One person of a bibliography source's person role (author, editor, director...). Persons have no identity
// beyond the object: two items with equal names are different persons, and a list of them compares by
// pointer.
class QXPersonItem {
public:
    QXPersonItem(std::optional<std::string> firstName, std::optional<std::string> lastName,
                 std::optional<std::string> middleName)
        : m_firstName(std::move(firstName)), m_lastName(std::move(lastName)), m_middleName(std::move(middleName)) {}
    // Words split at every white space or line break (consecutive separators give empty words): one word is
    // the last name; two are first and last; three first, middle and last; more put the inner words, joined
    // by single blanks, into the middle name.
    static std::shared_ptr<QXPersonItem> withString(const std::string& text);
    // A "person" element: its "properties.list/p" whose "n" is "person.firstName", "person.lastName" or
    // "person.middleName" and whose "v" is not empty. Null with the error when the path query fails.
    static std::shared_ptr<QXPersonItem> withXMLElement(const platform::XMLElement& element,
                                                        platform::Error* error = nullptr);
    platform::XMLElement XMLElement() const;

    const std::optional<std::string>& firstName() const { return m_firstName; }
    void setFirstName(std::optional<std::string> name) { m_firstName = std::move(name); }
    const std::optional<std::string>& lastName() const { return m_lastName; }
    void setLastName(std::optional<std::string> name) { m_lastName = std::move(name); }
    const std::optional<std::string>& middleName() const { return m_middleName; }
    void setMiddleName(std::optional<std::string> name) { m_middleName = std::move(name); }

    // First, then " middle", then " last", each when present: a person with only a last name reads " Smith".
    std::string stringRepresentation() const;

private:
    std::optional<std::string> m_firstName;
    std::optional<std::string> m_lastName;
    std::optional<std::string> m_middleName;
};

using QXPersonList = std::vector<std::shared_ptr<QXPersonItem>>;
