/*
 * Reads the border colour, if there is one, before the base collapsed view's properties.
 */
#include "winimport/QXWINRoundCollapsedView.h"

bool QXWINRoundCollapsedView::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto color = loadRawRGBColor(storage, "CollapsedBorderColor"))
        m_collapsedBorderColor = color;
    return QXWINMMCollapsedView::loadFromStorage(storage);
}
