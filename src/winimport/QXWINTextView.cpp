/*
 * Loads a node's text, font, colours and wrapping values, and serves the two colours after
 * resolving them. Each colour getter goes through checkColors(), which lets the base class resolve
 * its own colours first.
 */
#include "winimport/QXWINTextView.h"

#include "utilities/QXFontInfo.h"

std::optional<platform::Color> QXWINTextView::bgColor() {
    checkColors();
    return m_bgColor.color();
}

std::optional<platform::Color> QXWINTextView::textColor() {
    checkColors();
    return m_textColor.color();
}

void QXWINTextView::checkColors() {
    QXWINNodeView::checkColors();
    resolveColor(m_bgColor);
    resolveColor(m_textColor);
}

bool QXWINTextView::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("Text"))
        m_text = text;
    // The font arrives as one text and is parsed here; without that text m_textFont is left as it
    // was.
    if (auto info = storage.loadStringWithPropertyName("FontInfo"))
        m_textFont = fontWithStringFontInfo(*info);
    m_bgColor = QXWINColorStruct::loadColorPair(storage, "BG");
    m_textColor = QXWINColorStruct::loadColorPair(storage, "Text");
    storage.loadBOOL(m_doWordWrap, "DoWordWrap");
    storage.loadInt(m_maxWidthBeforeWrap, "MaxWidthBeforeWrap");
    storage.loadInt(m_align, "Align");
    return QXWINNodeView::loadFromStorage(storage);
}
