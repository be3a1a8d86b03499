/*
 * Follows the map view of a document window, feeds its picture and visible part to an overview,
 * and scrolls the map when the overview asks. The overview is either a small borderless child
 * window or a separate panel, and most methods branch on which of the two views exists.
 * updateCurrentView finds the map and moves the observers to it; updateOverviewData then reads
 * from it, so the first has to run before the second. The picture is rendered again when the map's
 * change count differs from m_lastChangeCount, while the frames are passed on at each full update.
 */
#include "inspectors/QXOverviewInspector.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXOverviewFramedView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClipView.h"
#include "platform/ui/Event.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "views/QXMindMapView.h"
#include "views/QXOverviewView.h"
#include "views/QXScalingScrollView.h"

#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Key of the panel's stored frame, shared by makeWindow, show and hide; with another name, frames
// stored so far would not be found.
constexpr const char* AutosaveName = "QXOverviewWindow";

} // namespace

QXOverviewInspector::QXOverviewInspector() = default;

QXOverviewInspector::~QXOverviewInspector() {
    // Asked before window(), so that the destructor does not build a window just to take it down.
    if (isWindowLoaded()) {
        auto overviewWindow = window();
        if (auto* parent = overviewWindow->parentWindow())
            parent->removeChildWindow(overviewWindow.get());
        overviewWindow->orderOut();
        // The view and the window hold plain pointers to the inspector and may outlive it if
        // someone else still shares them.
        if (auto* framed = framedView())
            framed->setInspector(nullptr);
        if (auto* own = dynamic_cast<QXOverviewWindow*>(overviewWindow.get()))
            own->setInspector(nullptr);
    }
    // The notification handlers and delayed calls capture this, so they have to go before the
    // object does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (auto context = m_observedContext.lock())
        context->removeObserver(this);
}

// Gives an overview bound to this one window, whereas sharedPanel tracks the active controller.
std::shared_ptr<QXOverviewInspector> QXOverviewInspector::overviewForWindow(QXInspectedWindow& window) {
    auto overview = std::make_shared<QXOverviewInspector>();
    overview->m_window = &window;
    overview->initWithController(&window);
    return overview;
}

const std::shared_ptr<QXOverviewInspector>& QXOverviewInspector::sharedPanel() {
    // Built on the first call and held by the static until the program ends.
    static std::shared_ptr<QXOverviewInspector> shared = [] {
        auto overview = std::make_shared<QXOverviewInspector>();
        overview->setTracksActiveController(true);
        return overview;
    }();
    return shared;
}

// ---- The window ----

QXOverviewWindow::QXOverviewWindow(Rect contentRect, QXOverviewInspector* inspector)
    : platform::Window(contentRect, Borderless), m_inspector(inspector) {}

void QXOverviewWindow::sendEvent(const platform::Event& event) {
    if (event.type() == platform::EventType::ScrollWheel) {
        // Vertical movement counts, and horizontal movement steps in when there is next to none. A
        // delta of 5 adds 0.05 to the size factor, which setSizeFactor then limits.
        const double delta = std::abs(event.deltaY()) > 0.01 ? event.deltaY() : event.deltaX();
        if (auto* view = dynamic_cast<QXOverviewFramedView*>(contentView().get())) {
            view->setSizeFactor(float(view->sizeFactor() + delta * 0.01));
            // The map itself has not changed, so the picture must be forced to render at the new
            // size.
            if (m_inspector)
                m_inspector->updatePreview();
        }
    }
    platform::Window::sendEvent(event);
}

std::shared_ptr<platform::Window> QXOverviewInspector::makeWindow() {
    // The setting is read once per inspector; changing it later does not swap the form of an
    // overview already chosen. A value of 0 gives the embedded window, others the panel.
    if (!m_formChosen) {
        m_formChosen = true;
        // With no application behind the window (the tests), the embedded form.
        m_slave = platform::UserDefaults::standardUserDefaults().integerForKey("QXApplicationLayoutMode") == 0;
    }
    if (m_slave) {
        // The size is a placeholder: the framed view resizes the window when it gets the first
        // document frame.
        auto window = std::make_shared<QXOverviewWindow>(Rect{0, 0, 40, 40}, this);
        window->setTitle(platform::Bundle::main().localizedString("Overview", {}));
        window->setMinSize({40, 40});
        window->setBackgroundColor(platform::Color::clearColor());
        auto view = std::make_shared<QXOverviewFramedView>(Rect{0, 0, 40, 40});
        view->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
        view->setInspector(this);
        window->setContentView(view);
        m_overView = view;
        return window;
    }
    auto panel = std::make_shared<platform::Panel>(
        Rect{0, 0, 200, 200}, platform::Window::Titled | platform::Window::Closable | platform::Window::Resizable |
                                  platform::Window::UtilityWindow | platform::Window::NonactivatingPanel);
    panel->setMinSize({150, 150});
    panel->setMaxSize({600, 600});
    panel->setTitle(platform::Bundle::main().localizedString("Overview", {}));
    panel->setFrameAutosaveName(AutosaveName);
    auto view = std::make_shared<QXOverviewView>(Rect{{0, 0}, panel->frame().size});
    view->setAutoresizingMask(platform::View::WidthSizable | platform::View::HeightSizable);
    view->setVisibleFrameHandler([this](Point origin) { setVisibleFrameToPoint(origin); });
    panel->setContentView(view);
    m_overView = view;
    // The picture was rendered for the old panel size, and a resize does not alter the map's
    // change count, so updatePreview is used to force a new one.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::WindowDidResizeNotification, panel.get(),
        [this](const platform::Notification&) { updatePreview(); });
    return panel;
}

// Doubles as the test for the embedded form. Before makeWindow has run, both this and panelView
// give null.
QXOverviewFramedView* QXOverviewInspector::framedView() const {
    return dynamic_cast<QXOverviewFramedView*>(m_overView.get());
}

QXOverviewView* QXOverviewInspector::panelView() const {
    return dynamic_cast<QXOverviewView*>(m_overView.get());
}

std::shared_ptr<platform::View> QXOverviewInspector::inspectorView() {
    // Called for its effect: makeWindow fills m_overView.
    window();
    return m_overView;
}

bool QXOverviewInspector::isVisible() const {
    // The loaded test comes first, so that asking does not create the window. The cast is needed
    // because window() is not const.
    return isWindowLoaded() && const_cast<QXOverviewInspector*>(this)->window()->isVisible();
}

bool QXOverviewInspector::isApplicable() {
    if (!controller())
        return false;
    const int layout = controller()->documentLayout();
    return layout != 3 && layout != 7 && layout != 9;
}

// ---- Following the window ----

void QXOverviewInspector::observeHostWindow(QXInspectedWindow* controller) {
    // The old window is let go before the new one is observed, so resizes of a window no longer
    // followed do not arrive. A null controller leaves none observed.
    auto& center = platform::NotificationCenter::defaultCenter();
    if (m_observedWindow)
        center.removeObserver(this, platform::WindowDidResizeNotification, m_observedWindow);
    m_observedWindow = controller ? controller->inspectedWindow() : nullptr;
    if (m_observedWindow)
        center.addObserver(this, platform::WindowDidResizeNotification, m_observedWindow,
                           [this](const platform::Notification&) { documentWindowDidResize(); });
}

void QXOverviewInspector::setController(QXInspectedWindow* controller) {
    if (controller == this->controller())
        return;
    // The base class comes first, because the calls below read the new controller through
    // controller().
    QXInspectorController::setController(controller);
    observeHostWindow(controller);
    updateCurrentView();
    updateOverviewData();
}

void QXOverviewInspector::selectionDidChange() {
    if (!controller())
        return;
    const int layout = controller()->documentLayout();
    // Selection changes within the same layout do not concern the overview; the tag remembers the
    // layout last handled.
    if (layout == m_currentLayoutTag)
        return;
    m_currentLayoutTag = layout;
    updateCurrentView();
    platform::RunLoop::main().performAfterDelay(
        this, [this] { resetOverview(); }, 0.0);
}

void QXOverviewInspector::documentWindowDidResize() {
    auto* view = framedView();
    if (!view || !isWindowLoaded())
        return;
    // Not idle although it passes the current value: the limits depend on the host width. When the
    // host shrinks from 1000 to 600, a factor of 2 falls to 0.3 * 600 / 150 = 1.2. The position is
    // adjusted afterwards, with the final size.
    view->setSizeFactor(view->sizeFactor());
    view->adjustForHost();
}

// The document view can be the map itself or a scroll view around it. Other views, and one that is
// already gone, give null.
QXMindMapView* QXOverviewInspector::followedMapView() const {
    auto view = m_documentView.lock();
    if (!view)
        return nullptr;
    if (auto* map = dynamic_cast<QXMindMapView*>(view.get()))
        return map;
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(view.get()))
        return dynamic_cast<QXMindMapView*>(scroll->contentView().documentView());
    return nullptr;
}

void QXOverviewInspector::updateCurrentView() {
    auto view = controller() ? controller()->documentView() : nullptr;
    // The same live view keeps its observers. A null view does not stop here, so that the
    // observers of the old one are still removed.
    if (view == m_documentView.lock() && view)
        return;
    auto& center = platform::NotificationCenter::defaultCenter();
    if (m_observedScrollView)
        center.removeObserver(this, QXScalingScrollViewReflectScrolledClipViewNotification, m_observedScrollView);
    m_observedScrollView = nullptr;
    if (auto context = m_observedContext.lock())
        context->removeObserver(this);
    m_observedContext.reset();
    m_documentView = view;
    // Marks the picture as out of date, since a count from the previous map means nothing for the
    // next.
    m_lastChangeCount = -1;
    // By now the old observers are gone, so a layout without an overview is left unobserved.
    if (!isApplicable())
        return;
    if (auto* map = followedMapView()) {
        if (auto* scroll = map->enclosingScrollView()) {
            m_observedScrollView = scroll;
            center.addObserver(this, QXScalingScrollViewReflectScrolledClipViewNotification, scroll,
                               [this](const platform::Notification&) { documentWasScrolled(); });
        }
        if (auto* context = map->layoutContext()) {
            m_observedContext = context->weak_from_this();
            // The pointer shares ownership with the inspector but points to its observer base,
            // which is the type the context takes.
            context->addObserver(std::shared_ptr<QXLayoutContextObserver>(
                shared_from_this(), static_cast<QXLayoutContextObserver*>(this)));
        }
    }
}

void QXOverviewInspector::notifiedOfLayoutContextDidLayout(QXLayoutContext*) {
    postUpdate();
}

void QXOverviewInspector::postUpdate() {
    // Several layouts before the delayed call runs lead to a single update.
    if (m_updatedDelayed)
        return;
    m_updatedDelayed = true;
    platform::RunLoop::main().performAfterDelay(
        this,
        [this] {
            // Cleared before the update, so that a layout set off by it can schedule another one.
            m_updatedDelayed = false;
            updateOverviewData();
        },
        0.0);
}

void QXOverviewInspector::updateOverviewData() {
    if (!m_overView)
        return;
    auto* framed = framedView();
    auto* panel = panelView();
    auto* map = followedMapView();
    // Nothing to follow: the picture and the mark are emptied, so the overview does not go on
    // showing the previous map.
    if (!isApplicable() || !map) {
        if (framed) {
            framed->setDocumentPreview(std::nullopt);
            framed->setVisibleFrame({});
        } else if (panel) {
            panel->setDocumentPreview(std::nullopt);
            panel->setVisibleFrame({});
        }
        return;
    }
    const int64_t count = map->overviewChangeCount();
    const Rect document = map->overviewDocumentViewFrame();
    const Rect visible = map->visibleRect();
    // Rendering the picture is the costly step and is skipped while the count stands still; the
    // frames below are set regardless.
    if (count != m_lastChangeCount) {
        m_lastChangeCount = count;
        // The size comes from the view that will show the picture, and for the framed view it
        // includes the size factor. An empty document gives 0 by 0 and no picture.
        const Size size = framed ? framed->previewSizeForDocumentSize(document.size)
                                 : panel->previewSizeForDocumentSize(document.size);
        std::optional<platform::Image> image;
        if (size.width > 0 && size.height > 0)
            image = map->overviewPreviewOfSize(size);
        framed ? framed->setDocumentPreview(image) : panel->setDocumentPreview(image);
    }
    if (framed) {
        framed->setVisibleFrame(visible);
        // May resize the window through reconstruct when the document size has changed.
        framed->setDocumentFrame(document);
    } else {
        panel->setVisibleFrame(visible);
        panel->setDocumentFrame(document);
    }
}

// The light counterpart of updateOverviewData: it moves the mark and leaves the picture and the
// document frame alone. Without a map the mark becomes empty.
void QXOverviewInspector::updateOverviewVisibleRect() {
    auto* map = followedMapView();
    const Rect visible = isApplicable() && map ? map->visibleRect() : Rect{};
    if (auto* framed = framedView())
        framed->setVisibleFrame(visible);
    else if (auto* panel = panelView())
        panel->setVisibleFrame(visible);
}

void QXOverviewInspector::updatePreview() {
    // No longer equal to the count of the map, so the next line renders the picture even if the
    // map is unchanged.
    m_lastChangeCount = -1;
    updateOverviewData();
}

void QXOverviewInspector::resetOverview() {
    updateCurrentView();
    updateOverviewData();
    if (auto* framed = framedView()) {
        // Applies the width limits of the current host to the unchanged factor before the window
        // is placed.
        framed->setSizeFactor(framed->sizeFactor());
        framed->adjustForHost();
    }
}

void QXOverviewInspector::setVisibleFrameToPoint(Point point) {
    if (!isApplicable())
        return;
    if (auto* map = followedMapView())
        map->scrollPoint(point);
}

double QXOverviewInspector::hostWindowWidth() {
    auto* window = controller() ? controller()->inspectedWindow() : nullptr;
    // The framed view takes 0 as "no host" and then keeps just its fixed range.
    return window ? window->frame().width() : 0;
}

Rect QXOverviewInspector::hostWindowFrame() {
    auto* window = controller() ? controller()->inspectedWindow() : nullptr;
    if (!window)
        return {};
    // The work area given by the controller is preferred. The window frame with margins taken off
    // is the fallback: (100, 100) with 1000 by 800 becomes (100, 112) with 986 by 790.
    const Rect work = controller()->workAreaScreenRect();
    if (!work.isEmpty())
        return work;
    Rect frame = window->frame();
    frame.size.height -= 10;
    frame.origin.y += 12;
    frame.size.width -= 14;
    return frame;
}

// Positions relative to the host stay right when the host moves. With the host at (200, 100), the
// screen point (950, 700) becomes (750, 600), and convertHostToScreen reverses that.
Point QXOverviewInspector::convertScreenToHost(Point point) {
    const Point origin = hostWindowFrame().origin;
    return {point.x - origin.x, point.y - origin.y};
}

Point QXOverviewInspector::convertHostToScreen(Point point) {
    const Point origin = hostWindowFrame().origin;
    return {point.x + origin.x, point.y + origin.y};
}

Point QXOverviewInspector::origin() {
    return convertScreenToHost(window()->frame().origin);
}

void QXOverviewInspector::setOrigin(Point point) {
    window()->setFrameOrigin(convertHostToScreen(point));
    // The flags have to match the new place, or the next adjustForHost would pull the window back
    // to an edge it has left.
    if (auto* framed = framedView())
        framed->updateStickyFlags();
}

// ---- Showing and hiding ----

void QXOverviewInspector::show() {
    if (!controller())
        return;
    // Makes the view as well; without it updateOverviewData would return with nothing done.
    auto overviewWindow = window();
    updateCurrentView();
    updateOverviewData();
    auto* parent = controller()->inspectedWindow();
    if (auto* framed = framedView()) {
        const Rect host = hostWindowFrame();
        if (!m_lastPosition) {
            const Rect frame = overviewWindow->frame();
            // First showing: the top right corner of the host. In a host of 1000 by 800 at (0, 0),
            // a window of 166 by 91 goes to (834, 709), and the flags noted next make it stick
            // there.
            overviewWindow->setFrameOrigin({host.maxX() - frame.width(), host.maxY() - frame.height()});
            framed->updateStickyFlags();
        } else {
            setOrigin(*m_lastPosition);
        }
        // The host may have shrunk since the position was stored, so the window is brought back
        // inside.
        framed->adjustForHost();
        // As a child, the window moves along with the document window and stays above it.
        if (parent)
            parent->addChildWindow(overviewWindow);
        overviewWindow->orderFront();
        return;
    }
    // The panel returns to its stored frame, or takes the host's top right corner at 200 by 200 if
    // there is none.
    if (!overviewWindow->setFrameUsingName(AutosaveName)) {
        const Rect host = hostWindowFrame();
        overviewWindow->setFrame({host.maxX() - 200, host.maxY() - 200, 200, 200});
    }
    overviewWindow->orderFront();
}

void QXOverviewInspector::hide() {
    if (!isWindowLoaded())
        return;
    auto overviewWindow = window();
    if (framedView())
        if (auto* parent = controller() ? controller()->inspectedWindow() : nullptr)
            parent->removeChildWindow(overviewWindow.get());
    // Stored relative to the host, which needs a controller; without one the earlier position is
    // kept. The embedded form reads it in the next show, whereas the panel relies on its stored
    // frame.
    if (controller())
        m_lastPosition = origin();
    if (!framedView())
        overviewWindow->saveFrameUsingName(AutosaveName);
    overviewWindow->orderOut();
}

// Hiding works in any state, but showing needs a controller and a layout other than 9; otherwise
// there is just a beep.
void QXOverviewInspector::toggle() {
    if (isVisible())
        hide();
    else if (controller() && controller()->documentLayout() != 9)
        show();
    else
        platform::Application::shared().beep();
}
