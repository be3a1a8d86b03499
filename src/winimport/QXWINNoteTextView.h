#pragma once

#include "winimport/QXWINTextView.h"
#include "winimport/WinValueTypes.h"

// A floating comment: a text view with a connector line and a frame.
class QXWINNoteTextView : public QXWINTextView {
public:
    QX_PERSISTENT_CLASS(QXWINNoteTextView)

    int32_t lineWidth() const { return m_lineWidth; }
    int32_t frameWidth() const { return m_frameWidth; }
    // Raw RGB; the line colour defaults to the frame colour, which defaults to black.
    platform::Color frameColor() const;
    platform::Color lineColor() const;

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    int32_t m_lineWidth = 0, m_frameWidth = 0;
    tagPOINT m_startPnt, m_endPnt;
    int32_t m_frameColor = 0, m_lineColor = 0;
};
