/*
 * Turns a type name or a path into an open document with windows. The make… methods only build a
 * document through the factory registered for its type, while the open… methods also put it in
 * m_documents and give it window controllers, so a caller that uses a make… method directly has to
 * call addDocument itself. Failures travel back as a null result with the Error filled in, and
 * only the two menu actions, newDocument and openDocument, turn that into an alert. Types must be
 * registered before anything can be made or opened.
 */
#include "platform/ui/DocumentController.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Document.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowController.h"

#include <algorithm>
#include <filesystem>

namespace platform {

namespace {
constexpr const char* ControllerErrorDomain = "PlatformDocumentErrorDomain";
constexpr const char* RecentKey = "RecentDocuments";

// Resolves symbolic links and dot segments so that two spellings of one file compare equal, for
// example "/a/./c.txt" and "/a/c.txt". The weak form also accepts a path whose last parts do not
// exist. If the file system reports an error, the path is compared as it was given.
std::string canonicalPath(const std::string& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}
} // namespace

DocumentController& DocumentController::sharedDocumentController() {
    static DocumentController controller;
    return controller;
}

DocumentController::DocumentController() {
    setActionHandler("newDocument:", [this](UserInterfaceItem*) { newDocument(); });
    setActionHandler("openDocument:", [this](UserInterfaceItem*) { openDocument(); });
    // As final responder the controller gets the two actions above when nothing earlier in the
    // chain handles them.
    Application::shared().setFinalResponder(this);
}

void DocumentController::registerDocumentType(const std::string& type, std::vector<std::string> extensions,
                                              Factory factory) {
    // Only the first registration sets the default. Registering the same name again replaces its
    // extensions and factory but leaves the default alone.
    if (m_defaultType.empty())
        m_defaultType = type;
    m_types[type] = {std::move(extensions), std::move(factory)};
}

std::vector<std::string> DocumentController::fileExtensionsFromType(const std::string& type) const {
    auto it = m_types.find(type);
    return it == m_types.end() ? std::vector<std::string>() : it->second.extensions;
}

// Matches without regard to case: "Notes.TXT" yields ".TXT", then "txt", which is compared with
// each registered extension folded the same way. The map is ordered by type name, so if two types
// claim one extension, the name that sorts first wins.
std::string DocumentController::typeForContentsOfURL(const std::string& path, Error* error) const {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension = foldCase(extension.substr(1));
    for (auto& [name, type] : m_types) {
        for (auto& e : type.extensions) {
            if (foldCase(e) == extension)
                return name;
        }
    }
    setError(error, Error(ControllerErrorDomain, 10,
                          "The file \"" + std::filesystem::path(path).filename().string() +
                              "\" is not of a kind this application opens."));
    return {};
}

// Null and already listed documents are ignored, so adding twice is harmless. A number is given
// only to a document with neither file nor number, which keeps the one makeUntitledDocumentOfType
// has already assigned. The counter only grows, so numbers are not reused after a document closes.
void DocumentController::addDocument(const std::shared_ptr<Document>& document) {
    if (!document || std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
        return;
    // Untitled windows are told apart by their numbers.
    if (document->fileURL().empty() && document->untitledNumber() == 0)
        document->setUntitledNumber(++m_untitledCount);
    m_documents.push_back(document);
}

// Matches by address and drops the controller's share of ownership, so the document may be
// destroyed here if nobody else holds it.
void DocumentController::removeDocument(const Document* document) {
    std::erase_if(m_documents, [&](auto& d) { return d.get() == document; });
}

std::shared_ptr<Document> DocumentController::currentDocument() const {
    Window* main = Application::shared().mainWindow();
    if (!main || !main->windowController())
        return nullptr;
    return main->windowController()->document();
}

// Both sides are made canonical on each call, because documents keep their path as it was given.
// Untitled documents have no path and are skipped.
std::shared_ptr<Document> DocumentController::documentForURL(const std::string& path) const {
    std::string wanted = canonicalPath(path);
    for (auto& document : m_documents) {
        if (!document->fileURL().empty() && canonicalPath(document->fileURL()) == wanted)
            return document;
    }
    return nullptr;
}

bool DocumentController::hasEditedDocuments() const {
    return std::any_of(m_documents.begin(), m_documents.end(), [](auto& d) { return d->isDocumentEdited(); });
}

// Fills in the error only for an unknown type. A factory that returns null passes through as null
// with the error untouched.
std::shared_ptr<Document> DocumentController::makeDocumentOfType(const std::string& type, Error* error) {
    auto it = m_types.find(type);
    if (it == m_types.end()) {
        setError(error, Error(ControllerErrorDomain, 11, "Documents of type \"" + type + "\" cannot be made."));
        return nullptr;
    }
    auto document = it->second.factory();
    if (document)
        document->setFileType(type);
    return document;
}

std::shared_ptr<Document> DocumentController::makeUntitledDocumentOfType(const std::string& type, Error* error) {
    auto document = makeDocumentOfType(type, error);
    if (document)
        document->setUntitledNumber(++m_untitledCount);
    return document;
}

std::shared_ptr<Document> DocumentController::makeDocumentWithContentsOfURL(const std::string& path,
                                                                            const std::string& type, Error* error) {
    auto document = makeDocumentOfType(type, error);
    if (!document || !document->readFromURL(path, type, error))
        return nullptr;
    // The path is set only after a successful read, so a document that failed to load never claims
    // the file.
    document->setFileURL(path);
    return document;
}

std::shared_ptr<Document> DocumentController::openUntitledDocumentAndDisplay(bool display, Error* error) {
    auto document = makeUntitledDocumentOfType(m_defaultType, error);
    if (!document)
        return nullptr;
    // The document already carries its untitled number, so addDocument does not count it a second
    // time.
    addDocument(document);
    document->makeWindowControllers();
    if (display)
        document->showWindows();
    return document;
}

std::shared_ptr<Document> DocumentController::openDocumentWithContentsOfURL(const std::string& path, bool display,
                                                                            Error* error) {
    // This check comes before the type lookup and the read, so an open document is never loaded
    // over by a second copy. Returning here also leaves the recent list in its present order.
    if (auto open = documentForURL(path)) {
        if (display)
            open->showWindows();
        return open;
    }
    std::string type = typeForContentsOfURL(path, error);
    if (type.empty())
        return nullptr;
    auto document = makeDocumentWithContentsOfURL(path, type, error);
    if (!document)
        return nullptr;
    // Listing and remembering wait until the read has succeeded, so a failed open leaves neither a
    // document nor a recent entry behind.
    addDocument(document);
    noteNewRecentDocumentURL(path);
    document->makeWindowControllers();
    if (display)
        document->showWindows();
    return document;
}

void DocumentController::newDocument() {
    Error error;
    // A null document may come without an error, when the factory itself returned null, and then
    // there is nothing to present.
    if (!openUntitledDocumentAndDisplay(true, &error) && !error.domain.empty())
        presentError(error);
}

void DocumentController::openDocument() {
    auto panel = std::make_shared<OpenPanel>();
    panel->setAllowsMultipleSelection(true);
    std::vector<std::string> extensions;
    for (auto& [name, type] : m_types)
        extensions.insert(extensions.end(), type.extensions.begin(), type.extensions.end());
    panel->setAllowedFileTypes(extensions);
    if (panel->runModal() != ModalResponseOK)
        return;
    for (auto& path : panel->URLs()) {
        // Each path gets a fresh Error, and a failure does not stop the files after it from being
        // opened.
        Error error;
        if (!openDocumentWithContentsOfURL(path, true, &error))
            presentError(error);
    }
}

void DocumentController::closeAllDocuments() {
    // Works on a copy: if closing a document takes it out of m_documents, the loop's iterators
    // stay valid, and the copy keeps each document alive until the loop is done.
    auto documents = m_documents;
    for (auto& document : documents)
        document->close();
}

void DocumentController::presentError(const Error& error) {
    // Cancelling was the user's own choice, so it is not reported back as a failure.
    if (isUserCancelledError(error))
        return;
    auto alert = Alert::alertWithError(error);
    alert->runModal();
}

std::vector<std::string> DocumentController::recentDocumentURLs() const {
    std::vector<std::string> paths;
    for (auto& value : UserDefaults::standardUserDefaults().arrayForKey(RecentKey)) {
        // Stored defaults can hold values of other kinds; these are skipped rather than converted.
        if (value.isString())
            paths.push_back(value.stringValue());
    }
    return paths;
}

void DocumentController::noteNewRecentDocumentURL(const std::string& path) {
    auto paths = recentDocumentURLs();
    // Removing the path first moves a known file to the front instead of listing it twice. With
    // ten entries stored, a new path makes eleven and the resize drops the last, which is the
    // oldest; a path already among them leaves ten. Paths are compared here as plain text.
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    if (paths.size() > maximumRecentDocumentCount())
        paths.resize(maximumRecentDocumentCount());
    PropertyValue::Array array;
    for (auto& p : paths)
        array.push_back(p);
    UserDefaults::standardUserDefaults().setObjectForKey(array, RecentKey);
}

void DocumentController::clearRecentDocuments() {
    UserDefaults::standardUserDefaults().removeObjectForKey(RecentKey);
}

} // namespace platform
