/*
 * Reads the note's own properties, then passes the same storage to the base class, whose result
 * decides success.
 */
#include "winimport/QXWINTextNote.h"

bool QXWINTextNote::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("NoteText"))
        m_text = text;
    storage.loadWinPoint(m_noteOffset, "NoteOffset");
    storage.loadLong(m_windowSizeX, "WindowSizeX");
    storage.loadLong(m_windowSizeY, "WindowSizeY");
    return QXWINDisplayableObject::loadFromStorage(storage);
}
