/*
 * Reads a button's optional font text, then lets the base class read the rest.
 */
#include "winimport/QXWINButtonObjectRes.h"

bool QXWINButtonObjectRes::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("FontInfo"))
        m_fontInfo = text;
    return QXWINObjectRes::loadFromStorage(storage);
}
