#pragma once

#include "winimport/QXWINObjectRes.h"

// A hyperlink or attachment with a font.
class QXWINTextObjectRes : public QXWINObjectRes {
public:
    QX_PERSISTENT_CLASS(QXWINTextObjectRes)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<std::string> m_fontInfo;
};
