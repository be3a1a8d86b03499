/*
 * Loads the connector's end points, colour and width before the image view's own properties.
 */
#include "winimport/QXWINFloatingImageView.h"

#include "utilities/RawRepresentation.h"

platform::Color QXWINFloatingImageView::lineColor() const {
    // The cast keeps the bit pattern, so a negative stored number still works.
    return colorWithRawRGB(static_cast<uint32_t>(m_lineColor));
}

bool QXWINFloatingImageView::loadFromStorage(QXBasePersistentStorage& storage) {
    storage.loadWinPoint(m_startPnt, "StartPnt");
    storage.loadWinPoint(m_endPnt, "EndPnt");
    storage.loadInt(m_lineColor, "LineColor");
    storage.loadInt(m_lineWidth, "LineWidth");
    return QXWINImageView::loadFromStorage(storage);
}
