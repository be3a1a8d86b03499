/*
 * Reads the address, keeping the earlier one when absent, then the base link.
 */
#include "winimport/QXWINMailLink.h"

bool QXWINMailLink::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("AddressPath"))
        m_addressPath = text;
    return QXWINObjectLink::loadFromStorage(storage);
}
