/*
 * Runs the full-screen and presentation modes of the document window in front, with a small
 * control panel and an options popover. togglePresentationMode both starts and stops a
 * presentation, and m_presentationMode tells which is due. The settings belong to
 * QXWindowController, and the popover edits them in place. When it closes, its delegate calls back
 * here and a running presentation restarts, unless the toggle itself closed it, which
 * m_popoverRestarts records. The validation methods turn the same state into enabled and checked
 * menu and toolbar items.
 */
#include "inspectors/QXInspectorController.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/FullScreen.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ToolbarItem.h"
#include "platform/ui/Window.h"
#include "shell/QXAppController.h"
#include "window/QXWindowController.h"

namespace {

using Settings = QXWindowController::PresentationSettings;

// Closing the options popover restarts the presentation with the new settings.
class OptionsPopoverDelegate : public platform::PopoverDelegate {
public:
    void popoverDidClose(platform::Popover&) override {
        QXAppController::sharedController().presentationOptionsDidClose();
    }
};

// The popover is given a plain pointer, so the delegate is a static object that lasts as long as
// the program needs it.
OptionsPopoverDelegate& optionsDelegate() {
    static OptionsPopoverDelegate delegate;
    return delegate;
}

} // namespace

// The inspector's active controller comes first, then the controller of the main window. The
// result is null when neither is a document window, and callers have to test for it.
QXWindowController* QXAppController::activeWindowController() {
    if (auto* active = dynamic_cast<QXWindowController*>(QXInspectorController::activeController()))
        return active;
    auto* window = platform::Application::shared().mainWindow();
    return window ? dynamic_cast<QXWindowController*>(window->windowController()) : nullptr;
}

bool QXAppController::isFullScreenMode() const {
    auto* window = platform::Application::shared().mainWindow();
    return window && platform::isFullScreen(*window);
}

void QXAppController::toggleFullScreenMode() {
    auto* controller = activeWindowController();
    if (!controller || !controller->isWindowLoaded())
        return;
    platform::toggleFullScreen(*controller->window());
}

bool QXAppController::canEnterPresentationMode() const {
    auto* controller = activeWindowController();
    return controller && QXWindowController::canPresentLayout(controller->documentLayout());
}

void QXAppController::togglePresentationMode() {
    auto* controller = activeWindowController();
    if (m_presentationPopover && m_presentationPopover->isShown()) {
        // The flag is cleared before close(), because closing reports to
        // presentationOptionsDidClose, which would otherwise restart the presentation that is
        // about to be toggled.
        m_popoverRestarts = false;
        m_presentationPopover->close();
    }
    m_popoverRestarts = false;
    if (!controller)
        return;
    const int layout = controller->documentLayout();
    if (layout > QXLayoutRightLeft || layout == QXLayoutOutline)
        return;
    if (m_presentationMode) {
        m_presentationMode = false;
        if (m_presentationPanel)
            m_presentationPanel->orderOut();
        if (controller->isWindowLoaded()) {
            // Full screen is left only if the presentation had entered it and the window is still
            // in it. Without the second test, a user who had already left full screen would be
            // sent back into it.
            if (m_fullScreenForPresentation && platform::isFullScreen(*controller->window()))
                platform::toggleFullScreen(*controller->window());
            platform::setFullScreenBarsHidden(*controller->window(), false);
        }
        controller->leavePresentationMode();
        // The layout runs after the window and the controller have left the mode, so that it works
        // with their final state.
        controller->layoutDocumentViews(true);
        return;
    }
    controller->enterPresentationMode();
    // Read before the toggle below, since afterwards it could no longer tell whether the user was
    // already in full screen. Leaving the mode relies on the answer.
    const bool wasFullScreen = controller->isWindowLoaded() && platform::isFullScreen(*controller->window());
    m_fullScreenForPresentation = !wasFullScreen;
    if (controller->isWindowLoaded()) {
        // The map alone fills the screen: the menu bar and toolbar go while presenting.
        platform::setFullScreenBarsHidden(*controller->window(), true);
        if (!wasFullScreen)
            platform::toggleFullScreen(*controller->window());
    }
    // The document area takes the new size of the window.
    controller->layoutDocumentViews(true);
    auto& panel = makePresentationPanel();
    // The panel comes forward before the document window is made key below, which leaves the
    // keyboard with the document.
    panel.orderFront();
    if (controller->isWindowLoaded()) {
        // The map keeps the keyboard: Space and the arrows walk the presentation.
        controller->window()->makeKeyAndOrderFront();
        if (auto view = controller->documentView()) {
            platform::View* map = view.get();
            // The document view may be a scroll view around the map. The focus must then go to the
            // view inside it, or the keys would reach the scroll view instead.
            if (auto* scroll = dynamic_cast<platform::ScrollView*>(map); scroll && scroll->documentView())
                map = scroll->documentView();
            controller->window()->makeFirstResponder(map);
        }
    }
    m_presentationMode = true;
}

void QXAppController::presentationGoPrev() {
    if (auto* controller = activeWindowController())
        controller->presentationGoPrev();
}

void QXAppController::presentationGoNext() {
    if (auto* controller = activeWindowController())
        controller->presentationGoNext();
}

// The popover is built on first use and kept. It needs a view to be anchored to, so a call without
// one does nothing.
void QXAppController::presentationOptions(platform::View* sender) {
    if (!sender)
        return;
    if (!m_presentationPopover) {
        using platform::Rect;
        m_presentationPopover = std::make_shared<platform::Popover>();
        m_presentationPopover->setBehavior(platform::Popover::Behavior::Transient);
        auto content = std::make_shared<platform::View>(Rect{0, 0, 260, 140});
        auto target = std::static_pointer_cast<platform::Responder>(content);
        // Each row pairs a label with a pointer to a member of the settings, so that one loop can
        // both fill the field and store its value.
        const std::pair<const char*, int32_t Settings::*> rows[] = {
            {"Branch up to level", &Settings::branchUpToLevel},
            {"Expand levels", &Settings::expandLevels},
            {"Auto-collapse level", &Settings::autocollapseLevel},
            {"Zoom level", &Settings::zoomLevel}};
        for (size_t i = 0; i < std::size(rows); ++i) {
            // Rows are placed from the top down at y = 108, 78, 48 and 18. The field sits 2 lower
            // because it is 4 taller than its label, which centres the two on each other.
            const double y = 108 - double(i) * 30;
            auto label = platform::TextField::labelWithString(platform::localizedString(rows[i].first));
            label->setFrame({12, y, 170, 20});
            content->addSubview(label);
            auto field = std::make_shared<platform::TextField>(Rect{190, y - 2, 56, 24});
            auto member = rows[i].second;
            field->setIntegerValue(QXWindowController::presentationSettings().*member);
            const std::string action = "presentationSetting" + std::to_string(i) + ":";
            field->setAction(action);
            // The content view is the target since it holds the handler registered below under the
            // same action name.
            field->setTarget(target);
            // The content view owns both the field and the handler. A weak pointer keeps the
            // handler from holding the field alive by itself.
            std::weak_ptr<platform::TextField> weak = field;
            content->setActionHandler(action, [weak, member](auto*) {
                if (auto shown = weak.lock())
                    QXWindowController::presentationSettings().*member = int32_t(shown->integerValue());
            });
            content->addSubview(field);
        }
        m_presentationPopover->setContentView(content);
    }
    m_presentationPopover->setDelegate(&optionsDelegate());
    // Set for each showing, because presentationOptionsDidClose clears it again.
    m_popoverRestarts = true;
    m_presentationPopover->showRelativeToRect(sender->bounds(), *sender, platform::RectEdge::MaxY);
}

// Acts once for each showing. With no presentation running, the edited settings simply stay for
// the next one.
void QXAppController::presentationOptionsDidClose() {
    if (!m_popoverRestarts)
        return;
    m_popoverRestarts = false;
    if (auto* controller = activeWindowController(); controller && m_presentationMode)
        controller->restartPresentationMode();
}

// This and the accessors below work on the settings that QXWindowController shares, not on a copy
// held here.
int32_t QXAppController::presentationBranchUpToLevel() const {
    return QXWindowController::presentationSettings().branchUpToLevel;
}
// Setting a value does not restart a running presentation; that happens when the options popover
// closes.
void QXAppController::setPresentationBranchUpToLevel(int32_t level) {
    QXWindowController::presentationSettings().branchUpToLevel = level;
}
int32_t QXAppController::presentationExpandLevels() const {
    return QXWindowController::presentationSettings().expandLevels;
}
void QXAppController::setPresentationExpandLevels(int32_t levels) {
    QXWindowController::presentationSettings().expandLevels = levels;
}
int32_t QXAppController::presentationAutocollapseLevel() const {
    return QXWindowController::presentationSettings().autocollapseLevel;
}
void QXAppController::setPresentationAutocollapseLevel(int32_t level) {
    QXWindowController::presentationSettings().autocollapseLevel = level;
}
int32_t QXAppController::presentationZoomLevel() const {
    return QXWindowController::presentationSettings().zoomLevel;
}
void QXAppController::setPresentationZoomLevel(int32_t level) {
    QXWindowController::presentationSettings().zoomLevel = level;
}

// Creates the panel on the first call and returns the same one afterwards. Leaving the
// presentation merely hides it.
platform::Panel& QXAppController::makePresentationPanel() {
    if (m_presentationPanel)
        return *m_presentationPanel;
    using platform::Rect;
    // The panel never takes the keyboard from the presented map.
    m_presentationPanel = std::make_shared<platform::Panel>(
        Rect{40, 40, 300, 44}, platform::Window::Titled | platform::Window::NonactivatingPanel);
    m_presentationPanel->setTitle(platform::localizedString("Presentation"));
    m_presentationPanel->setFloatingPanel(true);
    auto content = std::make_shared<platform::View>(Rect{0, 0, 300, 44});
    m_presentationPanel->setContentView(content);
    const std::pair<const char*, const char*> buttons[] = {{"Previous", "presentationGoPrev:"},
                                                           {"Next", "presentationGoNext:"},
                                                           {"Options", "presentationOptions:"},
                                                           {"Stop", "togglePresentationMode:"}};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        // The buttons start at x = 8, 80, 152 and 224. The last one ends at 292, which leaves the
        // same margin of 8 on the right of the 300 wide panel.
        auto button = std::make_shared<platform::Button>(Rect{8 + double(i) * 72, 8, 68, 28},
                                                         platform::localizedString(buttons[i].first));
        // The action names have to match those in registerPresentationActions. "Stop" uses the
        // toggle, which leaves the mode while a presentation is running.
        button->setAction(buttons[i].second);
        content->addSubview(button);
    }
    return *m_presentationPanel;
}

void QXAppController::registerPresentationActions() {
    setActionHandler("toggleFullScreenMode:", [this](auto*) { toggleFullScreenMode(); });
    setActionHandler("togglePresentationMode:", [this](auto*) { togglePresentationMode(); });
    setActionHandler("presentationGoPrev:", [this](auto*) { presentationGoPrev(); });
    setActionHandler("presentationGoNext:", [this](auto*) { presentationGoNext(); });
    setActionHandler("presentationOptions:", [this](platform::UserInterfaceItem* sender) {
        // The options popover needs a view as its anchor. A sender of another kind becomes null
        // here, and presentationOptions then returns at once.
        presentationOptions(dynamic_cast<platform::View*>(sender));
    });
}

// An empty optional means that the action is not one of these, which leaves the decision to the
// caller; false means that the item is known but disabled.
std::optional<bool> QXAppController::validatePresentationItem(platform::UserInterfaceItem& item) {
    const std::string& action = item.action();
    // Null for anything but a menu item, such as a toolbar item, which is then validated without a
    // check mark being set.
    auto* menuItem = dynamic_cast<platform::MenuItem*>(&item);
    if (action == "toggleFullScreenMode:") {
        const bool on = isFullScreenMode();
        if (menuItem)
            menuItem->setState(on ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
        return !platform::DocumentController::sharedDocumentController().documents().empty();
    }
    if (action == "togglePresentationMode:") {
        if (menuItem)
            menuItem->setState(m_presentationMode ? platform::ControlStateValue::On : platform::ControlStateValue::Off);
        // Stays enabled while presenting whatever canEnterPresentationMode says, so that the mode
        // can be left.
        return m_presentationMode || canEnterPresentationMode();
    }
    if (action == "presentationGoPrev:" || action == "presentationGoNext:" || action == "presentationOptions:")
        return m_presentationMode || action == "presentationOptions:";
    return std::nullopt;
}

bool QXAppController::validateToolbarItem(platform::ToolbarItem& item) {
    if (auto answer = validatePresentationItem(item))
        return *answer;
    // Toolbar items with actions not handled above are enabled.
    return true;
}
