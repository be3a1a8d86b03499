#pragma once

#include "platform/ui/Window.h"

#include <memory>

namespace platform {
class Timer;
}

// The borderless window of an info tag: floats at the pop-up-menu level, stays on its screen when shown
// and can fade out.
class HSInfoTagWindow : public platform::Window {
public:
    static constexpr int64_t PopUpMenuLevel = 101;

    explicit HSInfoTagWindow(platform::Rect contentRect);
    ~HSInfoTagWindow() override;

    int64_t level() const { return PopUpMenuLevel; }
    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeMainWindow() const override { return false; }
    float alphaValue() const { return m_alpha; }
    void setAlphaValue(float alpha) { m_alpha = alpha; }
    bool hasShadow() const { return true; }
    bool isFadingOut() const { return m_fadeOutTimer != nullptr; }
    float fadeOutStep() const { return m_fadeOutStep; }
    float fadeOutInterval() const { return m_fadeOutInterval; }

    // Each tick of 0.01 s takes 0.03 off the alpha; the window closes when nothing would remain.
    void fadeOut();
    // Stop any fade (restoring the alpha), move the frame onto its screen, then show.
    void orderFront();
    void makeKeyAndOrderFront();
    void close();

    // The frame moved wholly onto the screen on each axis where the screen is the larger: the far edge 5
    // points inside, then the near edge no further out than the screen's.
    static platform::Rect frameKeptOnScreen(platform::Rect frame, const platform::Rect& screen);

private:
    void fadeOutTick();
    void stopFadeOut();
    void adjustFrameToScreen();

    float m_fadeOutStep = 0.03f;
    float m_fadeOutInterval = 0.01f;
    float m_alpha = 1.0f;
    float m_storedAlphaValue = 1.0f;
    std::shared_ptr<platform::Timer> m_fadeOutTimer;
};
