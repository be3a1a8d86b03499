/*
 * Reads the optional font text, then the fields of the resource base class.
 */
#include "winimport/QXWINBranchRelationObjectRes.h"

bool QXWINBranchRelationObjectRes::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("FontInfo"))
        m_fontInfo = text;
    return QXWINObjectRes::loadFromStorage(storage);
}
