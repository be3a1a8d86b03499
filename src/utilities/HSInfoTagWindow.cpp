#include "utilities/HSInfoTagWindow.h"

#include "platform/foundation/Timer.h"
#include "platform/graphics/Screen.h"

using namespace platform;

HSInfoTagWindow::HSInfoTagWindow(Rect contentRect) : Window(contentRect, Borderless) {
    setBackgroundColor(Color::clearColor());
}

HSInfoTagWindow::~HSInfoTagWindow() {
    if (m_fadeOutTimer)
        m_fadeOutTimer->invalidate();
}

void HSInfoTagWindow::fadeOut() {
    if (m_fadeOutTimer)
        return;
    m_storedAlphaValue = m_alpha;
    m_fadeOutTimer = Timer::scheduledTimer(m_fadeOutInterval, true, [this](Timer&) { fadeOutTick(); });
}

void HSInfoTagWindow::fadeOutTick() {
    float alpha = m_alpha - m_fadeOutStep;
    if (alpha > 0)
        m_alpha = alpha;
    else
        close();
}

void HSInfoTagWindow::stopFadeOut() {
    if (!m_fadeOutTimer)
        return;
    m_fadeOutTimer->invalidate();
    m_fadeOutTimer.reset();
    m_alpha = m_storedAlphaValue;
}

Rect HSInfoTagWindow::frameKeptOnScreen(Rect f, const Rect& s) {
    if (s.width() > f.width()) {
        if (f.maxX() > s.maxX())
            f.origin.x -= f.maxX() - s.maxX() + 5.0;
        if (f.minX() < s.minX())
            f.origin.x = s.minX();
    }
    if (s.height() > f.height()) {
        if (f.maxY() > s.maxY())
            f.origin.y -= f.maxY() - s.maxY() + 5.0;
        if (f.minY() < s.minY())
            f.origin.y = s.minY();
    }
    return f;
}

void HSInfoTagWindow::adjustFrameToScreen() {
    // The screen holding the frame's centre, else the main screen.
    Rect screenFrame = Screen::mainScreen().frame();
    Point centre{frame().midX(), frame().midY()};
    for (const auto& screen : Screen::screens())
        if (screen.frame().contains(centre))
            screenFrame = screen.frame();
    setFrame(frameKeptOnScreen(frame(), screenFrame), false);
}

void HSInfoTagWindow::orderFront() {
    stopFadeOut();
    adjustFrameToScreen();
    Window::orderFront();
}

void HSInfoTagWindow::makeKeyAndOrderFront() {
    stopFadeOut();
    adjustFrameToScreen();
    Window::makeKeyAndOrderFront();
}

void HSInfoTagWindow::close() {
    // Kept for the next showing, so the fade is undone.
    Window::orderOut();
    stopFadeOut();
}
