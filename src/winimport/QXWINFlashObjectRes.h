/*
 * Extends the attachment with a width and height, both 0 until loading sets them.
 */
#pragma once

#include "winimport/QXWINObjectRes.h"

// A Flash attachment.
class QXWINFlashObjectRes : public QXWINObjectRes {
public:
    QX_PERSISTENT_CLASS(QXWINFlashObjectRes)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    int32_t m_flashWidth = 0, m_flashHeight = 0;
};
