#pragma once

#include "platform/UITestSupport.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapImageRep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace controltest {

using namespace platform;

// A clock that moves on by `step` seconds each time it is read, so a tracking loop sees time pass.
class SteppingClock : public Clock {
public:
    explicit SteppingClock(double step) : m_step(step) {}
    double now() const override { return m_now += m_step; }
    void waitUntil(double deadline, std::unique_lock<std::mutex>&, std::condition_variable&) override {
        m_now = deadline;
    }

private:
    double m_step;
    mutable double m_now = 0;
};

// A titled 400 x 300 window whose "act:" actions are recorded with the sender's value at the time.
struct ControlWindowTest : ::testing::Test {
    void SetUp() override {
        window = std::make_shared<Window>(Rect{0, 0, 400, 300}, Window::Titled);
        window->makeKeyAndOrderFront();
        window->setActionHandler("act:", [this](UserInterfaceItem* sender) {
            ++actions;
            if (valueOfSender)
                values.push_back(valueOfSender(sender));
        });
    }
    void TearDown() override {
        RunLoop::main().setClock(previousClock);
        uitest::closeAllWindows();
    }
    template <typename T> std::shared_ptr<T> add(std::shared_ptr<T> view, Rect frame) {
        view->setFrame(frame);
        view->setAction("act:");
        window->contentView()->addSubview(view);
        return view;
    }
    // Posts the events that follow a mouse-down, then sends the down at `start`.
    void press(Point start, const std::vector<Event>& following) {
        auto& app = Application::shared();
        for (const Event& event : following)
            app.postEvent(event);
        app.sendEvent(Event::mouseEvent(EventType::LeftMouseDown, start, 0, 0, window.get()));
        app.discardEventsMatchingMask(AnyEventMask);
    }
    Event drag(Point p) const { return Event::mouseEvent(EventType::LeftMouseDragged, p, 0, 0, window.get()); }
    Event up(Point p) const { return Event::mouseEvent(EventType::LeftMouseUp, p, 0, 0, window.get()); }
    Event periodic() const { return Event::mouseEvent(EventType::Periodic, {}, 0, 0, window.get()); }
    void useSteppingClock(double step) { RunLoop::main().setClock(std::make_shared<SteppingClock>(step)); }
    // The pixel under a point of the window's content (y up).
    Color pixel(double x, double y) const {
        window->display();
        const auto& bitmap = *window->backingBitmap();
        return bitmap.colorAtPixel(int(x), int(window->contentView()->frame().height() - 1 - y));
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Clock> previousClock = RunLoop::main().clock();
    int actions = 0;
    std::function<double(UserInterfaceItem*)> valueOfSender;
    std::vector<double> values;
};

inline bool near(const Color& c, const Color& expected, double tolerance = 0.02) {
    return std::abs(c.redComponent() - expected.redComponent()) < tolerance &&
           std::abs(c.greenComponent() - expected.greenComponent()) < tolerance &&
           std::abs(c.blueComponent() - expected.blueComponent()) < tolerance &&
           std::abs(c.alphaComponent() - expected.alphaComponent()) < tolerance;
}

} // namespace controltest
