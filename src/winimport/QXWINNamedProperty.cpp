/*
 * Reads the name, keeping the earlier one if no text is found, then the base property.
 */
#include "winimport/QXWINNamedProperty.h"

bool QXWINNamedProperty::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("PropertyName"))
        m_propertyName = text;
    return QXWINBaseProperty::loadFromStorage(storage);
}
