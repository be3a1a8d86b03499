/*
 * Reads the optional font text, then leaves the result to the base class.
 */
#include "winimport/QXWINTextObjectRes.h"

bool QXWINTextObjectRes::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("FontInfo"))
        m_fontInfo = text;
    return QXWINObjectRes::loadFromStorage(storage);
}
