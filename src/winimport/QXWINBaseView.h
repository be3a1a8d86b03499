#pragma once

#include "winimport/QXWINDisplayableObject.h"

// Base of every node view, branch line and boundary.
class QXWINBaseView : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINBaseView)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    int32_t m_leftGap = 0, m_topGap = 0, m_rightGap = 0, m_bottomGap = 0;
    std::optional<std::string> m_bgImagePath, m_relImagePath;
};
