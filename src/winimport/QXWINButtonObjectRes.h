/*
 * Declares a resource object that adds one optional font string to its base.
 */
#pragma once

#include "winimport/QXWINObjectRes.h"

// A button.
class QXWINButtonObjectRes : public QXWINObjectRes {
public:
    QX_PERSISTENT_CLASS(QXWINButtonObjectRes)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<std::string> m_fontInfo;
};
