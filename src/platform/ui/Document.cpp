/*
 * Implements a document's life around its file: tracking edits, saving, reverting, printing and
 * closing. The action handlers take the user's commands and present errors, while saveToURL() and
 * revertToContentsOfURL() do the work and report failure to their caller. Contents pass through
 * readFromData() and dataOfType(), which subclasses override. Edits in progress are committed
 * before a save, a print or the revert action, and file name, type and edited state change only
 * after the reading or writing has succeeded.
 */
#include "platform/ui/Document.h"

#include "platform/ui/Application.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/PrintOperation.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <filesystem>

namespace platform {

inline constexpr const char* DocumentErrorDomain = "PlatformDocumentErrorDomain";

Document::Document() : m_printInfo(PrintInfo::sharedPrintInfo()) {
    // Every edit recorded, undone or redone counts; undoing back to the saved state leaves it unedited.
    m_undoManager.setChangeObserver([this](UndoManager::Change change) {
        updateChangeCount(change == UndoManager::Change::Done     ? DocumentChangeType::Done
                          : change == UndoManager::Change::Undone ? DocumentChangeType::Undone
                                                                  : DocumentChangeType::Redone);
    });
    setActionHandler("saveDocument:", [this](UserInterfaceItem*) { saveDocument(); });
    setActionHandler("saveDocumentAs:", [this](UserInterfaceItem*) { saveDocumentAs(); });
    setActionHandler("revertDocumentToSaved:", [this](UserInterfaceItem*) { revertDocumentToSaved(); });
    setActionHandler("printDocument:", [this](UserInterfaceItem*) { printDocument(); });
}

Document::~Document() = default;

void Document::setFileURL(std::string path) {
    m_fileURL = std::move(path);
    for (auto& controller : m_windowControllers)
        controller->synchronizeWindowTitleWithDocumentName();
}

// The file name wins over a given name. Untitled numbers 0 and 1 both give plain "Untitled"; 2
// gives "Untitled 2".
std::string Document::displayName() const {
    if (!m_fileURL.empty())
        return std::filesystem::path(m_fileURL).filename().string();
    if (!m_displayName.empty())
        return m_displayName;
    return m_untitledNumber <= 1 ? "Untitled" : "Untitled " + std::to_string(m_untitledNumber);
}

void Document::setDisplayName(std::string name) {
    m_displayName = std::move(name);
    for (auto& controller : m_windowControllers)
        controller->synchronizeWindowTitleWithDocumentName();
}

// The count is the signed distance from the last save: two edits make 2 and undoing both returns
// to 0, unedited. Undoing past the save makes -1, which also counts as edited.
void Document::updateChangeCount(DocumentChangeType change) {
    switch (change) {
    case DocumentChangeType::Done:
    case DocumentChangeType::Redone:
    case DocumentChangeType::Discardable:
        ++m_changeCount;
        break;
    case DocumentChangeType::Undone:
        --m_changeCount;
        break;
    case DocumentChangeType::Cleared:
        m_changeCount = 0;
        break;
    }
}

void Document::commitEditing(EditingCommit commit) {
    // Loops over a copy, so the list may change while a controller commits.
    for (auto& controller : std::vector(m_windowControllers))
        controller->commitEditing(commit);
    // Comes last, after the controllers have recorded their edits.
    m_undoManager.endAutomaticGroup();
}

bool Document::readFromData(const Data&, const std::string& type, Error* error) {
    setError(error, Error(DocumentErrorDomain, 1, "Documents of type \"" + type + "\" cannot be opened."));
    return false;
}

Data Document::dataOfType(const std::string& type, Error* error) {
    setError(error, Error(DocumentErrorDomain, 2, "Documents of type \"" + type + "\" cannot be saved."));
    return {};
}

bool Document::readFromURL(const std::string& path, const std::string& type, Error* error) {
    Data data;
    if (!Data::readFile(path, data, true, error))
        return false;
    return readFromData(data, type, error);
}

bool Document::writeToURL(const std::string& path, const std::string& type, Error* error) {
    // An empty Data can be a valid document, so failure is recognised by the error's domain alone.
    // An override of dataOfType() must set an error with a domain to stop the write. The local
    // error makes this work even when the caller passes null.
    Error local;
    Data data = dataOfType(type, &local);
    if (!local.domain.empty()) {
        setError(error, local);
        return false;
    }
    return data.writeToFile(path, true, error);
}

// Commits, writes, then adopts the file; a failed write leaves path, type and edited state as they
// were.
bool Document::saveToURL(const std::string& path, const std::string& type, SaveOperationType operation, Error* error) {
    commitEditing(EditingCommit::Record);
    if (!writeToURL(path, type, error))
        return false;
    // These two only write a copy, so the document keeps its own file and still counts as edited.
    if (operation == SaveOperationType::SaveTo || operation == SaveOperationType::Autosave)
        return true;
    m_fileType = type;
    // saveDocument() passes m_fileURL itself as path. setFileURL() takes its argument by value, so
    // path still reads the same below.
    setFileURL(path);
    updateChangeCount(DocumentChangeType::Cleared);
    DocumentController::sharedDocumentController().noteNewRecentDocumentURL(path);
    // Called last, so an override sees the new path and a cleared edited state.
    documentDidSave(path);
    return true;
}

bool Document::revertToContentsOfURL(const std::string& path, const std::string& type, Error* error) {
    if (!readFromURL(path, type, error))
        return false;
    // Reached only after a successful read. The undo actions belong to the replaced contents and
    // go with them.
    updateChangeCount(DocumentChangeType::Cleared);
    m_undoManager.removeAllActions();
    return true;
}

// Null and controllers already listed are ignored. shared_from_this() needs the document to be
// owned by a shared_ptr, so this cannot be called from a constructor.
void Document::addWindowController(const std::shared_ptr<WindowController>& controller) {
    if (!controller)
        return;
    for (auto& c : m_windowControllers) {
        if (c == controller)
            return;
    }
    m_windowControllers.push_back(controller);
    controller->setDocument(shared_from_this());
}

void Document::removeWindowController(const WindowController* controller) {
    std::erase_if(m_windowControllers, [&](auto& c) { return c.get() == controller; });
}

void Document::showWindows() {
    for (auto& controller : m_windowControllers)
        controller->showWindow();
}

void Document::close() {
    // Holds the document until the end of this method, in case a reference dropped along the way
    // was the last.
    auto keep = shared_from_this();
    // A copy, so the loop stays valid if closing a controller removes it from the list.
    auto controllers = m_windowControllers;
    for (auto& controller : controllers)
        controller->close();
    m_windowControllers.clear();
    DocumentController::sharedDocumentController().removeDocument(this);
}

std::shared_ptr<PrintOperation> Document::printOperation(Error* error) {
    setError(error, Error(DocumentErrorDomain, 3, "This document cannot be printed."));
    return nullptr;
}

void Document::saveDocument() {
    if (m_fileURL.empty()) {
        saveDocumentAs();
        return;
    }
    Error error;
    if (!saveToURL(m_fileURL, m_fileType, SaveOperationType::Save, &error))
        DocumentController::sharedDocumentController().presentError(error);
}

void Document::saveDocumentAs() {
    auto panel = std::make_shared<SavePanel>();
    std::vector<std::string> extensions;
    for (auto& type : writableTypes()) {
        auto more = DocumentController::sharedDocumentController().fileExtensionsFromType(type);
        extensions.insert(extensions.end(), more.begin(), more.end());
    }
    panel->setAllowedFileTypes(extensions);
    panel->setNameFieldStringValue(displayName());
    if (!m_fileURL.empty())
        panel->setDirectoryURL(std::filesystem::path(m_fileURL).parent_path().string());
    // A refusal by prepareSavePanel() skips the panel altogether; both a refusal and a cancelled
    // panel end without an error.
    if (!prepareSavePanel(*panel) || panel->runModal() != ModalResponseOK)
        return;
    Error error;
    // m_fileType is read after the panel has run, so a type set in prepareSavePanel() is the one
    // saved.
    if (!saveToURL(panel->URL(), m_fileType, SaveOperationType::SaveAs, &error))
        DocumentController::sharedDocumentController().presentError(error);
}

void Document::revertDocumentToSaved() {
    if (m_fileURL.empty())
        return;
    // Ends editing before the contents under it are replaced.
    commitEditing(EditingCommit::End);
    Error error;
    if (!revertToContentsOfURL(m_fileURL, m_fileType, &error))
        DocumentController::sharedDocumentController().presentError(error);
}

void Document::printDocument() {
    // What is still being typed is printed too.
    commitEditing(EditingCommit::Record);
    Error error;
    auto operation = printOperation(&error);
    if (!operation || !operation->runOperation(&error)) {
        // A run that fails without setting an error domain ends quietly.
        if (!error.domain.empty())
            DocumentController::sharedDocumentController().presentError(error);
    }
}

} // namespace platform
