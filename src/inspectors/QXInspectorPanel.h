#pragma once

#include "platform/ui/Panel.h"

// A borderless floating panel of the floating inspector arrangement, holding panel views stacked from the top.
class QXInspectorPanel : public platform::Panel {
public:
    QXInspectorPanel();

    bool inspectorVisible() const { return m_inspectorVisible; }
    void setInspectorVisible(bool visible) { m_inspectorVisible = visible; }
    // Brought to the front only when it belongs on screen.
    void show();
    void hide() { orderOut(); }

private:
    bool m_inspectorVisible = true;
};
