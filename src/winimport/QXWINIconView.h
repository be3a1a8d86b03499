#pragma once

#include "winimport/QXWINNodeView.h"
#include "winimport/WinValueTypes.h"

// The icons of a node.
class QXWINIconView : public QXWINNodeView {
public:
    QX_PERSISTENT_CLASS(QXWINIconView)

    // "Icons" split at ";", empty parts dropped, each without its extension and in upper case.
    const std::vector<std::string>& icons() const { return m_icons; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::vector<std::string> m_icons;
    tagSIZE m_iconSize;
};
