/*
 * Describes a branch line by two points and a colour that is resolved when branchColor() is
 * called.
 */
#pragma once

#include "winimport/QXWINBaseView.h"
#include "winimport/WinValueTypes.h"

// The line from a node to its parent.
class QXWINBranchView : public QXWINBaseView {
public:
    QX_PERSISTENT_CLASS(QXWINBranchView)

    std::optional<platform::Color> branchColor();
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

protected:
    // Overrides must call the base version too, so that inherited colours are resolved.
    void checkColors() override;

private:
    tagPOINT m_startPnt, m_endPnt;
    QXWINColorStruct m_branchColor;
};
