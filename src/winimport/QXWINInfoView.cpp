/*
 * Loads the box's colours, font and border width, then the displayable object's properties. A
 * colour or font that is not stored keeps its earlier state, which is unset on a new object.
 */
#include "winimport/QXWINInfoView.h"

#include "utilities/QXFontInfo.h"

bool QXWINInfoView::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto color = loadRawRGBColor(storage, "FontColor"))
        m_fontColor = color;
    if (auto color = loadRawRGBColor(storage, "BorderColor"))
        m_borderColor = color;
    if (auto color = loadRawRGBColor(storage, "FillColor"))
        m_fillColor = color;
    if (auto info = storage.loadStringWithPropertyName("Font"))
        m_font = fontWithStringFontInfo(*info);
    storage.loadFloat(m_borderWidth, "BorderWidth");
    return QXWINDisplayableObject::loadFromStorage(storage);
}
