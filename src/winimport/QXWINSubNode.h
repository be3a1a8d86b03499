#pragma once

#include "winimport/QXWINNodeView.h"

// The shape of an ordinary node: palette colours 5 (background), 6 (text) and 2 (branch) unless resolved.
class QXWINSubNode : public QXWINNodeView {
public:
    QX_PERSISTENT_CLASS(QXWINSubNode)

    std::optional<platform::Color> bgColor();
    std::optional<platform::Color> hooverColor();
    std::optional<platform::Color> textColor();
    std::optional<platform::Color> branchColor();
    std::optional<platform::Color> textBGColor();

protected:
    void checkColors() override;

private:
    QXWINColorStruct m_bgColor{true, 5, std::nullopt}, m_textColor{true, 6, std::nullopt},
        m_branchColor{true, 2, std::nullopt}, m_textBGColor{false, 0, std::nullopt};
};
