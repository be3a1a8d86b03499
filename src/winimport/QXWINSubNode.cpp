/*
 * Hands out the colours of a node's shape; each getter runs checkColors() first, so that the
 * background and branch colours are resolved before they are read.
 */
#include "winimport/QXWINSubNode.h"

void QXWINSubNode::checkColors() {
    QXWINNodeView::checkColors();
    resolveColor(m_bgColor);
    resolveColor(m_branchColor);
}

std::optional<platform::Color> QXWINSubNode::bgColor() {
    checkColors();
    return m_bgColor.color();
}

// Gives no colour whatever the node holds, though the call still runs the colour resolution.
std::optional<platform::Color> QXWINSubNode::hooverColor() {
    checkColors();
    return std::nullopt;
}

std::optional<platform::Color> QXWINSubNode::textColor() {
    checkColors();
    return m_textColor.color();
}

std::optional<platform::Color> QXWINSubNode::branchColor() {
    checkColors();
    return m_branchColor.color();
}

std::optional<platform::Color> QXWINSubNode::textBGColor() {
    checkColors();
    return m_textBGColor.color();
}
