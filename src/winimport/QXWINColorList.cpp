/*
 * Loads a palette from numbered storage properties and answers lookups by id or by name. Loading
 * fills a map keyed by id and a separate list of ids in first-seen order, which the name search
 * walks so that the earliest of two equal names wins. Both must hold the same ids.
 */
#include "winimport/QXWINColorList.h"

#include "winimport/QXBasePersistentStorage.h"

#include <cstdlib>

std::optional<platform::Color> QXWINColorList::colorForIndex(int64_t index) const {
    auto found = m_colors.find(index);
    return found != m_colors.end() ? found->second.color() : std::nullopt;
}

std::optional<platform::Color> QXWINColorList::colorForName(const std::string& name) const {
    for (int64_t id : m_order) {
        const auto& entry = m_colors.at(id);
        // An entry without a name never matches, not even an empty argument.
        if (entry.name() == name)
            return entry.color();
    }
    return std::nullopt;
}

bool QXWINColorList::loadFromStorage(QXBasePersistentStorage& storage) {
    m_colors.clear();
    m_order.clear();
    int32_t count = 0;
    storage.loadLong(count, "ColorCount");
    std::string ids = storage.loadStringWithPropertyName("ColorIDs").value_or(std::string());
    if (!storage.loadBOOL(m_v2, "V2"))
        m_v2 = true;
    for (int32_t i = 0; i < count; ++i) {
        const size_t star = ids.find('*');
        if (star == std::string::npos)
            break;
        const std::string id = ids.substr(0, star);
        ids.erase(0, star + 1);
        int32_t raw = 0;
        storage.loadLong(raw, "color_" + id);
        const int64_t key = std::strtoll(id.c_str(), nullptr, 10);
        // The ids "3*03*" both give key 3: the second entry replaces the first, and 3 stays in the
        // order once.
        if (!m_colors.contains(key))
            m_order.push_back(key);
        m_colors.insert_or_assign(
            key, QXWINColorObject(storage.loadStringWithPropertyName("name_" + id), static_cast<uint32_t>(raw)));
    }
    return QXPersistentObject::loadFromStorage(storage);
}
