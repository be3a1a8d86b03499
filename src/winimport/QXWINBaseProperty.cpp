/*
 * Reads the property's "Value" and keeps the former one if storage yields none.
 */
#include "winimport/QXWINBaseProperty.h"

#include "winimport/QXBasePersistentStorage.h"

bool QXWINBaseProperty::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto value = storage.loadWinComVariantWithPropertyName("Value"))
        m_value = value;
    return QXPersistentObject::loadFromStorage(storage);
}
