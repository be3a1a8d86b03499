#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <vector>

// A borderless, untitled box that enables or disables every control inside it, at any depth, and takes
// the clicks itself while disabled.
class HSControlsFrameBox : public platform::View {
public:
    explicit HSControlsFrameBox(platform::Rect frame = {}) : View(frame) {}

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    static void setEnabled(bool enabled, const std::vector<std::shared_ptr<platform::View>>& views);
    platform::View* hitTest(platform::Point point) override;
    // Clicks that reach the box end here.
    void mouseDown(const platform::Event&) override {}

private:
    bool m_enabled = true;
};
