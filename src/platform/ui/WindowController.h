#pragma once

#include "platform/ui/Responder.h"

#include <memory>
#include <string>

namespace platform {

class Document;
class Window;

// What a commit does with the edits in progress. Record: what was typed reaches the document and the editing goes
// on, as a save or an export leaves the view in place (a text field still ends its edit: it hands its text over only
// then). End: the edits end too, as before closing, reverting or switching layouts.
enum class EditingCommit { Record, End };

// Manages one window, usually for a document. It is the window's next responder, so actions the views
// pass over reach it (and then its document). Subclasses make their window in makeWindow().
class WindowController : public Responder, public std::enable_shared_from_this<WindowController> {
public:
    explicit WindowController(std::shared_ptr<Window> window = nullptr);
    ~WindowController() override;

    // The window, made and loaded on first use.
    std::shared_ptr<Window> window();
    void setWindow(std::shared_ptr<Window> window);
    bool isWindowLoaded() const { return m_window != nullptr; }

    std::shared_ptr<Document> document() const { return m_document.lock(); }
    // Set by the document when the controller is added to it.
    void setDocument(const std::shared_ptr<Document>& document);

    void showWindow();
    void close();
    bool shouldCloseDocument() const { return m_shouldCloseDocument; }
    void setShouldCloseDocument(bool closes) { m_shouldCloseDocument = closes; }
    const std::string& windowFrameAutosaveName() const { return m_autosaveName; }
    void setWindowFrameAutosaveName(std::string name);

    virtual std::string windowTitleForDocumentDisplayName(const std::string& displayName) { return displayName; }
    void synchronizeWindowTitleWithDocumentName();

    // Hands the edits in progress in the window over so that what was typed reaches the document: by default the field
    // being typed in ends as leaving it does. Subclasses add the editors of their own.
    virtual void commitEditing(EditingCommit commit);

protected:
    // The window of a controller made without one; null by default.
    virtual std::shared_ptr<Window> makeWindow() { return nullptr; }
    virtual void windowWillLoad() {}
    virtual void windowDidLoad() {}

private:
    std::shared_ptr<Window> m_window;
    std::weak_ptr<Document> m_document;
    bool m_shouldCloseDocument = false;
    std::string m_autosaveName;
};

} // namespace platform
