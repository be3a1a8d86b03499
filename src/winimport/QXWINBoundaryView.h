#pragma once

#include "winimport/QXWINBaseView.h"

// The boundary around a node; read, not imported.
class QXWINBoundaryView : public QXWINBaseView {
public:
    QX_PERSISTENT_CLASS(QXWINBoundaryView)

    // A palette reference without palette colour resolves to black.
    std::optional<platform::Color> boundaryColor();
    std::optional<platform::Color> boundaryFillColor();
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

protected:
    void checkColors() override;

private:
    QXWINColorStruct m_boundaryColor, m_boundaryFillColor;
    int32_t m_roundness = 0, m_dashStyle = 0, m_lineWidth = 0;
};
