#pragma once

#include "winimport/QXWINImageView.h"
#include "winimport/WinValueTypes.h"

// A floating picture: an image view with a connector.
class QXWINFloatingImageView : public QXWINImageView {
public:
    QX_PERSISTENT_CLASS(QXWINFloatingImageView)

    // Raw RGB, black when not stored.
    platform::Color lineColor() const;
    int32_t lineWidth() const { return m_lineWidth; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    tagPOINT m_startPnt, m_endPnt;
    int32_t m_lineColor = 0, m_lineWidth = 0;
};
