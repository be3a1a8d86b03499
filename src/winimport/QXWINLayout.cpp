/*
 * Reads the enabled flag, then returns the result of the base object's loader.
 */
#include "winimport/QXWINLayout.h"

#include "winimport/QXBasePersistentStorage.h"

bool QXWINLayout::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadBOOL(m_layoutEnabled, "LayoutEnabled");
    return QXPersistentObject::loadFromStorage(storage);
}
