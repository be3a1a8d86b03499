/*
 * Extends the root node with a gradient fill and rounded borders; QXWINNode casts to this type to
 * learn them.
 */
#pragma once

#include "winimport/QXWINMainNode.h"

// A square root shape with a two-colour fill.
class QXWINMainNodeShapeSquare : public QXWINMainNode {
public:
    QX_PERSISTENT_CLASS(QXWINMainNodeShapeSquare)

    const std::optional<platform::Color>& rootColor1() const { return m_rootColor1; }
    bool gradientIsHrz() const { return m_gradientIsHrz; }
    int32_t borderRoundness() const { return m_borderRoundness; }
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    // None until a load finds it; the other fill colour is the inherited bgColor.
    std::optional<platform::Color> m_rootColor1;
    bool m_gradientIsHrz = false;
    int32_t m_borderRoundness = 0;
};
