/*
 * Reads a further fill colour, the gradient flag and the border roundness before the root node's
 * own properties.
 */
#include "winimport/QXWINMainNodeShapeSquare.h"

bool QXWINMainNodeShapeSquare::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto color = loadRawARGBColor(storage, "BGColorValue1"))
        m_rootColor1 = color;
    storage.loadBOOL(m_gradientIsHrz, "HrzGrade");
    storage.loadInt(m_borderRoundness, "BorderRoundness");
    return QXWINMainNode::loadFromStorage(storage);
}
