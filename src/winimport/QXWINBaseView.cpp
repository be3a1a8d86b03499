/*
 * Reads the four gaps and two image paths common to views, then lets the displayable base class
 * load its part and give the result. Paths that storage does not yield stay unset.
 */
#include "winimport/QXWINBaseView.h"

bool QXWINBaseView::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadInt(m_leftGap, "LeftGap");
    storage.loadInt(m_topGap, "TopGap");
    storage.loadInt(m_rightGap, "RightGap");
    storage.loadInt(m_bottomGap, "BottomGap");
    if (auto text = storage.loadStringWithPropertyName("BGImagePath"))
        m_bgImagePath = text;
    if (auto text = storage.loadStringWithPropertyName("RelImagePath"))
        m_relImagePath = text;
    return QXWINDisplayableObject::loadFromStorage(storage);
}
