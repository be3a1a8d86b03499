#pragma once

#include "winimport/QXWINBranchView.h"

// A branch line whose storage label is its line type.
class QXWINMZVLineBranch : public QXWINBranchView {
public:
    QX_PERSISTENT_CLASS(QXWINMZVLineBranch)
};
