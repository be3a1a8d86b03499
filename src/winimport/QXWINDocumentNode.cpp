/*
 * Loads the map's root object from storage and answers colour and layout queries from it. Its own
 * properties are read first, then the same storage goes to the base node, whose result is
 * returned.
 */
#include "winimport/QXWINDocumentNode.h"

#include "winimport/QXWINColorList.h"
#include "winimport/QXWINConvertingUtility.h"
#include "winimport/QXWINStyleGroup.h"

std::optional<platform::Color> QXWINDocumentNode::getColorFromStyleId(uint32_t styleId) const {
    auto palette = colorList();
    return palette ? palette->colorForIndex(styleId) : std::nullopt;
}

int32_t QXWINDocumentNode::getMacDocumentLayoutIndex() const {
    return QXWINConvertingUtility::convertWinStorageLabelToDocumentLayoutIndex(originalStorageLabel());
}

bool QXWINDocumentNode::loadFromStorage(QXBasePersistentStorage& storage) {
    loadWINRef(storage, "ColorList", m_colorList);
    if (auto color = loadRawARGBColor(storage, "DocBGColor")) {
        // A raw ARGB value such as 0x80FF0000, half-transparent red, ends up as opaque red.
        m_bgColor = color;
        if (m_bgColor->alphaComponent() < 1)
            m_bgColor = m_bgColor->withAlpha(1);
    }
    storage.loadLong(m_horizontalGap, "HorizontalGap");
    storage.loadLong(m_verticalGap, "VerticalGap");
    storage.loadBOOL(m_showRelations, "ShowRelations");
    storage.loadLong(m_docCenterX, "DocCenterX");
    storage.loadLong(m_docCenterY, "DocCenterY");
    storage.loadInt(m_minNodeWidth, "MinNodeWidth");
    storage.loadInt(m_minNodeHeight, "MinNodeHeight");
    if (auto text = storage.loadStringWithPropertyName("TempFilePath"))
        m_tempFilePath = text;
    storage.loadBOOL(m_wordWrap, "WordWrapText");
    // "DocStyle" is consulted only when "RootStyle" yields no text, and it fills the document
    // style, not the root style.
    if (auto text = storage.loadStringWithPropertyName("RootStyle"))
        m_currentRootStyle = text;
    else if (auto old = storage.loadStringWithPropertyName("DocStyle"))
        m_currentDocStyle = old;
    // Must follow the block above, since it overrides it: with "DocStyle" A and "DocumentStyle" B,
    // B remains.
    if (auto text = storage.loadStringWithPropertyName("DocumentStyle"))
        m_currentDocStyle = text;
    loadWINRef(storage, "Style", m_style);
    return QXWINBaseNode::loadFromStorage(storage);
}
