/*
 * A square shape without data of its own; casts to the square accept it.
 */
#pragma once

#include "winimport/QXWINMainNodeShapeSquare.h"

class QXWINMainNodeShapeSquareRound : public QXWINMainNodeShapeSquare {
public:
    QX_PERSISTENT_CLASS(QXWINMainNodeShapeSquareRound)
};
