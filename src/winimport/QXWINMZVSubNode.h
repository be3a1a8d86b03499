#pragma once

#include "winimport/QXWINSubNode.h"

// A sub-node shape with a line width (1 when not stored).
class QXWINMZVSubNode : public QXWINSubNode {
public:
    QX_PERSISTENT_CLASS(QXWINMZVSubNode)

    int32_t lineWidth() const { return m_lineWidth; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    int32_t m_lineWidth = 1;
};
