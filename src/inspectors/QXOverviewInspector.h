#pragma once

#include "canvas/QXLayoutContextObserver.h"
#include "inspectors/QXInspectorController.h"
#include "inspectors/QXWindowSlots.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Window.h"

#include <memory>
#include <optional>

class QXMindMapView;
class QXOverviewFramedView;
class QXOverviewView;

// The navigator window of a document window: a shrunken picture of the map with the visible part marked. In
// the embedded form (application layout mode 0) each document window has one, a borderless child window kept
// inside the window's work area; in the panel form (mode 1) one utility panel follows the active window.
class QXOverviewInspector : public QXInspectorController, public QXWindowPanel, public QXLayoutContextObserver {
public:
    QXOverviewInspector();
    ~QXOverviewInspector() override;
    // The embedded navigator of one document window.
    static std::shared_ptr<QXOverviewInspector> overviewForWindow(QXInspectedWindow& window);
    // The application-wide panel, following the active document window.
    static const std::shared_ptr<QXOverviewInspector>& sharedPanel();

    // The form is chosen once, when the window is first made.
    bool isSlave() const { return m_slave; }
    bool isApplicable() override;
    std::shared_ptr<platform::View> inspectorView() override;
    bool isVisible() const override;
    void show() override;
    void hide() override;
    void toggle();

    void setController(QXInspectedWindow* controller) override;
    void selectionDidChange() override;
    void documentWindowDidResize();
    void documentWasScrolled() { updateOverviewVisibleRect(); }
    void updateCurrentView();
    void updateOverviewData();
    void updateOverviewVisibleRect();
    void updatePreview();
    void resetOverview();
    // Scrolls the document view so that the point (document-view coordinates) is its visible origin.
    void setVisibleFrameToPoint(platform::Point point);
    platform::Rect hostWindowFrame();
    platform::Point convertScreenToHost(platform::Point point);
    platform::Point convertHostToScreen(platform::Point point);
    platform::Point origin();
    void setOrigin(platform::Point point);
    // Where the navigator was when last hidden, relative to the host; none before the first hide.
    std::optional<platform::Point> lastPosition() const { return m_lastPosition; }
    QXOverviewFramedView* framedView() const;
    QXOverviewView* panelView() const;
    // The width of the followed document window; 0 without one.
    double hostWindowWidth();

    void notifiedOfLayoutContextDidLayout(QXLayoutContext* context) override;

protected:
    std::shared_ptr<platform::Window> makeWindow() override;

private:
    QXMindMapView* followedMapView() const;
    void observeHostWindow(QXInspectedWindow* controller);
    void postUpdate();

    QXInspectedWindow* m_window = nullptr;
    bool m_slave = true;
    bool m_formChosen = false;
    std::shared_ptr<platform::View> m_overView;
    std::weak_ptr<platform::View> m_documentView;
    platform::View* m_observedScrollView = nullptr;
    // Held weakly: the context of a closed window goes before the shared overview panel does.
    std::weak_ptr<QXLayoutContext> m_observedContext;
    platform::Window* m_observedWindow = nullptr;
    int64_t m_lastChangeCount = -1;
    int32_t m_currentLayoutTag = -1;
    bool m_updatedDelayed = false;
    std::optional<platform::Point> m_lastPosition;
};

// The embedded navigator's window: the scroll wheel over it makes it larger or smaller.
class QXOverviewWindow : public platform::Window {
public:
    QXOverviewWindow(platform::Rect contentRect, QXOverviewInspector* inspector);
    void setInspector(QXOverviewInspector* inspector) { m_inspector = inspector; }
    void sendEvent(const platform::Event& event) override;
    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }

private:
    QXOverviewInspector* m_inspector;
};
