/*
 * Adds no stored property; loading is inherited unchanged from QXWINLayout.
 */
#pragma once

#include "winimport/QXWINLayout.h"

class QXWINLayoutLeftRight : public QXWINLayout {
public:
    QX_PERSISTENT_CLASS(QXWINLayoutLeftRight)
};
