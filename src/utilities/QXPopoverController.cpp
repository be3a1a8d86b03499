#include "utilities/QXPopoverController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/View.h"

using namespace platform;

QXPopoverController::~QXPopoverController() {
    if (m_popover)
        m_popover->setDelegate(nullptr);
}

void QXPopoverController::makePopoverIfNeeded() {
    if (m_popover)
        return;
    m_popover = std::make_shared<Popover>();
    m_popover->setBehavior(Popover::Behavior::Transient);
    m_popover->setDelegate(this);
}

void QXPopoverController::close() {
    if (m_popover)
        m_popover->performClose();
}

void QXPopoverController::showWithPositioningView(View& view, const Rect& rect) {
    makePopoverIfNeeded();
    if (m_view) {
        Rect frame = m_view->frame();
        auto screens = Screen::screens();
        if (frame.height() > MaximumHeightOnSmallScreens &&
            (screens.empty() || Screen::mainScreen().visibleFrame().height() < 800.0))
            m_view->setFrame({frame.origin, {frame.width(), MaximumHeightOnSmallScreens}});
        m_popover->setContentSize(m_view->frame().size);
        m_popover->setContentView(m_view);
    }
    m_popover->showRelativeToRect(rect, view, m_preferedPosition);
}

void QXPopoverController::showWithPositioningView(View& view) {
    showWithPositioningView(view, view.bounds());
}

void QXPopoverController::popoverDidClose(Popover&) {
    // The popover is still inside its close: it is released once that has returned.
    std::shared_ptr<Popover> closed = std::move(m_popover);
    closed->setDelegate(nullptr);
    RunLoop::main().performAtEndOfPass(nullptr, [closed] {});
}
