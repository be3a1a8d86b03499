#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace platform {
class Button;
class TextField;
} // namespace platform

class QXZoomViewController;

class QXZoomViewControllerDelegate {
public:
    virtual ~QXZoomViewControllerDelegate() = default;
    virtual void zoomViewControllerValueDidChange(QXZoomViewController& /*controller*/) {}
    virtual void scaleToFit() {}
    virtual void zoomIn() {}
    virtual void zoomOut() {}
};

// The zoom strip under a scaling scroll view's horizontal scroller: the zoom value in percent (a field that
// takes a typed value), zoom-out, zoom-in and fit buttons. The value is clamped to the limits; a change tells
// the delegate.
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

    platform::Button& zoomInButton() const { return *m_zoomInButton; }
    platform::Button& zoomOutButton() const { return *m_zoomOutButton; }
    platform::Button& fitButton() const { return *m_zoomFit; }
    platform::TextField& zoomField() const { return *m_zoomField; }

private:
    double m_zoomValue = 100;
    double m_maxZoomValue = 400, m_minZoomValue = 10;
    QXZoomViewControllerDelegate* m_delegate = nullptr;
    std::shared_ptr<platform::View> m_zoomView;
    std::shared_ptr<platform::Button> m_zoomInButton, m_zoomOutButton, m_zoomFit;
    std::shared_ptr<platform::TextField> m_zoomField;
    std::shared_ptr<platform::Responder> m_target;
};
