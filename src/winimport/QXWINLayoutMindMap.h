/*
 * Extends the left-right layout with a branch count that is 0 until loaded.
 */
#pragma once

#include "winimport/QXWINLayoutLeftRight.h"

class QXWINLayoutMindMap : public QXWINLayoutLeftRight {
public:
    QX_PERSISTENT_CLASS(QXWINLayoutMindMap)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    int32_t m_branchCount = 0;
};
