/*
 * Reads object lists and raw colours for the loaders, leaving a list alone or returning no colour
 * when the property is absent.
 */
#include "winimport/QXWINLoading.h"

#include "utilities/RawRepresentation.h"

void loadWINList(QXBasePersistentStorage& storage, const std::string& name, QXWINList& list) {
    if (!storage.hasPropertyWithName(name))
        return;
    // Emptied first, so loading again replaces the entries instead of appending.
    list.clear();
    for (auto& object : storage.loadArrayAsBinaryWithPropertyName(name))
        list.push_back(object);
}

std::vector<std::shared_ptr<QXPersistentObject>> lockedList(const QXWINList& list) {
    std::vector<std::shared_ptr<QXPersistentObject>> objects;
    objects.reserve(list.size());
    for (const auto& entry : list)
        if (auto object = entry.lock())
            objects.push_back(std::move(object));
    return objects;
}

std::optional<platform::Color> loadRawARGBColor(QXBasePersistentStorage& storage, const std::string& name) {
    int32_t raw = 0;
    if (!storage.loadLong(raw, name))
        return std::nullopt;
    // Stored signed: -16776961 becomes 0xFF0000FF, opaque blue.
    return colorWithRawARGB(static_cast<uint32_t>(raw));
}

std::optional<platform::Color> loadRawRGBColor(QXBasePersistentStorage& storage, const std::string& name) {
    int32_t raw = 0;
    if (!storage.loadLong(raw, name))
        return std::nullopt;
    return colorWithRawRGB(static_cast<uint32_t>(raw));
}
