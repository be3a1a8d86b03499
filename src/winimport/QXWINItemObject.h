#pragma once

#include "winimport/QXWINLoading.h"

// One entry of a container item: the view it holds.
class QXWINItemObject : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXWINItemObject)

    std::shared_ptr<QXPersistentObject> getObject() const { return m_containedObject.lock(); }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    int32_t m_arrange = 0, m_gapToNextObject = 0;
    QXWINRef<QXPersistentObject> m_containedObject;
};
