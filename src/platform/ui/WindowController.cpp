/*
 * Ties one window to its controller and the window's title to a document's display name. The
 * window is held strongly and points back with a plain pointer, so a change of window clears the
 * old back pointer first, and so does the destructor. The document is held only weakly.
 */
#include "platform/ui/WindowController.h"

#include "platform/ui/Document.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace platform {

WindowController::WindowController(std::shared_ptr<Window> window) {
    setWindow(std::move(window));
}

WindowController::~WindowController() {
    // The window may outlive this controller or have been given another one, so the pointer is
    // cleared only while it still points here.
    if (m_window && m_window->windowController() == this)
        m_window->setWindowController(nullptr);
}

std::shared_ptr<Window> WindowController::window() {
    if (!m_window) {
        windowWillLoad();
        // Set before windowDidLoad(), so an override may call window() without making a second
        // one. While makeWindow() returns null, a later call tries again.
        setWindow(makeWindow());
        if (m_window) {
            if (!m_autosaveName.empty())
                m_window->setFrameAutosaveName(m_autosaveName);
            synchronizeWindowTitleWithDocumentName();
            windowDidLoad();
        }
    }
    return m_window;
}

void WindowController::setWindow(std::shared_ptr<Window> window) {
    if (m_window && m_window->windowController() == this)
        m_window->setWindowController(nullptr);
    m_window = std::move(window);
    if (m_window)
        m_window->setWindowController(this);
}

void WindowController::setDocument(const std::shared_ptr<Document>& document) {
    m_document = document;
    if (m_window)
        synchronizeWindowTitleWithDocumentName();
}

void WindowController::showWindow() {
    if (auto w = window())
        w->makeKeyAndOrderFront();
}

void WindowController::close() {
    // Closing does not make a window that was never loaded.
    if (m_window)
        m_window->close();
}

void WindowController::commitEditing(EditingCommit commit) {
    // A text view being typed in (an editor in place) is left running unless the edits are to end.
    if (m_window && (commit == EditingCommit::End || !dynamic_cast<TextView*>(m_window->firstResponder())))
        m_window->endEditingFor(nullptr);
}

void WindowController::setWindowFrameAutosaveName(std::string name) {
    m_autosaveName = std::move(name);
    if (m_window)
        m_window->setFrameAutosaveName(m_autosaveName);
}

void WindowController::synchronizeWindowTitleWithDocumentName() {
    auto document = m_document.lock();
    if (document && m_window)
        m_window->setTitle(windowTitleForDocumentDisplayName(document->displayName()));
}

} // namespace platform
