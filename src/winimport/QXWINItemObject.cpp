/*
 * Loads an entry's arrangement, gap and contained view, which is held weakly and locked on access.
 */
#include "winimport/QXWINItemObject.h"

bool QXWINItemObject::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadInt(m_arrange, "arrange");
    loadWINRef(storage, "ContainedObject", m_containedObject);
    storage.loadInt(m_gapToNextObject, "GapToNextObject");
    return QXPersistentObject::loadFromStorage(storage);
}
