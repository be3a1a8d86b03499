/*
 * Reads the branch count, then continues through the left-right layout to the base loader.
 */
#include "winimport/QXWINLayoutMindMap.h"

#include "winimport/QXBasePersistentStorage.h"

bool QXWINLayoutMindMap::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadInt(m_branchCount, "BranchCount");
    return QXWINLayoutLeftRight::loadFromStorage(storage);
}
