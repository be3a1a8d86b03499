#pragma once

#include "winimport/QXWINNodeView.h"

// The collapser of a node; its storage label is the collapser type.
class QXWINCollapsedView : public QXWINNodeView {
public:
    QX_PERSISTENT_CLASS(QXWINCollapsedView)
};
