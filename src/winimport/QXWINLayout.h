#pragma once

#include "winimport/QXPersistentObject.h"

// The layout object of a node; read, not imported.
class QXWINLayout : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXWINLayout)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    bool m_layoutEnabled = false;
};
