#include "model/QXPersonItem.h"

#include "platform/text/TextUtilities.h"

namespace {

// Split at every white-space or line-break character; consecutive separators give empty words.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result(1);
    for (size_t offset = 0; offset < text.size();) {
        const char32_t c = platform::decodeUtf8(text, offset);
        if (platform::isWhitespaceOrNewline(c))
            result.emplace_back();
        else
            platform::appendUtf8(result.back(), c);
    }
    return result;
}

} // namespace

std::shared_ptr<QXPersonItem> QXPersonItem::withString(const std::string& text) {
    const auto w = words(text);
    const size_t count = w.size();
    if (count == 1)
        return std::make_shared<QXPersonItem>(std::nullopt, w[0], std::nullopt);
    if (count == 2)
        return std::make_shared<QXPersonItem>(w[0], w[1], std::nullopt);
    std::string middle = w[1];
    for (size_t i = 2; i + 1 < count; ++i)
        middle += " " + w[i];
    return std::make_shared<QXPersonItem>(w[0], w[count - 1], middle);
}

std::shared_ptr<QXPersonItem> QXPersonItem::withXMLElement(const platform::XMLElement& element,
                                                           platform::Error* error) {
    auto nodes = element.nodesForXPath("properties.list/p", error);
    if (!nodes)
        return nullptr;
    auto person = std::make_shared<QXPersonItem>(std::nullopt, std::nullopt, std::nullopt);
    for (const auto& node : *nodes) {
        platform::XMLElement p = node.asElement();
        if (!p)
            continue;
        const std::string name = p.attributeValue("n").value_or(std::string());
        const std::string value = p.attributeValue("v").value_or(std::string());
        if (value.empty() || !name.starts_with("person."))
            continue;
        const std::string property = name.substr(7);
        if (property == "firstName")
            person->m_firstName = value;
        else if (property == "lastName")
            person->m_lastName = value;
        else if (property == "middleName")
            person->m_middleName = value;
    }
    return person;
}

platform::XMLElement QXPersonItem::XMLElement() const {
    platform::XMLElement person("person");
    platform::XMLElement list("properties.list");
    for (const auto& [name, value] : {std::pair{"person.firstName", &m_firstName},
                                      std::pair{"person.lastName", &m_lastName},
                                      std::pair{"person.middleName", &m_middleName}}) {
        platform::XMLElement p("p");
        p.setAttribute("n", name);
        if (*value)
            p.setAttribute("v", **value);
        list.addChild(p);
    }
    person.addChild(list);
    return person;
}

std::string QXPersonItem::stringRepresentation() const {
    std::string text = m_firstName.value_or(std::string());
    if (m_middleName)
        text += " " + *m_middleName;
    if (m_lastName)
        text += " " + *m_lastName;
    return text;
}
