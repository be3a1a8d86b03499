#pragma once

#include "winimport/QXWINBaseView.h"

// A view that draws part of a node.
class QXWINNodeView : public QXWINBaseView {
public:
    QX_PERSISTENT_CLASS(QXWINNodeView)
};
