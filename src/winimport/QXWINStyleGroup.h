#pragma once

#include "winimport/QXWINLoading.h"
#include "winimport/QXWINPropertyMap.h"

// The level styles of a document: one property map per map level, level 0 first.
class QXWINStyleGroup : public QXWINPropertyMap {
public:
    QX_PERSISTENT_CLASS(QXWINStyleGroup)
    std::vector<std::shared_ptr<QXPersistentObject>> styles() const { return lockedList(m_styles); }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    QXWINList m_styles;
};
