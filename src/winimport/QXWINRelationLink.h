#pragma once

#include "winimport/QXWINObjectLink.h"

// A connection to a node of the same document.
class QXWINRelationLink : public QXWINObjectLink {
public:
    QX_PERSISTENT_CLASS(QXWINRelationLink)

    // The target node's object id; none without target.
    std::optional<std::string> linkTarget() const override;
    std::shared_ptr<QXPersistentObject> target() const { return m_linkTarget.lock(); }
    const std::optional<platform::Color>& lineColor() const { return m_lineColor; }
    const std::optional<platform::Color>& hoverColor() const { return m_hoverColor; }
    int32_t lineWidth() const { return m_lineWidth; }
    bool addToTarget() const { return m_addToTarget; }

    // "LinkTarget", else the node the GUID "LinkTargetOID" names (directly or as remapped).
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    QXWINRef<QXPersistentObject> m_linkTarget;
    bool m_addToTarget = false;
    std::optional<platform::Color> m_lineColor, m_hoverColor;
    int32_t m_lineWidth = 0;
};
