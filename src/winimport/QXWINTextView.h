/*
 * Keeps the text, font, colours and wrapping values of a text view. Text and font are plain reads,
 * while the colour getters are not const because they resolve the stored colours on the way.
 */
#pragma once

#include "winimport/QXWINNodeView.h"

#include "platform/graphics/Font.h"

// The text of a node; also the base of floating comments.
class QXWINTextView : public QXWINNodeView {
public:
    QX_PERSISTENT_CLASS(QXWINTextView)

    const std::optional<std::string>& text() const { return m_text; }
    const std::optional<platform::Font>& textFont() const { return m_textFont; }
    std::optional<platform::Color> bgColor();
    std::optional<platform::Color> textColor();

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

protected:
    void checkColors() override;

private:
    // Empty when no "Text" property was loaded.
    std::optional<std::string> m_text;
    std::optional<platform::Font> m_textFont;
    QXWINColorStruct m_bgColor{false, 0, std::nullopt}, m_textColor{false, 0, std::nullopt};
    bool m_doWordWrap = false;
    int32_t m_maxWidthBeforeWrap = 0, m_align = 0;
};
