#pragma once

#include "winimport/QXWINDocumentNode.h"

// The root object of a left-right map.
class QXWINLRDocumentNode : public QXWINDocumentNode {
public:
    QX_PERSISTENT_CLASS(QXWINLRDocumentNode)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    bool m_layoutRight = false;
};
