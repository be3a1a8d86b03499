/*
 * Edits the XML tree of a storage: finds and sets properties, adds and removes list members, and
 * changes GUIDs together with the references to them. A list member is recorded twice, as a
 * "b_guid" entry in a list property and as an object nested in the tree, so adding or removing one
 * has to touch both places. XMLElement values act as handles on shared nodes, so a change made
 * through a local variable shows in the tree. Broken preconditions go to
 * platform::assertionFailure, while a failed lookup by name gives a null element.
 */
#include "winimport/QXPSEExtension.h"

#include "winimport/WinGuid.h"

#include "model/QXDocumentNode.h"

#include "platform/foundation/Exception.h"

using platform::XMLElement;
using platform::XMLNode;

namespace {

void extensionRequire(bool condition, const char* text) {
    if (!condition)
        platform::assertionFailure(text);
}

// A missing "guid" and an empty one both give the empty text, so code that matches by GUID has to
// rule that out first.
std::string guidOf(const XMLElement& element) {
    return element.attributeValue("guid").value_or(std::string());
}

// The list property, made (with "count" 0) as the receiver's last child when missing.
XMLElement listProperty(XMLElement& element, const std::string& list) {
    XMLElement property = pseElementForName(element, list);
    if (!property) {
        property = XMLElement(list);
        property.setAttribute("count", "0");
        element.addChild(property);
    }
    return property;
}

void addReferenceEntry(XMLElement& list, const XMLElement& object) {
    XMLElement entry("b_guid");
    entry.setAttribute("guid", guidOf(object));
    list.addChild(entry);
}

// 64-bit FNV-1a with a seed, for GUIDs made from arbitrary identifiers.
uint64_t hashed(const std::string& text, uint64_t seed) {
    uint64_t hash = 0xcbf29ce484222325ull ^ seed;
    for (unsigned char c : text) {
        hash ^= c;
        // The product wraps modulo 2^64, which the hash relies on.
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

// Looks at direct children only; the first one with the name wins.
XMLElement pseElementForName(const XMLElement& element, const std::string& name) {
    for (const auto& child : element.childElements())
        if (child.name() == name)
            return child;
    return {};
}

XMLElement copyPSEWithChildren(const XMLElement& element) {
    return element.copy().asElement();
}

void pseSetPropertyValue(XMLElement& element, const std::string& name, const std::string& value) {
    XMLElement property = pseElementForName(element, name);
    extensionRequire(bool(property), "prop");
    // The value goes into the first attribute, whatever its name; later ones, such as the "target"
    // of a reference, are left as they are.
    auto attributes = property.attributes();
    extensionRequire(!attributes.empty(), "[attrs count] > 0");
    const std::string attribute = attributes.front().name();
    property.setAttribute(attribute, attribute == "string" ? psePercentEscaped(value, true) : value);
}

void pseSetPropertyTypeValue(XMLElement& element, const std::string& name, const std::string& attribute,
                             const std::string& value) {
    // An existing property keeps its own attribute name; `attribute` counts only when the property
    // is made here.
    if (pseElementForName(element, name)) {
        pseSetPropertyValue(element, name, value);
        return;
    }
    extensionRequire(!attribute.empty(), "prop");
    XMLElement property(name);
    property.setAttribute(attribute, attribute == "string" ? psePercentEscaped(value, true) : value);
    element.addChild(property);
}

// Detaches the listed objects as well as their entries. An entry whose GUID is not in `objects`
// just loses the entry, and the emptied list property stays.
void pseClearListAllObjects(XMLElement& element, const std::string& list, const PSEObjectsByGuid& objects) {
    XMLElement property = pseElementForName(element, list);
    if (!property)
        return;
    for (auto& entry : property.elementsForName("b_guid")) {
        const std::string guid = guidOf(entry);
        extensionRequire(!guid.empty(), "invalud b_guid element");
        if (auto found = objects.find(guid); found != objects.end())
            XMLElement(found->second).detach();
        entry.detach();
    }
}

// The object must be detached beforehand, and with `resetOwner` it must already have a "b_Owner"
// property, since setting a missing one is an assertion failure.
void pseAddObjectToListResetOwner(XMLElement& element, XMLElement object, const std::string& list, bool resetOwner) {
    extensionRequire(pseIsObject(element), "[self pseIsObject]");
    extensionRequire(object.parent().isNull(), "[item parent] == nil");
    XMLElement property = listProperty(element, list);
    if (resetOwner)
        pseSetPropertyValue(object, "b_Owner", guidOf(element));
    addReferenceEntry(property, object);
    element.addChild(object);
}

// Adds the entry alone; the object stays wherever it is nested.
void pseAddObjectReferenceToList(XMLElement& element, const XMLElement& object, const std::string& list) {
    extensionRequire(pseIsObject(element), "[self pseIsObject]");
    XMLElement property = listProperty(element, list);
    addReferenceEntry(property, object);
}

void pseRemoveFromList(XMLElement& element, XMLElement item, const std::string& list) {
    extensionRequire(pseIsObject(element), "[self pseIsObject]");
    extensionRequire(pseIsObject(item), "[item pseIsObject]");
    const std::string guid = guidOf(item);
    extensionRequire(!guid.empty(), "invalud guid for element");
    XMLElement property = pseElementForName(element, list);
    if (property)
        for (auto& entry : property.elementsForName("b_guid"))
            if (guidOf(entry) == guid) {
                entry.detach();
                item.detach();
                return;
            }
    // Reached when the list property is missing as well as when it has no entry for the item.
    platform::assertionFailure("object not found in list");
}

void pseReplaceGuidWith(const XMLElement& element, const std::string& oldGuid, const std::string& newGuid) {
    std::vector<XMLElement> pending = element.childElements();
    while (!pending.empty()) {
        XMLElement next = pending.back();
        pending.pop_back();
        // Objects carry a "guid" too, but theirs is an identity and not a reference, so only
        // properties change. List entries count as properties because "b_guid" has "_" as its
        // second character.
        if (pseIsProperty(next) && next.attributeValue("guid") == oldGuid)
            next.setAttribute("guid", newGuid);
        for (auto& child : next.childElements())
            pending.push_back(child);
    }
}

void pseSetObjectGuid(XMLElement& element, const std::string& guid) {
    extensionRequire(pseIsObject(element), "[self pseIsObject]");
    XMLElement scope = element;
    // References can sit anywhere in the tree, so the search starts at the document root or,
    // without a document, at the topmost element above.
    if (auto document = element.rootDocument()) {
        scope = document.rootElement();
    } else {
        for (XMLNode parent = element.parent(); parent && parent.isElement(); parent = parent.parent())
            scope = parent.asElement();
    }
    // Must run before the element gets its new GUID, because the old one is read from it here.
    pseReplaceGuidWith(scope, guidOf(element), guid);
    element.setAttribute("guid", guid);
}

void pseRemoveProperty(XMLElement& element, const std::string& name) {
    XMLElement property = pseElementForName(element, name);
    if (!property)
        return;
    const std::string guid = guidOf(property);
    // Without a GUID only the property goes; matching on the empty text would detach every child
    // that has no GUID.
    if (guid.empty()) {
        property.detach();
        return;
    }
    // Takes the reference together with the object nested beside it: for a property with GUID G,
    // the child object with GUID G goes too.
    for (auto& child : element.childElements())
        if (guidOf(child) == guid)
            child.detach();
}

void pseReplacePropertyElement(XMLElement& element, const std::string& name, XMLElement property) {
    pseRemoveProperty(element, name);
    XMLNode parent = property.parent();
    // A property without a parent element has no siblings to bring along, so it is added alone.
    if (!parent || !parent.isElement()) {
        element.addChild(property);
        return;
    }
    const std::string guid = guidOf(property);
    extensionRequire(!guid.empty(), "invalid guid attribute");
    // Moves the property and its siblings with the same GUID, so a referenced object follows its
    // reference.
    for (auto& child : parent.asElement().childElements())
        if (guidOf(child) == guid) {
            child.detach();
            element.addChild(child);
        }
}

// Covers the objects below the element; the element keeps its own GUID.
void pseReplaceAllGuids(const XMLElement& element) {
    for (auto& object : pseAllObjects(element))
        pseSetObjectGuid(object, QXDocumentNode::generateUniqueId());
}

std::string pseGuidForIdentifier(const std::string& identifier) {
    std::string text = identifier;
    // 38 characters are 36 plus the two braces.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    auto isHex = [](const std::string& digits) {
        return digits.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    };
    if (text.size() == 36 && text[8] == '-' && text[13] == '-' && text[18] == '-' && text[23] == '-') {
        std::string digits;
        for (char c : text)
            if (c != '-')
                digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        if (isHex(digits))
            return digits;
    }
    if (text.size() == 32 && isHex(text))
        if (auto bytes = winGuid(text))
            return pseguid2str(bytes->data());
    // Any other identifier is hashed in its original form, so the same text gives the same GUID
    // each time. Two seeds fill the two halves, each with its lowest byte first.
    uint8_t bytes[16];
    const uint64_t first = hashed(identifier, 0), second = hashed(identifier, 0x9e3779b97f4a7c15ull);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(first >> (8 * i));
        bytes[8 + i] = static_cast<uint8_t>(second >> (8 * i));
    }
    return pseguid2str(bytes);
}
