#pragma once

#include "platform/foundation/Error.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Document;

// Keeps the open documents, makes new ones of the registered types, opens files (once each), presents
// errors and remembers recently opened files in the user defaults ("RecentDocuments"). It handles
// "newDocument:" and "openDocument:" at the end of the responder chain.
class DocumentController : public Responder {
public:
    static DocumentController& sharedDocumentController();

    using Factory = std::function<std::shared_ptr<Document>()>;
    // Registers a document type with its file extensions (without dots); the first type is the default.
    void registerDocumentType(const std::string& type, std::vector<std::string> extensions, Factory factory);
    const std::string& defaultType() const { return m_defaultType; }
    // The extensions registered for a type; none for an unknown type.
    std::vector<std::string> fileExtensionsFromType(const std::string& type) const;
    // The type whose extensions include the path's; empty when none.
    std::string typeForContentsOfURL(const std::string& path, Error* error = nullptr) const;

    const std::vector<std::shared_ptr<Document>>& documents() const { return m_documents; }
    void addDocument(const std::shared_ptr<Document>& document);
    void removeDocument(const Document* document);
    // The document of the main window.
    std::shared_ptr<Document> currentDocument() const;
    std::shared_ptr<Document> documentForURL(const std::string& path) const;
    bool hasEditedDocuments() const;

    std::shared_ptr<Document> makeUntitledDocumentOfType(const std::string& type, Error* error = nullptr);
    std::shared_ptr<Document> makeDocumentWithContentsOfURL(const std::string& path, const std::string& type,
                                                            Error* error = nullptr);
    std::shared_ptr<Document> openUntitledDocumentAndDisplay(bool display, Error* error = nullptr);
    // An open document of that file is shown rather than opened again.
    std::shared_ptr<Document> openDocumentWithContentsOfURL(const std::string& path, bool display,
                                                            Error* error = nullptr);
    void newDocument();
    // Asks for files with an open panel and opens them.
    void openDocument();
    void closeAllDocuments();

    // Shows the error in an alert.
    void presentError(const Error& error);

    std::vector<std::string> recentDocumentURLs() const;
    void noteNewRecentDocumentURL(const std::string& path);
    void clearRecentDocuments();
    size_t maximumRecentDocumentCount() const { return 10; }

private:
    DocumentController();
    std::shared_ptr<Document> makeDocumentOfType(const std::string& type, Error* error);

    struct Type {
        std::vector<std::string> extensions;
        Factory factory;
    };
    std::map<std::string, Type> m_types;
    std::string m_defaultType;
    std::vector<std::shared_ptr<Document>> m_documents;
    int m_untitledCount = 0;
};

} // namespace platform
