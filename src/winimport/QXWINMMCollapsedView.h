/*
 * Adds no data or behaviour to QXWINCollapsedView beyond its own persistent class.
 */
#pragma once

#include "winimport/QXWINCollapsedView.h"

class QXWINMMCollapsedView : public QXWINCollapsedView {
public:
    QX_PERSISTENT_CLASS(QXWINMMCollapsedView)
};
