#include "views/QXZoomViewController.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The strip's background: the window background with a line along its top.
class ZoomStripView : public platform::View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
    void drawRect(const platform::Rect& dirty) override {
        platform::controlLook::windowBackground().setFill();
        platform::BezierPath::fillRect(dirty);
        platform::Color::gray(0.8).setFill();
        platform::BezierPath::fillRect({bounds().minX(), bounds().minY(), bounds().width(), 1});
    }
};

// Sends the strip's actions to the delegate.
class ZoomTarget : public platform::Responder {
public:
    explicit ZoomTarget(QXZoomViewController& controller) {
        setActionHandler("zoomIn:", [&controller](auto*) {
            if (auto* delegate = controller.delegate())
                delegate->zoomIn();
        });
        setActionHandler("zoomOut:", [&controller](auto*) {
            if (auto* delegate = controller.delegate())
                delegate->zoomOut();
        });
        setActionHandler("fitAction:", [&controller](auto*) {
            if (auto* delegate = controller.delegate())
                delegate->scaleToFit();
        });
        setActionHandler("zoomField:", [&controller](auto*) {
            const std::string text = controller.zoomField().stringValue();
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (end != text.c_str())
                controller.setZoomValue(std::ceil(value));
            else
                controller.update();
        });
    }
};

} // namespace

QXZoomViewController::QXZoomViewController() {
    m_target = std::make_shared<ZoomTarget>(*this);
    m_zoomView = std::make_shared<ZoomStripView>(platform::Rect{0, 0, 200, height()});
    // Each control as wide as its text needs in the interface font, never narrower than its usual width.
    double x = 4;
    auto button = [&](const std::string& title, const std::string& action, double width) {
        auto b = platform::Button::buttonWithTitle(title, action);
        width = std::max(width, std::ceil(platform::controlLook::labelWidth(title, b->font())) + 12);
        b->setFrame({x, 2, width, height() - 4});
        x += width + 2;
        b->buttonCell().setBezelStyle(platform::BezelStyle::SmallSquare);
        b->setTarget(m_target);
        m_zoomView->addSubview(b);
        return b;
    };
    m_zoomOutButton = button("\u2212", "zoomOut:", 24);
    m_zoomField = platform::TextField::textFieldWithString("100%");
    const double fieldWidth =
        std::max(52.0, std::ceil(platform::controlLook::labelWidth("1000%", m_zoomField->font())) + 12);
    m_zoomField->setFrame({x, 2, fieldWidth, height() - 4});
    x += fieldWidth + 2;
    m_zoomField->setAction("zoomField:");
    m_zoomField->setTarget(m_target);
    m_zoomView->addSubview(m_zoomField);
    m_zoomInButton = button("+", "zoomIn:", 24);
    x += 2;
    m_zoomFit = button("Fit", "fitAction:", 36);
    m_zoomView->setFrameSize({std::max(200.0, x + 2), height()});
    update();
}

QXZoomViewController::~QXZoomViewController() = default;

double QXZoomViewController::height() {
    return platform::controlLook::scaled(22);
}

void QXZoomViewController::setZoomValue(double value) {
    if (value == m_zoomValue) {
        update();
        return;
    }
    m_zoomValue = std::clamp(value, m_minZoomValue, m_maxZoomValue);
    update();
    if (m_delegate)
        m_delegate->zoomViewControllerValueDidChange(*this);
}

void QXZoomViewController::update() {
    const auto value = int64_t(m_zoomValue);
    m_zoomField->setStringValue(std::to_string(value) + "%");
    m_zoomInButton->setEnabled(m_maxZoomValue > std::round(m_zoomValue));
    m_zoomOutButton->setEnabled(std::round(m_zoomValue) > m_minZoomValue);
}
