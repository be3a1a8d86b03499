/*
 * Loads a boundary's colours and line values, and resolves the colours only when they are asked
 * for.
 */
#include "winimport/QXWINBoundaryView.h"

void QXWINBoundaryView::checkColors() {
    QXWINBaseView::checkColors();
    // Black is filled in after resolving, and only where a style is set but gave no colour. With
    // neither style nor colour the value stays empty, so the getters can still return none.
    for (QXWINColorStruct* color : {&m_boundaryColor, &m_boundaryFillColor}) {
        resolveColor(*color);
        if (color->style() && !color->color())
            color->setColor(platform::Color::rgb(0, 0, 0));
    }
}

std::optional<platform::Color> QXWINBoundaryView::boundaryColor() {
    checkColors();
    return m_boundaryColor.color();
}

std::optional<platform::Color> QXWINBoundaryView::boundaryFillColor() {
    checkColors();
    return m_boundaryFillColor.color();
}

bool QXWINBoundaryView::loadFromStorage(QXBasePersistentStorage& storage) {
    m_boundaryColor = QXWINColorStruct::loadColorPair(storage, "Boundary");
    m_boundaryFillColor = QXWINColorStruct::loadColorPair(storage, "BoundaryFill");
    storage.loadInt(m_roundness, "BoundaryRoundness");
    storage.loadInt(m_dashStyle, "BoundaryDashStyle");
    storage.loadInt(m_lineWidth, "BoundaryLineWidth");
    return QXWINBaseView::loadFromStorage(storage);
}
