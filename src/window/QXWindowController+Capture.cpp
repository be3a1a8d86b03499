/*
 * Connects the window to the capture of screenshots, photos, pasteboard text and sound, and shows
 * two tool popovers. The capture controller is one shared object, so each use goes through
 * captureController(), which first makes this window the current one. The popovers are kept by the
 * window controller, made on first use and then used again.
 */
#include "window/QXWindowController.h"

#include "media/QXAttachToolsController.h"
#include "media/QXCaptureController.h"
#include "media/QXCaptureToolsController.h"
#include "model/QXReferenceNode.h"
#include "platform/ui/Window.h"

QXCaptureController& QXWindowController::captureController() {
    auto& controller = *QXCaptureController::shared();
    // Set at every call, since the shared controller may still point at the window that used it
    // before; a kept reference would skip this step and could capture into that other window.
    controller.setCurrentController(this);
    return controller;
}

platform::Window* QXWindowController::captureWindow() {
    return isWindowLoaded() ? window().get() : nullptr;
}

// The new note opens in the window's note editor on the next pass, once the views know it.
std::shared_ptr<QXNode> QXWindowController::addTextNoteWithText(const platform::AttributedString& text) {
    auto note = QXCaptureTarget::addTextNoteWithText(text);
    if (auto reference = std::dynamic_pointer_cast<QXReferenceNode>(note))
        openTextNoteEditorLater(reference);
    return note;
}

QXCaptureToolsController& QXWindowController::capturePopoverController() {
    if (!m_capturePopover)
        m_capturePopover = std::make_shared<QXCaptureToolsController>();
    return *m_capturePopover;
}

QXAttachToolsController& QXWindowController::attachPopoverController() {
    if (!m_attachPopover)
        m_attachPopover = std::make_shared<QXAttachToolsController>();
    return *m_attachPopover;
}

void QXWindowController::registerCaptureActions() {
    setActionHandler("captureScreen:", [this](auto*) { captureController().captureScreenshot(); });
    setActionHandler("captureScreenRegion:", [this](auto*) { captureController().captureScreenshotRegion(); });
    setActionHandler("addPhoto:", [this](auto*) { captureController().capturePhoto(); });
    setActionHandler("capturePasteboard:", [this](auto*) { captureController().captureText(); });
    setActionHandler("addSoundNote:", [this](auto*) { captureController().captureSound(); });
    // Under the toolbar item that asked, or next to the view.
    auto show = [this](QXCaptureToolsController& popover, platform::UserInterfaceItem* sender) {
        auto anchor = pickerAnchor(sender);
        if (!anchor)
            return;
        popover.toolsView();
        popover.setPreferedPosition(platform::RectEdge::MinY);
        popover.showWithPositioningView(*anchor->first, anchor->second);
    };
    // The local helper is copied into each handler, as it ends with this method. The popover is
    // fetched when the action runs, so it is not made before someone asks for it.
    setActionHandler("showCaptureTools:", [this, show](auto* sender) { show(capturePopoverController(), sender); });
    setActionHandler("showAttachTools:", [this, show](auto* sender) { show(attachPopoverController(), sender); });
}
