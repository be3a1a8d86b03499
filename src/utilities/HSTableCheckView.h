#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// A table cell view with an outlet for its check box (not owned: the check box is one of its subviews).
class HSTableCheckView : public platform::View {
public:
    using View::View;
    platform::Button* checkView() const { return m_checkView; }
    void setCheckView(platform::Button* checkView) { m_checkView = checkView; }

private:
    platform::Button* m_checkView = nullptr;
};
