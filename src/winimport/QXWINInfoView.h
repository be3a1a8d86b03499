/*
 * Keeps the box's colours and font as optionals, so one that was never stored differs from a
 * stored black; the border width has no such state and starts at 0.
 */
#pragma once

#include "winimport/QXWINDisplayableObject.h"

#include "platform/graphics/Font.h"

// The information box of a node; read, not imported.
class QXWINInfoView : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINInfoView)

    const std::optional<platform::Color>& borderColor() const { return m_borderColor; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<platform::Color> m_fontColor, m_borderColor, m_fillColor;
    std::optional<platform::Font> m_font;
    float m_borderWidth = 0;
};
