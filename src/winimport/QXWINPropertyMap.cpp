/*
 * Loads the dictionary only if the property exists, then the name through the base class.
 */
#include "winimport/QXWINPropertyMap.h"

bool QXWINPropertyMap::loadFromStorage(QXBasePersistentStorage& storage) {
    if (storage.hasPropertyWithName("Properties"))
        m_properties = storage.loadDictionaryAsBinaryWithPropertyName("Properties");
    return QXWINNamedProperty::loadFromStorage(storage);
}
