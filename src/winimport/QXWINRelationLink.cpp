/*
 * Finds the target of a connection while loading, by direct reference first and by GUID second,
 * and reports it as an object id.
 */
#include "winimport/QXWINRelationLink.h"

#include "winimport/QXBasePersistentStorageManager.h"
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/WinGuid.h"

std::optional<std::string> QXWINRelationLink::linkTarget() const {
    auto node = target();
    return node ? std::optional<std::string>(node->objectId()) : std::nullopt;
}

bool QXWINRelationLink::loadFromStorage(QXBasePersistentStorage& storage) {
    auto node = storage.loadObjectRefWithPropertyName("LinkTarget");
    if (!node) {
        tagGUID guid;
        if (storage.loadWinGuid(guid, "LinkTargetOID")) {
            const std::string id = stringWithWinGUID(guid);
            node = pom() ? pom()->getObjectById(id) : nullptr;
            // The object manager is asked for the id as stored; only if that fails does the
            // storage manager look up the remapped id.
            if (!node && storage.storageManager())
                node = storage.storageManager()->getObjectById(storage.storageManager()->getRemappedId(id));
        }
        // Set whenever the direct reference is missing, even if the GUID finds no node either.
        m_addToTarget = true;
    }
    m_linkTarget = node;
    if (auto color = loadRawRGBColor(storage, "LineColor"))
        m_lineColor = color;
    if (auto color = loadRawRGBColor(storage, "HoverColor"))
        m_hoverColor = color;
    storage.loadInt(m_lineWidth, "LineWidth");
    return QXWINObjectLink::loadFromStorage(storage);
}
