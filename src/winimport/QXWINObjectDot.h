#pragma once

#include "winimport/QXWINDisplayableObject.h"

// The dot of a node; no properties of its own.
class QXWINObjectDot : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINObjectDot)
};
