/*
 * Reads the two Flash dimensions, then leaves the result to the base attachment loader.
 */
#include "winimport/QXWINFlashObjectRes.h"

bool QXWINFlashObjectRes::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadInt(m_flashWidth, "FlashWidth");
    storage.loadInt(m_flashHeight, "FlashHeight");
    return QXWINObjectRes::loadFromStorage(storage);
}
