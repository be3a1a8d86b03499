/*
 * Loads a root node's background pair and line colour ahead of the base view's properties. The
 * background goes through checkColors on each request, not at load.
 */
#include "winimport/QXWINMainNode.h"

void QXWINMainNode::checkColors() {
    QXWINNodeView::checkColors();
    resolveColor(m_bgColor);
}

std::optional<platform::Color> QXWINMainNode::bgColor() {
    checkColors();
    return m_bgColor.color();
}

bool QXWINMainNode::loadFromStorage(QXBasePersistentStorage& storage) {
    m_bgColor = QXWINColorStruct::loadColorPair(storage, "BG");
    if (auto color = loadRawARGBColor(storage, "LineColor"))
        m_lineColor = color;
    return QXWINNodeView::loadFromStorage(storage);
}
