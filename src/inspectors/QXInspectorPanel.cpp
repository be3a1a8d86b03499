/*
 * Sets up a borderless floating panel that becomes key only if needed and comes forward only while
 * marked visible.
 */
#include "inspectors/QXInspectorPanel.h"

QXInspectorPanel::QXInspectorPanel() : Panel({0, 0, 0, 0}, Borderless) {
    setFloatingPanel(true);
    setBecomesKeyOnlyIfNeeded(true);
    setWorksWhenModal(false);
    setAcceptsMouseMovedEvents(true);
    setBackgroundColor(platform::Color::gray(0.93));
}

void QXInspectorPanel::show() {
    if (m_inspectorVisible)
        orderFront();
}
