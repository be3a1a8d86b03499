/*
 * A link whose target is the address text just as it was loaded, or none if there was no address.
 */
#pragma once

#include "winimport/QXWINObjectLink.h"

// A web address.
class QXWINUrlLink : public QXWINObjectLink {
public:
    QX_PERSISTENT_CLASS(QXWINUrlLink)
    std::optional<std::string> linkTarget() const override { return m_urlPath; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<std::string> m_urlPath;
    bool m_newWindow = false;
};
