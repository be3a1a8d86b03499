#pragma once

#include "winimport/QXPersistentObject.h"
#include "winimport/QXWINColorObject.h"

#include <map>

// The palette of a document: entries by integer id.
class QXWINColorList : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXWINColorList)

    std::optional<platform::Color> colorForIndex(int64_t index) const;
    std::optional<platform::Color> colorForName(const std::string& name) const;
    const std::map<int64_t, QXWINColorObject>& colors() const { return m_colors; }

    // "ColorCount" entries whose ids "ColorIDs" lists, each followed by "*"; reading stops at the first id
    // without its "*".
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    bool m_v2 = true;
    std::map<int64_t, QXWINColorObject> m_colors;
    std::vector<int64_t> m_order;
};
