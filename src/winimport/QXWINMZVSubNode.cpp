/*
 * Reads the line width, then the general sub node's properties.
 */
#include "winimport/QXWINMZVSubNode.h"

bool QXWINMZVSubNode::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadInt(m_lineWidth, "LineWidth");
    return QXWINSubNode::loadFromStorage(storage);
}
