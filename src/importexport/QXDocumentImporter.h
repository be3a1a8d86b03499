#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QXDocumentNode;
namespace platform {
class Window;
}

// Type names under which importers register.
inline constexpr const char QXXMLDocument[] = "XML Document";
inline constexpr const char QXFormatZVXML[] = "Plexmora XML Document";
inline constexpr const char VisualMindDocumentType[] = "Visual Mind XML Document";
inline constexpr const char OPMLDocumentType[] = "OPML Document";
inline constexpr const char QXFormatProjectXML[] = "MS Project XML Document";
inline constexpr const char FreeMindDocumentType[] = "FreeMind Document";
inline constexpr const char MindJetDocumentType[] = "MindJet Document";

// One importer serves one file once: made for the file's data by the registry, which keeps it only when it
// accepts the data, then asked to generate the document node. Generation may run on a worker thread while
// another reads progress, status and documentNode.
class QXDocumentImporter {
public:
    using Factory = std::function<std::unique_ptr<QXDocumentImporter>()>;

    virtual ~QXDocumentImporter() = default;

    // --- Registry ---
    // Makes a class known by name; the registry's lists refer to classes by these names.
    static void registerClass(const std::string& className, Factory factory, const std::string& iconName);
    // Appends the class name to the type's list (twice when registered twice). An empty type is a programming
    // error.
    static void registerForType(const std::string& className, const std::string& type);
    // Every type name of the registry, in no particular order.
    static std::vector<std::string> supportedTypes();
    // The class names listed for the type, in order.
    static std::vector<std::string> classNamesForType(const std::string& type);
    // The icon of the first class listed for the type; none for an unknown type or class.
    static std::optional<std::string> iconNameForType(const std::string& type);
    // The first listed class that accepts the data; null with the last class's error otherwise, or, when several
    // classes each refused the content as not theirs, an error naming every format tried.
    static std::unique_ptr<QXDocumentImporter>
    importerWithDocumentData(const platform::Data& data, const std::string& type, platform::Error* error);
    // "The document's content does not correspond to the format of %@."
    static platform::Error wrongFormatError(const std::string& type);
    // The format a wrong-format error names; none for any other error.
    static std::optional<std::string> refusedFormat(const platform::Error& error);
    // The first listed class that exists, without data.
    static std::unique_ptr<QXDocumentImporter> importerWithType(const std::string& type, platform::Error* error);

    // --- The importer ---
    virtual std::optional<std::string> iconName() const { return std::nullopt; }
    virtual std::vector<std::string> extensions() const { return {}; }
    // Whether the importer keeps the interface alive itself, so that the caller generates on the main thread.
    virtual bool isAsynchonus() const { return false; }
    // A window the caller runs modally before generation, whose own controls end the run; none in the base.
    virtual std::shared_ptr<platform::Window> settingsPanel() { return nullptr; }

    // Checks the data with isValidSourceData; "Data is invalid" when that refuses without an error of its own.
    bool setSourceData(const platform::Data& data, platform::Error* error);
    const std::optional<platform::Data>& sourceData() const { return m_sourceData; }
    // The base refuses everything with "Should be implemented in superclass".
    virtual bool isValidSourceData(const platform::Data& data, platform::Error* error);
    // Builds the node; on failure status() is -1 and lastError() says why. Never throws for bad input.
    virtual std::shared_ptr<QXDocumentNode> generateDocumentNode();

    // Asks a generation running on another thread to stop: an importer that reads in steps then fails it with
    // "The import was cancelled." Others finish.
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }

    platform::Error lastError() const;
    int32_t status() const { return m_status; }
    double progress() const { return m_progress; }
    // The finished node; null before and while it is built.
    virtual std::shared_ptr<QXDocumentNode> documentNode() const;

    const std::string& externalResourcePath() const { return m_externalResourcePath; }
    void setExternalResourcePath(const std::string& path) { m_externalResourcePath = path; }
    bool isExternalResourceFolderNeeded() const { return m_externalResourceFolderNeeded; }
    void setExternalResourceFolderNeeded(bool needed) { m_externalResourceFolderNeeded = needed; }
    std::string sourceName() const;
    void setSourceName(const std::string& name);

protected:
    QXDocumentImporter() = default;

    void setLastError(const platform::Error& error);
    void setStatus(int32_t status) { m_status = status; }
    void setProgress(double progress) { m_progress = progress; }
    void setDocumentNode(std::shared_ptr<QXDocumentNode> node);
    // Records the reason as lastError and status -1; answers null for the caller to return.
    std::shared_ptr<QXDocumentNode> failGeneration(const std::string& reason);

    mutable std::mutex m_lock;

private:
    platform::Error m_lastError;
    std::atomic<int32_t> m_status{0};
    std::atomic<double> m_progress{0};
    std::atomic<bool> m_cancelled{false};
    std::shared_ptr<QXDocumentNode> m_documentNode;
    std::string m_externalResourcePath;
    bool m_externalResourceFolderNeeded = false;
    std::optional<platform::Data> m_sourceData;
    std::string m_sourceName;
};
