/*
 * Loads a list of wrapper objects and searches it for the first contained object that a predicate
 * accepts. Entries of another type and wrappers holding nothing are skipped. The header's template
 * supplies the predicate as a type test without captures.
 */
#include "winimport/QXWINContainerItem.h"

#include "winimport/QXWINItemObject.h"

std::shared_ptr<QXPersistentObject>
QXWINContainerItem::firstObjectMatching(bool (*matches)(const QXPersistentObject&)) const {
    for (const auto& entry : objectList()) {
        auto item = std::dynamic_pointer_cast<QXWINItemObject>(entry);
        if (!item)
            continue;
        auto contained = item->getObject();
        if (contained && matches(*contained))
            return contained;
    }
    return nullptr;
}

bool QXWINContainerItem::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadInt(m_index, "index");
    loadWINList(storage, "ObjectListBin", m_objectList);
    storage.loadInt(m_maxWidth, "MaxWidth");
    return QXWINDisplayableObject::loadFromStorage(storage);
}
