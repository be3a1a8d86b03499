/*
 * Loads the line and frame of a floating comment before the text view's properties, and converts
 * the raw colour integers only on request.
 */
#include "winimport/QXWINNoteTextView.h"

#include "utilities/RawRepresentation.h"

platform::Color QXWINNoteTextView::frameColor() const {
    return colorWithRawRGB(static_cast<uint32_t>(m_frameColor));
}

platform::Color QXWINNoteTextView::lineColor() const {
    return colorWithRawRGB(static_cast<uint32_t>(m_lineColor));
}

bool QXWINNoteTextView::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadInt(m_lineWidth, "LineWidth");
    storage.loadInt(m_frameWidth, "FrameWidth");
    storage.loadWinPoint(m_startPnt, "StartPnt");
    storage.loadWinPoint(m_endPnt, "EndPnt");
    storage.loadInt(m_frameColor, "FrameColor");
    // Must stand between the two colour loads, so that the frame colour remains when there is no
    // LineColor.
    m_lineColor = m_frameColor;
    storage.loadInt(m_lineColor, "LineColor");
    return QXWINTextView::loadFromStorage(storage);
}
