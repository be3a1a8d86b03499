/*
 * Reads the address and the window switch, then the base link's properties, whose result is
 * returned.
 */
#include "winimport/QXWINUrlLink.h"

bool QXWINUrlLink::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("UrlPath"))
        m_urlPath = text;
    storage.loadBOOL(m_newWindow, "NewWindow");
    return QXWINObjectLink::loadFromStorage(storage);
}
