#pragma once

#include "winimport/QXWINBaseNode.h"

class QXWINColorList;
class QXWINStyleGroup;

// The map's root object: its sub nodes are the root branches; it holds the palette, the page settings and
// the level styles.
class QXWINDocumentNode : public QXWINBaseNode {
public:
    QX_PERSISTENT_CLASS(QXWINDocumentNode)

    // Opaque: an alpha below 1 is raised to 1.
    const std::optional<platform::Color>& bgColor() const { return m_bgColor; }
    int32_t horizontalGap() const { return m_horizontalGap; }
    int32_t verticalGap() const { return m_verticalGap; }
    bool showRelations() const { return m_showRelations; }
    bool doWordWrapText() const { return m_wordWrap; }
    const std::optional<std::string>& currentRootStyle() const { return m_currentRootStyle; }
    const std::optional<std::string>& currentDocStyle() const { return m_currentDocStyle; }
    std::shared_ptr<QXWINStyleGroup> style() const { return m_style.lock(); }
    std::shared_ptr<QXWINColorList> colorList() const { return m_colorList.lock(); }
    // The palette's colour of that id; none without palette or entry.
    std::optional<platform::Color> getColorFromStyleId(uint32_t styleId) const;
    int32_t getMacDocumentLayoutIndex() const;

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    QXWINRef<QXWINColorList> m_colorList;
    std::optional<platform::Color> m_bgColor;
    int32_t m_horizontalGap = 0, m_verticalGap = 0;
    bool m_showRelations = false;
    int32_t m_docCenterX = 0, m_docCenterY = 0, m_minNodeWidth = 0, m_minNodeHeight = 0;
    std::optional<std::string> m_tempFilePath;
    bool m_wordWrap = false;
    std::optional<std::string> m_currentRootStyle, m_currentDocStyle;
    QXWINRef<QXWINStyleGroup> m_style;
};
