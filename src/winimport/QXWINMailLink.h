/*
 * A mail link hands its loaded address straight back as the link target; without an address the
 * target is none.
 */
#pragma once

#include "winimport/QXWINObjectLink.h"

// An e-mail address.
class QXWINMailLink : public QXWINObjectLink {
public:
    QX_PERSISTENT_CLASS(QXWINMailLink)
    std::optional<std::string> linkTarget() const override { return m_addressPath; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<std::string> m_addressPath;
};
