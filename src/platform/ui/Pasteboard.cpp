/*
 * Stores typed data for copy and drag in process-local pasteboards, and sends reads of the one
 * named General to the windowing backend while the backend says this object does not own the
 * system clipboard. A write starts with declareTypes, which drops the old content and raises the
 * change count; setDataForType then accepts only types on the declared list. Reads go through
 * dataForType, which picks the backend or localDataForType, and the latter asks the owner for
 * bytes that are not stored yet. The string, property list and file name calls are conversions
 * layered on those two data calls.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/foundation/UUID.h"
#include "platform/ui/Application.h"

#include <algorithm>

namespace platform {

Pasteboard& Pasteboard::generalPasteboard() {
    return pasteboardWithName(PasteboardNameGeneral);
}

Pasteboard& Pasteboard::pasteboardWithName(const std::string& name) {
    // Entries are never removed and each object sits behind its own pointer, so a returned
    // reference stays valid as more names are added.
    static std::map<std::string, std::unique_ptr<Pasteboard>> named;
    auto& slot = named[name];
    if (!slot)
        slot = std::make_unique<Pasteboard>(name);
    return *slot;
}

std::shared_ptr<Pasteboard> Pasteboard::pasteboardWithUniqueName() {
    return std::make_shared<Pasteboard>(UUID().string());
}

bool Pasteboard::readsSystem() const {
    // The name test comes first, so other pasteboards never reach the backend here.
    return m_name == PasteboardNameGeneral && !Application::shared().backend().ownsSystemPasteboard(*this) &&
           !Application::shared().backend().isHeadless();
}

int64_t Pasteboard::declareTypes(const std::vector<std::string>& types, std::shared_ptr<PasteboardOwner> owner) {
    // The old owner is detached and the content cleared before it is told, so its callback sees an
    // empty pasteboard with the new change count. An owner that declares again is not notified
    // about itself.
    auto previous = std::move(m_owner);
    m_types.clear();
    m_data.clear();
    m_owner = nullptr;
    ++m_changeCount;
    if (previous && previous != owner)
        previous->pasteboardChangedOwner(*this);
    return addTypes(types, std::move(owner));
}

int64_t Pasteboard::addTypes(const std::vector<std::string>& types, std::shared_ptr<PasteboardOwner> owner) {
    for (auto& type : types) {
        if (std::find(m_types.begin(), m_types.end(), type) == m_types.end())
            m_types.push_back(type);
    }
    // A null owner keeps the present one, so types can be added without losing the lazy provider.
    // The change count stays as it is.
    if (owner)
        m_owner = std::move(owner);
    if (m_name == PasteboardNameGeneral)
        Application::shared().backend().publishPasteboard(*this);
    return m_changeCount;
}

int64_t Pasteboard::clearContents() {
    return declareTypes({}, nullptr);
}

std::vector<std::string> Pasteboard::localTypes() const {
    return m_types;
}

std::vector<std::string> Pasteboard::types() const {
    if (readsSystem()) {
        // A list from the backend is the answer even when it is empty; the local types serve only
        // when there is no list.
        if (auto system = Application::shared().backend().systemPasteboardTypes(*this))
            return *system;
    }
    return m_types;
}

std::optional<std::string> Pasteboard::availableTypeFromArray(const std::vector<std::string>& wanted) const {
    auto have = types();
    // The caller's order decides: wanting RTF then plain text gives RTF even if plain text was
    // declared first.
    for (auto& type : wanted) {
        if (std::find(have.begin(), have.end(), type) != have.end())
            return type;
    }
    return std::nullopt;
}

bool Pasteboard::setDataForType(const Data& data, const std::string& type) {
    if (std::find(m_types.begin(), m_types.end(), type) == m_types.end())
        return false;
    m_data[type] = data;
    return true;
}

bool Pasteboard::setStringForType(const std::string& text, const std::string& type) {
    return setDataForType(Data::fromString(text), type);
}

bool Pasteboard::setPropertyListForType(const PropertyValue& list, const std::string& type) {
    Data data;
    if (!list.toXMLPropertyList(data))
        return false;
    return setDataForType(data, type);
}

std::optional<Data> Pasteboard::localDataForType(const std::string& type) {
    if (std::find(m_types.begin(), m_types.end(), type) == m_types.end())
        return std::nullopt;
    auto it = m_data.find(type);
    if (it == m_data.end() && m_owner) {
        auto owner = m_owner; // the provider may declare again
        owner->pasteboardProvideDataForType(*this, type);
        // The provider answers by storing data through the setters, so the map is searched again.
        // Stored bytes then serve later reads without asking the owner.
        it = m_data.find(type);
    }
    if (it == m_data.end())
        return std::nullopt;
    return it->second;
}

std::optional<Data> Pasteboard::dataForType(const std::string& type) {
    if (readsSystem()) {
        if (auto bytes = Application::shared().backend().systemPasteboardData(*this, type))
            return Data(std::move(*bytes));
        // If the backend can list its types but has no bytes for this one, the result is none, so
        // local content is not passed off as the clipboard's.
        if (Application::shared().backend().systemPasteboardTypes(*this))
            return std::nullopt;
    }
    return localDataForType(type);
}

std::optional<std::string> Pasteboard::stringForType(const std::string& type) {
    auto data = dataForType(type);
    if (!data)
        return std::nullopt;
    return data->string();
}

std::optional<PropertyValue> Pasteboard::propertyListForType(const std::string& type) {
    auto data = dataForType(type);
    if (!data)
        return std::nullopt;
    PropertyValue list;
    if (!PropertyValue::fromXMLPropertyList(*data, list))
        return std::nullopt;
    return list;
}

bool Pasteboard::writeFileNames(const std::vector<std::string>& paths) {
    PropertyValue::Array array(paths.begin(), paths.end());
    return setPropertyListForType(array, PasteboardTypeFileNames);
}

std::vector<std::string> Pasteboard::fileNames() {
    std::vector<std::string> paths;
    auto list = propertyListForType(PasteboardTypeFileNames);
    if (!list || !list->isArray())
        return paths;
    for (auto& value : list->arrayValue()) {
        if (value.isString())
            paths.push_back(value.stringValue());
    }
    return paths;
}

} // namespace platform
