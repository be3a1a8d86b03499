#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace platform {
class Button;
class Matrix;
class Popover;
class TextField;
} // namespace platform

class HSZoomSlider;

class QXZoomViewController;

class QXZoomViewControllerDelegate {
public:
    virtual ~QXZoomViewControllerDelegate() = default;
    virtual void zoomViewControllerValueDidChange(QXZoomViewController& /*controller*/) {}
    virtual void scaleToFit() {}
    virtual void zoomIn() {}
    virtual void zoomOut() {}
};

// The zoom strip under a scaling scroll view's horizontal scroller: zoom-out, the zoom button titled with the
// value in percent, zoom-in and fit. The zoom button opens a pop-over below it with a centred slider, a matrix of
// preset percentages (their tags) and a field that takes a typed value and closes the pop-over. The value is
// clamped to the limits; a change tells the delegate.
class QXZoomViewController {
public:
    QXZoomViewController();
    ~QXZoomViewController();

    const std::shared_ptr<platform::View>& view() const { return m_zoomView; }
    // 22 points, grown with the interface font.
    static double height();

    QXZoomViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(QXZoomViewControllerDelegate* delegate) { m_delegate = delegate; }
    double zoomValue() const { return m_zoomValue; }
    void setZoomValue(double value);
    double maxZoomValue() const { return m_maxZoomValue; }
    void setMaxZoomValue(double value) { m_maxZoomValue = value; }
    double minZoomValue() const { return m_minZoomValue; }
    void setMinZoomValue(double value) { m_minZoomValue = value; }
    void update();

    // The zoom button, the slider, the presets, the field and the fit button send it (the button opens the
    // pop-over).
    void zoomAction(const platform::View* sender);
    void fitAction();

    platform::Button& zoomButton() const { return *m_zoomButton; }
    platform::Button& zoomInButton() const { return *m_zoomInButton; }
    platform::Button& zoomOutButton() const { return *m_zoomOutButton; }
    platform::Button& fitButton() const { return *m_zoomFit; }
    platform::TextField& zoomField() const { return *m_zoomField; }
    HSZoomSlider& zoomSlider() const { return *m_zoomSlider; }
    platform::Matrix& zoomMatrix() const { return *m_zoomMatrix; }
    const std::shared_ptr<platform::Popover>& zoomPopover() const { return m_zoomPopover; }
    // The preset percentages, in the matrix's order.
    static const std::vector<int>& presets();

private:
    void layoutStrip();

    double m_zoomValue = 100;
    double m_maxZoomValue = 400, m_minZoomValue = 10;
    QXZoomViewControllerDelegate* m_delegate = nullptr;
    std::shared_ptr<platform::View> m_zoomView;
    std::shared_ptr<platform::Button> m_zoomButton, m_zoomInButton, m_zoomOutButton, m_zoomFit;
    std::shared_ptr<platform::Popover> m_zoomPopover;
    std::shared_ptr<platform::View> m_zoomPanel;
    std::shared_ptr<HSZoomSlider> m_zoomSlider;
    std::shared_ptr<platform::Matrix> m_zoomMatrix;
    std::shared_ptr<platform::TextField> m_zoomField;
    std::shared_ptr<platform::Responder> m_target;
    platform::NotificationCenter::Token m_appearanceToken{};
};
