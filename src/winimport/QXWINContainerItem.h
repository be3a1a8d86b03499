#pragma once

#include "winimport/QXWINDisplayableObject.h"

// One container item of a node: item objects, each holding one view.
class QXWINContainerItem : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINContainerItem)

    std::vector<std::shared_ptr<QXPersistentObject>> objectList() const { return lockedList(m_objectList); }
    // The first contained object of the class (or a subclass), walking the item objects in order.
    template <class T> std::shared_ptr<T> objectForType() const {
        return std::dynamic_pointer_cast<T>(firstObjectMatching(
            [](const QXPersistentObject& object) { return dynamic_cast<const T*>(&object) != nullptr; }));
    }
    std::shared_ptr<QXPersistentObject> firstObjectMatching(bool (*matches)(const QXPersistentObject&)) const;

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    int32_t m_index = 0, m_maxWidth = 0;
    QXWINList m_objectList;
};
