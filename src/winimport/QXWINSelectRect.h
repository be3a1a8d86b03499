#pragma once

#include "winimport/QXWINDisplayableObject.h"

// The selection rectangle of an object; no properties of its own.
class QXWINSelectRect : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINSelectRect)
};
