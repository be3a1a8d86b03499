/*
 * Ties an inspector to one document window controller and its selection, on top of a program-wide
 * record of the current document window. Window notifications reach setCurrentWindow, which posts
 * the active-controller change; inspectors tracking it answer through setController, which swaps
 * the selection and its observer inside the will/did hooks. Values travel separately, through a
 * map from key names to getter and setter closures that bindings also use. Notification and run
 * loop callbacks capture the raw this pointer, so the destructor has to withdraw them.
 */
#include "inspectors/QXInspectorController.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyValue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// Shared by all inspectors. The window pointer is not owned, so it is cleared when that window
// announces that it will close.
struct ClassState {
    bool initialized = false;
    platform::Window* currentWindow = nullptr;
};

ClassState& classState() {
    static ClassState state;
    return state;
}

} // namespace

QXInspectorController::QXInspectorController() {
    initializeClass();
}

QXInspectorController::~QXInspectorController() {
    // Both registries hold closures over this; one left behind would run on a destroyed inspector.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

// Shares the inspector's reference count but points at its HSObserver base. The inspector must
// already be held by a shared_ptr, so this cannot be used from a constructor.
std::shared_ptr<HSObserver> QXInspectorController::observerSelf() {
    return std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this));
}

// ---- Class side ----

void QXInspectorController::initializeClass() {
    auto& state = classState();
    if (state.initialized)
        return;
    // Set before setCurrentWindow below, whose notification can lead an observer back here through
    // activeController.
    state.initialized = true;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(&state, platform::WindowDidBecomeMainNotification, nullptr,
                       [](const platform::Notification& notification) {
                           auto* window = static_cast<platform::Window*>(const_cast<void*>(notification.object));
                           if (window != classState().currentWindow)
                               setCurrentWindow(window);
                       });
    center.addObserver(&state, platform::WindowWillCloseNotification, nullptr,
                       [](const platform::Notification& notification) {
                           // The null test keeps a notification without an object from matching an
                           // empty current window and posting a needless change.
                           if (notification.object && notification.object == classState().currentWindow)
                               setCurrentWindow(nullptr);
                       });
    setCurrentWindow(platform::Application::shared().mainWindow());
}

// Null for a null window and also for a window whose controller is not a QXInspectedWindow.
QXInspectedWindow* QXInspectorController::inspectedWindowOf(platform::Window* window) {
    return window ? dynamic_cast<QXInspectedWindow*>(window->windowController()) : nullptr;
}

void QXInspectorController::setCurrentWindow(platform::Window* window) {
    auto* controller = inspectedWindowOf(window);
    // A window of another kind, such as one with no document controller, leaves the current
    // document in place. Only null clears it.
    if (window && !controller)
        return;
    classState().currentWindow = window;
    platform::NotificationCenter::defaultCenter().post(QXActiveControllerChangedNotification,
                                                       controller ? controller->notificationObject() : nullptr);
}

platform::Window* QXInspectorController::currentWindow() {
    return classState().currentWindow;
}

QXInspectedWindow* QXInspectorController::activeController() {
    initializeClass();
    // After the current document closes this asks for the main window again, so the getter may
    // itself post a change notification. If the main window is no document window, the result
    // stays null.
    if (!classState().currentWindow)
        if (auto* main = platform::Application::shared().mainWindow())
            setCurrentWindow(main);
    return inspectedWindowOf(classState().currentWindow);
}

// ---- Controller and selection ----

void QXInspectorController::initWithController(QXInspectedWindow* controller) {
    // Must come before setController, which observes and copies the selection only while this flag
    // is set.
    m_tracksSelection = true;
    setController(controller);
}

void QXInspectorController::setTracksActiveController(bool tracks) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Dropping the earlier registration first means that turning tracking on twice still leaves
    // one observer. Turning it off keeps the present controller.
    center.removeObserver(this, QXActiveControllerChangedNotification, nullptr);
    m_tracksActive = tracks;
    if (!tracks)
        return;
    m_tracksSelection = true;
    // Reads currentWindow rather than activeController, so a cleared window yields null instead of
    // a fresh look at the main window.
    center.addObserver(this, QXActiveControllerChangedNotification, nullptr,
                       [this](const platform::Notification&) { setController(inspectedWindowOf(currentWindow())); });
    setController(activeController());
}

void QXInspectorController::observeSelectionOf(QXInspectedWindow* controller) {
    platform::NotificationCenter::defaultCenter().addObserver(this, QXSelectionChangedNotificationName,
                                                              controller->notificationObject(),
                                                              [this](const platform::Notification&) {
                                                                  if (!m_controller)
                                                                      return;
                                                                  // A new selection object runs the hooks twice, once
                                                                  // here and once in reloadSelection. The same object
                                                                  // edited in place passes setSelection unnoticed and
                                                                  // depends on the reload.
                                                                  setSelection(m_controller->selection());
                                                                  reloadSelection();
                                                              });
}

void QXInspectorController::stopObservingSelectionOf(QXInspectedWindow* controller) {
    platform::NotificationCenter::defaultCenter().removeObserver(this, QXSelectionChangedNotificationName,
                                                                 controller->notificationObject());
}

void QXInspectorController::setController(QXInspectedWindow* controller) {
    if (controller == m_controller)
        return;
    // The old selection goes while m_controller still names the old controller, so the selection
    // hooks see a matching pair. The old observer is removed before the pointer changes, because
    // removal needs the old notificationObject. The new selection is in place before
    // controllerDidChange runs.
    setSelection(nullptr);
    controllerWillChange();
    if (m_controller && m_tracksSelection)
        stopObservingSelectionOf(m_controller);
    m_controller = controller;
    if (m_controller && m_tracksSelection) {
        observeSelectionOf(m_controller);
        setSelection(m_controller->selection());
    }
    controllerDidChange();
}

void QXInspectorController::setTracksControllerSelection(bool tracks) {
    if (tracks == m_tracksSelection)
        return;
    m_tracksSelection = tracks;
    if (!m_controller)
        return;
    // Switching off only stops the updates; the last selection is kept.
    if (!tracks) {
        stopObservingSelectionOf(m_controller);
        return;
    }
    observeSelectionOf(m_controller);
    setSelection(m_controller->selection());
}

void QXInspectorController::setSelection(const QXSelection::Ptr& selection) {
    // Compares pointers, not contents.
    if (selection == m_selection)
        return;
    selectionWillChange();
    m_selection = selection;
    selectionDidChange();
}

void QXInspectorController::reloadSelection() {
    selectionWillChange();
    selectionDidChange();
}

// ---- Refreshing ----

void QXInspectorController::postUpdateControls() {
    // Three calls during one event lead to a single updateControls.
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    platform::RunLoop::main().performAfterDelay(
        this,
        [this] {
            // Cleared before the update, so a request made inside updateControls schedules another
            // pass instead of being lost.
            m_updatePosted = false;
            updateControls();
        },
        0.0);
}

void QXInspectorController::notifyMeOnInspectorViewUpdates() {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, QXInspectorViewUpdateNotification, nullptr, [this](const platform::Notification& notification) {
            // The object travels as a void pointer, so it must be cast back to exactly the type it
            // was posted as. The class has several bases, and a pointer to another base could hold
            // a different address.
            auto* poster = static_cast<QXInspectorController*>(const_cast<void*>(notification.object));
            inspectorViewUpdateNotification(poster);
        });
}

void QXInspectorController::notifyInspectorViewUpdate() {
    platform::NotificationCenter::defaultCenter().post(QXInspectorViewUpdateNotification,
                                                       static_cast<QXInspectorController*>(this));
}

// ---- What the inspector shows ----

std::vector<std::string> QXInspectorController::inspectorTitles() {
    std::string title = inspectorTitle();
    if (title.empty())
        return {};
    return {title};
}

std::vector<std::shared_ptr<platform::View>> QXInspectorController::inspectorViews() {
    auto view = inspectorView();
    if (!view)
        return {};
    return {view};
}

std::shared_ptr<platform::View> QXInspectorController::barView() {
    auto views = barViews();
    // The last bar view stands for the inspector where just one is wanted.
    return views.empty() ? nullptr : views.back();
}

// ---- Keys ----

void QXInspectorController::addKey(const std::string& key, KeyGetter getter, KeySetter setter) {
    // Adding a key again replaces both its getter and its setter.
    m_keys[key] = Key{std::move(getter), std::move(setter)};
}

bool QXInspectorController::isReadOnlyKey(const std::string& key) const {
    auto found = m_keys.find(key);
    // An unknown key counts as read-only.
    return found == m_keys.end() || !found->second.setter;
}

std::vector<std::string> QXInspectorController::keys() const {
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted, not in the order they were added.
    for (const auto& [name, key] : m_keys)
        names.push_back(name);
    return names;
}

QXInspectorValue QXInspectorController::valueForKey(const std::string& key) {
    auto found = m_keys.find(key);
    if (found == m_keys.end() || !found->second.getter)
        return {};
    return found->second.getter();
}

void QXInspectorController::setValueForKey(const QXInspectorValue& value, const std::string& key) {
    auto found = m_keys.find(key);
    if (found == m_keys.end() || !found->second.setter) {
        platform::logf("%s: no writable key %s", inspectorTitle().c_str(), key.c_str());
        return;
    }
    found->second.setter(value);
}

platform::PropertyValue QXInspectorController::valueForKeyPath(const std::string& keyPath) const {
    // The whole path is looked up as one key: "a.b" finds only a key added under that full name.
    // The cast is needed because valueForKey is not const, and calling it lets an override serve
    // bindings too.
    return const_cast<QXInspectorController*>(this)->valueForKey(keyPath).propertyValue();
}

void QXInspectorController::setValueForKeyPath(const platform::PropertyValue& value, const std::string& keyPath) {
    setValueForKey(QXInspectorValue::fromPropertyValue(value), keyPath);
}

// ---- Helpers ----

void QXInspectorController::arrangeSubviewsInContainerView(platform::View& container) {
    float width = 0;
    for (const auto& view : container.subviews())
        width = std::max(width, float(view->frame().width()));
    // Rounded up to a whole width: a widest view of 180.4 gives 181.
    const double common = std::ceil(width);
    double y = 0;
    const auto subviews = container.subviews();
    // Walks backwards because y grows upwards. With heights 20 and 30, the second view lands at y
    // 0, the first at y 30, and the container becomes 50 high.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto& view = **it;
        platform::Rect frame = view.frame();
        frame.origin = {0, y};
        if (frame.width() < common && (view.autoresizingMask() & platform::View::WidthSizable))
            frame.size.width = common;
        view.setFrame(frame);
        y += frame.height();
    }
    const bool autoresizes = container.autoresizesSubviews();
    // Otherwise resizing the container could stretch or move the views just placed. The caller's
    // setting is restored afterwards.
    container.setAutoresizesSubviews(false);
    container.setFrameSize(subviews.empty() ? platform::Size{0, 0} : platform::Size{common, y});
    container.setAutoresizesSubviews(autoresizes);
}

platform::UndoManager* QXInspectorController::undoManager() const {
    auto* node = m_controller ? m_controller->documentNode() : nullptr;
    return node ? node->undoManager() : nullptr;
}

const std::vector<std::string>& QXInspectorController::hatchPatternList() {
    // Built on the first call and kept for the whole run, including an empty list when the file is
    // absent or is not an array. At most 52 entries are taken.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        platform::PropertyValue keys;
        auto path = platform::Bundle::main().pathForResource("hatch", "plist");
        if (path.empty() || !platform::PropertyValue::fromXMLPropertyListFile(path, keys) || !keys.isArray())
            return list;
        for (const auto& key : keys.arrayValue()) {
            if (list.size() == 52)
                break;
            list.push_back(platform::Bundle::main().localizedString(key.stringValue(), {}, "hatch"));
        }
        return list;
    }();
    return names;
}
