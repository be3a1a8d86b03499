#pragma once

#include "winimport/QXWINBaseNode.h"

class QXWINBaseView;

// A node whose views sit in container items (two levels: items, then item objects holding one view each).
class QXWINContainerNode : public QXWINBaseNode {
public:
    QX_PERSISTENT_CLASS(QXWINContainerNode)

    std::vector<std::shared_ptr<QXPersistentObject>> objectList() const { return lockedList(m_objectList); }
    // The first view of the class (or a subclass) found item by item; none when there is none.
    template <class T> std::shared_ptr<T> objectForType() const {
        return std::dynamic_pointer_cast<T>(
            firstBaseView([](const QXPersistentObject& object) { return dynamic_cast<const T*>(&object) != nullptr; }));
    }

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::shared_ptr<QXWINBaseView> firstBaseView(bool (*matches)(const QXPersistentObject&)) const;

    QXWINList m_objectList;
    int32_t m_leftGap = 0, m_topGap = 0, m_rightGap = 0, m_bottomGap = 0, m_arrangement = 0, m_columnsGap = 0;
};
