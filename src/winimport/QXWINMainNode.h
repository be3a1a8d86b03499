/*
 * Adds a background colour and a line colour to a node view; reading the background runs the
 * virtual checkColors first.
 */
#pragma once

#include "winimport/QXWINNodeView.h"

// The shape of a root node.
class QXWINMainNode : public QXWINNodeView {
public:
    QX_PERSISTENT_CLASS(QXWINMainNode)

    std::optional<platform::Color> bgColor();
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

protected:
    void checkColors() override;

private:
    QXWINColorStruct m_bgColor;
    std::optional<platform::Color> m_lineColor;
};
