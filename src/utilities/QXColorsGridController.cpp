#include "utilities/QXColorsGridController.h"

#include "platform/foundation/RunLoop.h"

using namespace platform;

QXColorsGridController& QXColorsGridController::sharedColorController() {
    static QXColorsGridController controller;
    return controller;
}

QXColorsGridController::QXColorsGridController() : m_pane(std::make_shared<HSColorPane>(Rect{0, 0, 256, 128})) {
    m_pane->setDelegate(this);
}

QXColorsGridController::~QXColorsGridController() {
    if (m_popover)
        m_popover->setDelegate(nullptr);
}

void QXColorsGridController::editColor(const Color& color, View& positioningView) {
    if (!m_popover) {
        m_popover = std::make_shared<Popover>();
        m_popover->setContentView(m_pane);
        m_popover->setContentSize(m_pane->frame().size);
        m_popover->setBehavior(Popover::Behavior::Transient);
        m_popover->setDelegate(this);
    }
    m_pane->selectColor(color);
    m_popover->showRelativeToRect(positioningView.bounds(), positioningView, RectEdge::MinY);
}

void QXColorsGridController::close() {
    if (m_popover)
        m_popover->performClose();
}

void QXColorsGridController::popoverDidClose(Popover&) {
    // Released once the popover's own close has returned.
    std::shared_ptr<Popover> closed = std::move(m_popover);
    closed->setDelegate(nullptr);
    RunLoop::main().performAtEndOfPass(nullptr, [closed] {});
    m_delegate = nullptr;
}

void QXColorsGridController::colorPaneDidChangeColor(HSColorPane&, const Color& color) {
    if (m_delegate)
        m_delegate->colorControllerDidChooseColor(*this, color);
    close();
}
