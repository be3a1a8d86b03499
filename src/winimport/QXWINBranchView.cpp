/*
 * Loads a branch line's end points and colour, and resolves the colour on request.
 */
#include "winimport/QXWINBranchView.h"

void QXWINBranchView::checkColors() {
    QXWINBaseView::checkColors();
    resolveColor(m_branchColor);
}

// Unlike the boundary colours, an unresolved one gets no black default, so the result may be
// empty.
std::optional<platform::Color> QXWINBranchView::branchColor() {
    checkColors();
    return m_branchColor.color();
}

bool QXWINBranchView::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadWinPoint(m_startPnt, "StartPnt");
    storage.loadWinPoint(m_endPnt, "EndPnt");
    m_branchColor = QXWINColorStruct::loadColorPair(storage, "Branch");
    return QXWINBaseView::loadFromStorage(storage);
}
