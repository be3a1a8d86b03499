/*
 * Gives the collapsed view a border colour, which stays none until a load finds one.
 */
#pragma once

#include "winimport/QXWINMMCollapsedView.h"

class QXWINRoundCollapsedView : public QXWINMMCollapsedView {
public:
    QX_PERSISTENT_CLASS(QXWINRoundCollapsedView)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<platform::Color> m_collapsedBorderColor;
};
