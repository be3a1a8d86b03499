#include "utilities/HSPopoverController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Screen.h"
#include "utilities/HSPopoverBackView.h"
#include "utilities/HSPopoverWindow.h"

using namespace platform;

namespace {
HSPopoverController* s_sharedPopover = nullptr;
std::unique_ptr<HSPopoverController> s_ownedPopover;
constexpr double Margin = HSPopoverBackView::frameWidth + HSPopoverBackView::arrowHeight;
} // namespace

HSPopoverController& HSPopoverController::sharedInstance() {
    if (!s_sharedPopover)
        s_ownedPopover = std::make_unique<HSPopoverController>();
    return *s_sharedPopover;
}

HSPopoverController::HSPopoverController() {
    if (!s_sharedPopover)
        s_sharedPopover = this;
}

HSPopoverController::~HSPopoverController() {
    if (m_resignToken)
        NotificationCenter::defaultCenter().removeObserverWithToken(m_resignToken);
    if (s_sharedPopover == this)
        s_sharedPopover = nullptr;
}

HSPopoverBackView& HSPopoverController::frameView() {
    if (!m_frameView)
        m_frameView = std::make_shared<HSPopoverBackView>(Rect{0, 0, 60, 60});
    return *m_frameView;
}

HSPopoverWindow& HSPopoverController::window() {
    if (!m_window) {
        m_window = std::make_shared<HSPopoverWindow>(Rect{0, 0, 60, 60});
        auto content = std::make_shared<View>(Rect{0, 0, 60, 60});
        m_window->setContentView(content);
        frameView().setFrame({0, 0, 60, 60});
        m_frameView->setAutoresizesSubviews(true);
        m_frameView->removeFromSuperview();
        content->addSubview(m_frameView);
        m_resignToken =
            NotificationCenter::defaultCenter().addObserver(this, WindowDidResignKeyNotification, m_window.get(),
                                                            [this](const Notification&) { dismissPopoverAnimated(); });
    }
    return *m_window;
}

void HSPopoverController::setContentView(std::shared_ptr<View> view) {
    if (view == m_contentView)
        return;
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = std::move(view);
    if (!m_contentView)
        return;
    HSPopoverWindow& window = this->window();
    Size size = m_contentView->frame().size;
    Rect frame{0, 0, size.width + 2 * Margin, size.height + 2 * Margin};
    window.setFrame({window.frame().origin, frame.size}, false);
    frameView().removeFromSuperview();
    m_frameView->setFrame(frame);
    m_contentView->setFrameOrigin({Margin, Margin});
    window.contentView()->addSubview(m_frameView);
    window.contentView()->addSubview(m_contentView);
}

void HSPopoverController::setContentInspector(std::shared_ptr<HSPopoverInspector> inspector) {
    if (inspector == m_controller)
        return;
    m_controller = std::move(inspector);
    setContentView(m_controller ? m_controller->popoverView() : nullptr);
}

bool HSPopoverController::popoverVisible() {
    return window().isVisible();
}

int32_t HSPopoverController::popoverArrowDirection() const {
    return m_frameView ? m_frameView->arrowDirection() : 0;
}

Rect HSPopoverController::screenRectForRect(const Rect& rect, const View* view) {
    if (!view || !view->window())
        return {};
    Rect inWindow = view->convertRectToView(rect, nullptr);
    return {view->window()->convertPointToScreen(inWindow.origin), inWindow.size};
}

HSPopoverController::Placement HSPopoverController::placementForRect(const Rect& r, Size size, const Rect& screen) {
    const double A = HSPopoverBackView::arrowHeight, B = HSPopoverBackView::arrowWidth;
    const double w = size.width, h = size.height;
    const double cx = r.minX() + r.width() / 2, cy = r.minY() + r.height() / 2;
    struct Candidate {
        int32_t direction;
        Point origin;
        Rect core;
    };
    auto candidate = [&](int32_t direction, Point o) -> Candidate {
        switch (direction) {
        case HSPopoverBackView::Top:
            return {direction, o, {o.x + A, o.y + A, w - 2 * A, h - A}};
        case HSPopoverBackView::Left:
            return {direction, o, {o.x, o.y + A, w - A, h - 2 * A}};
        case HSPopoverBackView::Right:
            return {direction, o, {o.x + A, o.y + A, w - A, h - 2 * A}};
        default:
            return {direction, o, {o.x + A, o.y, w - 2 * A, h - A}};
        }
    };
    const Candidate candidates[] = {
        candidate(HSPopoverBackView::Top, {cx - w / 2, r.minY() - h}),
        candidate(HSPopoverBackView::Left, {r.maxX(), cy - h / 2}),
        candidate(HSPopoverBackView::Right, {r.minX() - w, cy - h / 2}),
        candidate(HSPopoverBackView::Bottom, {cx - w / 2, r.maxY()}),
    };
    for (const auto& c : candidates) {
        Rect k = c.core;
        Rect i = k.intersection(screen);
        bool vertical = c.direction == HSPopoverBackView::Top || c.direction == HSPopoverBackView::Bottom;
        if (vertical) {
            float d = float(k.width() - i.width());
            if (i.height() >= k.height() && d < k.width() / 2 - B / 2) {
                float offset = k.minX() < i.minX() ? d : -d;
                return {c.direction, offset, {c.origin.x + offset, c.origin.y}, true};
            }
        } else {
            float d = float(k.height() - i.height());
            if (i.width() >= k.width() && d < k.height() / 2 - B / 2) {
                float offset = k.minY() < i.minY() ? d : -d;
                return {c.direction, offset, {c.origin.x, c.origin.y + offset}, true};
            }
        }
    }
    return {0, 0, candidates[3].origin, false};
}

Point HSPopoverController::constructPopoverForRect(const Rect& screenRect) {
    Placement placement = placementForRect(screenRect, window().frame().size, Screen::mainScreen().frame());
    if (placement.taken) {
        frameView().setArrowDirection(placement.arrowDirection);
        m_frameView->setArrowOffset(placement.arrowOffset);
    }
    return placement.origin;
}

void HSPopoverController::present(const Rect& screenRect) {
    Point origin = constructPopoverForRect(screenRect);
    window().setFrameOrigin(origin);
    m_window->makeKeyAndOrderFront();
}

void HSPopoverController::presentPopoverFromRect(const Rect& rect, View& view, bool) {
    present(screenRectForRect(rect, &view));
}

void HSPopoverController::presentPopoverFromRect(const Rect& rect, Window& window, bool) {
    if (popoverVisible())
        dismissPopoverAnimated();
    present({window.convertPointToScreen(rect.origin), rect.size});
}

void HSPopoverController::dismissPopoverAnimated(bool) {
    NotificationCenter::defaultCenter().post(HSPopoverWillHideNotification, this);
    auto window = m_window;
    if (m_resignToken) {
        NotificationCenter::defaultCenter().removeObserverWithToken(m_resignToken);
        m_resignToken = 0;
    }
    if (window)
        window->close();
    m_controller.reset();
    setContentView(nullptr);
    if (m_frameView)
        m_frameView->removeFromSuperview();
    m_window.reset();
    NotificationCenter::defaultCenter().post(HSPopoverDidHideNotification, this);
}
