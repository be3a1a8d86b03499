#include "model/QXBibliographySourceNode.h"

#include "model/QXBibliographyBook.h"
#include "model/QXBibliographyFilm.h"
#include "model/QXBibliographyInternetSite.h"
#include "model/QXBibliographyJournalArticle.h"
#include "platform/foundation/Bundle.h"
#include "platform/text/TextUtilities.h"
#include "utilities/HSBroadcaster.h"

#include <algorithm>

namespace {

using Maker = std::shared_ptr<QXBibliographySourceNode> (*)();

template <class Source> std::shared_ptr<QXBibliographySourceNode> makeSource() {
    return std::make_shared<Source>();
}

Maker makerForType(const std::string& type) {
    static const std::map<std::string, Maker> classes{
        {QXBibliographyTypeBook, &makeSource<QXBibliographyBook>},
        {QXBibliographyTypeJournalArticle, &makeSource<QXBibliographyJournalArticle>},
        {QXBibliographyTypeInternetSite, &makeSource<QXBibliographyInternetSite>},
        {QXBibliographyTypeFilm, &makeSource<QXBibliographyFilm>},
    };
    auto found = classes.find(type);
    return found == classes.end() ? nullptr : found->second;
}

bool containsName(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "source." is cut off whatever the first seven characters are.
constexpr size_t PropertyPrefixLength = 7;

} // namespace

std::string joinedPersons(const QXPersonList& persons) {
    std::string text;
    for (size_t i = 0; i < persons.size(); ++i)
        text += (i ? ";" : "") + persons[i]->stringRepresentation();
    return text;
}

bool QXBibliographySourceNode::hasClassForType(const std::string& type) {
    return makerForType(type) != nullptr;
}

std::shared_ptr<QXBibliographySourceNode>
QXBibliographySourceNode::withTypeAttributes(const std::string& type, const QXBibliographyAttributes& attributes) {
    Maker maker = makerForType(type);
    if (!maker)
        return nullptr;
    auto source = maker();
    source->m_attributes = attributes;
    return source;
}

std::shared_ptr<QXBibliographySourceNode>
QXBibliographySourceNode::withParentXMLElement(QXNode* parent, const platform::XMLElement& element,
                                               platform::Error* error) {
    Maker maker = makerForType(element.attributeValue("n").value_or(std::string()));
    if (!maker)
        return nullptr;
    auto source = maker();
    if (!source->readFromXMLElement(parent, element, error))
        return nullptr;
    return source;
}

bool QXBibliographySourceNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element,
                                                  platform::Error* /*error*/) {
    m_attributes.clear();
    auto lists = element.elementsForName("properties.list");
    if (!lists.empty()) {
        const platform::XMLElement& list = lists.back();
        for (const auto& persons : list.elementsForName("persons")) {
            auto role = persons.attributeValue("n");
            if (!role)
                continue;
            QXPersonList people;
            if (auto nodes = persons.nodesForXPath("persons.list/person"))
                for (const auto& node : *nodes)
                    if (auto person = QXPersonItem::withXMLElement(node.asElement()))
                        people.push_back(person);
            m_attributes[*role] = people;
        }
        for (const auto& p : list.elementsForName("p")) {
            auto name = p.attributeValue("n");
            auto value = p.attributeValue("v");
            if (!name || !value)
                continue;
            const size_t length = platform::utf16Length(*name);
            if (length < PropertyPrefixLength)
                continue;
            m_attributes[platform::substringWithRange(*name, {PropertyPrefixLength, length - PropertyPrefixLength})] =
                *value;
        }
    }
    didReadAttributes();
    auto stored = m_attributes.find("id");
    if (stored != m_attributes.end() && std::holds_alternative<std::string>(stored->second))
        setStoredId(std::get<std::string>(stored->second));
    else
        setStoredId(element.attributeValue("Id").value_or(std::string()));
    setParentNode(parent);
    return true;
}

platform::XMLElement QXBibliographySourceNode::XMLElement() const {
    platform::XMLElement element("source");
    element.setAttribute("n", type());
    platform::XMLElement list("properties.list");
    const auto& roles = vocabulary().writtenPersonRoles;
    for (const auto& [name, value] : m_attributes) {
        if (const auto* persons = std::get_if<QXPersonList>(&value)) {
            if (!containsName(roles, name))
                continue;
            platform::XMLElement entry("persons");
            entry.setAttribute("n", name);
            platform::XMLElement people("persons.list");
            for (const auto& person : *persons)
                if (person)
                    people.addChild(person->XMLElement());
            entry.addChild(people);
            list.addChild(entry);
        } else if (name != "id") {
            platform::XMLElement p("p");
            p.setAttribute("n", "source." + name);
            p.setAttribute("v", std::get<std::string>(value));
            list.addChild(p);
        }
    }
    platform::XMLElement identifier("p");
    identifier.setAttribute("n", "source.id");
    identifier.setAttribute("v", uniqueId());
    list.addChild(identifier);
    element.addChild(list);
    return element;
}

QXBibliographySourceNode::AttributeKind QXBibliographySourceNode::typeForAttributeName(const std::string& name) const {
    return containsName(vocabulary().personRoles, name) ? Persons : Text;
}

const QXBibliographyValue* QXBibliographySourceNode::attribute(const std::string& name) const {
    auto found = m_attributes.find(name);
    return found == m_attributes.end() ? nullptr : &found->second;
}

std::optional<QXBibliographyValue>
QXBibliographySourceNode::valueForAttributeDefaults(const std::string& name,
                                                    const std::optional<QXBibliographyValue>& fallback) const {
    if (const auto* value = attribute(name))
        return *value;
    return fallback;
}

std::string QXBibliographySourceNode::stringValueForAttributeDefaults(const std::string& name,
                                                                      const std::string& fallback) const {
    const auto* value = attribute(name);
    if (!value)
        return fallback;
    if (const auto* persons = std::get_if<QXPersonList>(value))
        return joinedPersons(*persons);
    return std::get<std::string>(*value);
}

void QXBibliographySourceNode::setValueForAttribute(const std::optional<QXBibliographyValue>& value,
                                                    const std::string& name) {
    const auto* stored = attribute(name);
    if (!value && !stored)
        return;
    if (value && stored && *value == *stored)
        return;
    if (value && (typeForAttributeName(name) == Persons) != std::holds_alternative<QXPersonList>(*value))
        return;
    std::optional<QXBibliographyValue> old = stored ? std::optional<QXBibliographyValue>(*stored) : std::nullopt;
    registerUndo("_bibliographysource", this, [old, name](QXBibliographySourceNode& node) {
        node.setValueForAttribute(old, name);
    });
    if (value)
        m_attributes[name] = *value;
    else
        m_attributes.erase(name);
    notifyPropertyChange(name);
}

void QXBibliographySourceNode::setValueForAttributeDefaults(const std::optional<QXBibliographyValue>& value,
                                                            const std::string& name,
                                                            const std::optional<QXBibliographyValue>& fallback) {
    const auto* stored = attribute(name);
    if (value) {
        if (stored ? *value == *stored : (fallback && *value == *fallback))
            return;
    } else if (!stored) {
        return;
    }
    setValueForAttribute(value, name);
}

void QXBibliographySourceNode::setStringValueForAttributeDefaults(const std::string& text, const std::string& name,
                                                                  const std::optional<QXBibliographyValue>& fallback) {
    if (typeForAttributeName(name) != Persons) {
        setValueForAttributeDefaults(text, name, fallback);
        return;
    }
    QXPersonList persons;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = platform::trimmedWhitespaceAndNewlines(text.substr(start, end - start));
        if (!part.empty())
            persons.push_back(QXPersonItem::withString(part));
        start = end + 1;
    }
    setValueForAttributeDefaults(persons, name, fallback);
}

std::string QXBibliographySourceNode::sourceDescriptionWithAttributes(const std::vector<std::string>& names) const {
    std::string text;
    for (size_t position = 0; position < names.size(); ++position) {
        const auto* value = attribute(names[position]);
        if (!value)
            continue;
        if (const auto* persons = std::get_if<QXPersonList>(value)) {
            bool first = true;
            for (const auto& person : *persons) {
                if (!person)
                    continue;
                if (position > 0)
                    text += first ? "; " : ", ";
                text += person->stringRepresentation();
                first = false;
            }
        } else if (const auto& string = std::get<std::string>(*value); !string.empty()) {
            text += (position > 0 ? "; " : "") + string;
        }
    }
    // A source with none of the attributes is named by its type, worded as the bibliography's strings word it.
    return text.empty() ? platform::localizedString(type(), "BBST_Localizable") : text;
}

void QXBibliographySourceNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfBibliographySourceNodeDidChangeProperty, this, key);
}
