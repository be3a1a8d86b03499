#pragma once

#include "importexport/QXDocumentImporter.h"

#include <memory>
#include <optional>
#include <string>

class QXBinPersistentStorageManager;
class QXDocumentNode;
class QXPersistentObjectManager;
class QXWINTimeType;

inline constexpr const char QXWINDocumentType[] = "Quennix Windows Document";

// Turns a document of the Windows edition into a new document node. Making it reads the repository (or a
// bare object stream) and loads every Windows object; generateDocumentNode then builds the model. Registered
// with the importer registry for "Quennix Windows Document".
class QXWINDocumentImporter : public QXDocumentImporter {
public:
    QXWINDocumentImporter();
    ~QXWINDocumentImporter() override;

    static std::unique_ptr<QXDocumentImporter> make() { return std::make_unique<QXWINDocumentImporter>(); }
    // An importer with every object loaded; none with the error "failed to parse Windows document file".
    static std::unique_ptr<QXWINDocumentImporter> importerWithWindowsDocumentData(const platform::Data& data,
                                                                                  platform::Error* error);

    std::vector<std::string> extensions() const override { return {"qxp"}; }
    std::optional<std::string> iconName() const override { return "i_quennix"; }
    bool isValidSourceData(const platform::Data& data, platform::Error* error) override;
    // The document node, carrying the general import warning; none (status -1) when building failed.
    std::shared_ptr<QXDocumentNode> generateDocumentNode() override;

    // The imported file's path: files the document carries are written beside it. Without one they are
    // packed into the new document.
    void setProcessedFilePath(const std::optional<std::string>& path) { m_processedFilePath = path; }
    const std::optional<std::string>& processedFilePath() const { return m_processedFilePath; }

    // The importer whose generateDocumentNode runs on this thread, and its node being built; none otherwise.
    static QXWINDocumentImporter* currentImporter();
    static QXDocumentNode* currentDocumentNode();
    // By the time type's storage label: weekly 2, daily 1, historic 3, geological 4, anything else 0.
    static int32_t timeScaleTypeFromWINTimeType(const QXWINTimeType* timeType);
    // Whether the data starts like a repository or like an object stream of Windows-edition objects.
    static bool isWindowsDocumentData(const platform::Data& data);

    QXPersistentObjectManager* pom() const { return m_pom.get(); }

private:
    std::shared_ptr<QXDocumentNode> buildDocumentNode();

    std::unique_ptr<QXPersistentObjectManager> m_pom;
    std::unique_ptr<QXBinPersistentStorageManager> m_binStorageManager;
    std::optional<std::string> m_processedFilePath;
    std::shared_ptr<QXDocumentNode> m_documentNode;
};

// Makes the importer known to the registry (with every other importer); safe to call more than once.
void registerWindowsDocumentImporter();
