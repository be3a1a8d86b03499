#pragma once

#include "winimport/QXPersistentObject.h"

// The time scale of a Windows-edition document: its storage label is its meaning.
class QXWINTimeType : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXWINTimeType)
};
