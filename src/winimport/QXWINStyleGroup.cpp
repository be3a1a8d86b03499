/*
 * Loads the level style list first, then the group's own properties through the base class, whose
 * result is returned.
 */
#include "winimport/QXWINStyleGroup.h"

bool QXWINStyleGroup::loadFromStorage(QXBasePersistentStorage& storage) {
    loadWINList(storage, "LevelStyles", m_styles);
    return QXWINPropertyMap::loadFromStorage(storage);
}
