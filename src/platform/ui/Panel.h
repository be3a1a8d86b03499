#pragma once

#include "platform/ui/Window.h"

namespace platform {

// A window that serves another: it never becomes main, may take key status only when needed, may float
// above documents and may keep working while a modal session runs.
class Panel : public Window {
public:
    Panel(Rect contentRect, uint64_t styleMask) : Window(contentRect, styleMask) {}

    bool isFloatingPanel() const { return m_floating; }
    void setFloatingPanel(bool floating) { m_floating = floating; }
    bool becomesKeyOnlyIfNeeded() const { return m_keyOnlyIfNeeded; }
    void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) { m_keyOnlyIfNeeded = onlyIfNeeded; }
    bool worksWhenModal() const { return m_worksWhenModal; }
    void setWorksWhenModal(bool works) { m_worksWhenModal = works; }
    bool hidesOnDeactivate() const { return m_hidesOnDeactivate; }
    void setHidesOnDeactivate(bool hides) { m_hidesOnDeactivate = hides; }

    bool canBecomeKeyWindow() const override { return !m_keyOnlyIfNeeded || firstResponder() != this; }
    bool canBecomeMainWindow() const override { return false; }

private:
    bool m_floating = false;
    bool m_keyOnlyIfNeeded = false;
    bool m_hidesOnDeactivate = false;
};

} // namespace platform
