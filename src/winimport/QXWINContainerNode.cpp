/*
 * Loads a node's container items and gaps, and finds a view by asking each item in turn. The type
 * test comes from the header's template and is passed down unchanged to the item's own search.
 */
#include "winimport/QXWINContainerNode.h"

#include "winimport/QXWINBaseView.h"
#include "winimport/QXWINContainerItem.h"

std::shared_ptr<QXWINBaseView> QXWINContainerNode::firstBaseView(bool (*matches)(const QXPersistentObject&)) const {
    for (const auto& entry : objectList()) {
        auto item = std::dynamic_pointer_cast<QXWINContainerItem>(entry);
        if (!item)
            continue;
        // An item offers only its first match; if that is not a view, the search goes on with the
        // next item.
        if (auto view = std::dynamic_pointer_cast<QXWINBaseView>(item->firstObjectMatching(matches)))
            return view;
    }
    return nullptr;
}

bool QXWINContainerNode::loadFromStorage(QXBasePersistentStorage& storage) {
    loadWINList(storage, "ObjectListBin", m_objectList);
    storage.loadInt(m_leftGap, "LeftGap");
    storage.loadInt(m_topGap, "TopGap");
    storage.loadInt(m_rightGap, "RightGap");
    storage.loadInt(m_bottomGap, "BottomGap");
    storage.loadInt(m_arrangement, "arrangement");
    storage.loadInt(m_columnsGap, "ColumnsGap");
    return QXWINBaseNode::loadFromStorage(storage);
}
