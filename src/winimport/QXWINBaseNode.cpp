/*
 * Reads the lists, references, flags and numbers that document and map nodes share. Each is loaded
 * under its own storage name into the matching member, then the displayable base class reads its
 * part from the same storage and decides the returned result.
 */
#include "winimport/QXWINBaseNode.h"

#include "winimport/QXWINObjectDot.h"
#include "winimport/QXWINTimeInfo.h"

bool QXWINBaseNode::loadFromStorage(QXBasePersistentStorage& storage) {
    loadWINList(storage, "SubnodesBin", m_subNodes);
    loadWINList(storage, "LinkerObjectListBin", m_linkedObjects);
    loadWINList(storage, "ExternalObjectsListBin", m_externalObjects);
    loadWINList(storage, "ResourceListBin", m_resources);
    storage.loadBOOL(m_collapsed, "Collapsed");
    loadWINRef(storage, "layout", m_layout);
    loadWINRef(storage, "CObjectDot", m_objectDot);
    storage.loadBOOL(m_includeInExport, "IncludeInExport");
    storage.loadInt(m_oldLevel, "OldLevel");
    storage.loadInt(m_priority, "Priority");
    storage.loadInt(m_percentComplete, "PercentComplete");
    loadWINRef(storage, "TimeInfo", m_timeInfo);
    return QXWINDisplayableObject::loadFromStorage(storage);
}
