/*
 * Turns the bytes of a Windows document into a document model in two stages. The first accepts
 * either a repository or a bare object stream, loads its objects and keeps them in the importer.
 * The second walks those objects, copies document properties and styles, and adds branches and
 * floating items to a new model. The second stage needs the first to have succeeded, as it fails
 * when no objects are held. While it runs, a per-thread pointer lets other code reach the importer
 * and the unfinished model.
 */
#include "winimport/QXWINDocumentImporter.h"

#include "winimport/QXBinPersistentStorageManager.h"
#include "winimport/QXPSEExtension.h"
#include "winimport/QXPersistentObjectManager.h"
#include "winimport/QXWINBaseDoc.h"
#include "winimport/QXWINDocumentNode.h"
#include "winimport/QXWINMindMapBaseDoc.h"
#include "winimport/QXWINNode.h"
#include "winimport/QXWINRepository.h"
#include "winimport/QXWINTimeLineDocumentNode.h"
#include "winimport/QXWINTimeType.h"
#include "winimport/WinValueTypes.h"
#include "winimport/WindowsImporting.h"

#include "importexport/QXImporters.h"
#include "model/QXDocumentNode.h"
#include "model/QXWarning.h"
#include "utilities/QuennixErrors.h"

#include "platform/foundation/Exception.h"
#include "platform/foundation/Log.h"

#include <filesystem>
#include <mutex>

namespace {

constexpr char ParseFailure[] = "failed to parse Windows document file";

// One pointer per thread, so imports on different threads do not see each other. It is set only
// while generateDocumentNode is building.
thread_local QXWINDocumentImporter* current = nullptr;

} // namespace

QXWINDocumentImporter::QXWINDocumentImporter() = default;
QXWINDocumentImporter::~QXWINDocumentImporter() = default;

std::unique_ptr<QXWINDocumentImporter>
QXWINDocumentImporter::importerWithWindowsDocumentData(const platform::Data& data, platform::Error* error) {
    auto importer = std::make_unique<QXWINDocumentImporter>();
    if (!importer->setSourceData(data, error))
        return nullptr;
    return importer;
}

// Does more than test the data: on success the loaded objects stay in the importer for
// generateDocumentNode. On failure the error text is the general message, followed by the
// particular reason in brackets when one is known.
bool QXWINDocumentImporter::isValidSourceData(const platform::Data& data, platform::Error* error) {
    QXWINRepository repository;
    std::optional<platform::Data> stream;
    std::string failure;
    // A result of 0 means the repository was unpacked. Otherwise the magic decides whether the
    // data is a broken repository or should be tried as a bare stream.
    if (repository.load(data) == 0) {
        stream = repository.loadSectionForName("QuennixData");
        if (!stream)
            failure = "the repository holds no section \"QuennixData\"";
    } else if (QXWINRepository::hasRepositoryMagic(data)) {
        // A repository that fails to unpack is damaged, not a bare object stream.
        failure = repository.failureReason();
    } else {
        stream = data;
    }
    auto pom = std::make_unique<QXPersistentObjectManager>(QXPersistentObjectManager::winDocumentImportFactory());
    // The storage keeps a raw pointer to the object manager. Moving the unique_ptr into the member
    // later does not move the manager itself, so that pointer stays valid.
    auto storage = std::make_unique<QXBinPersistentStorageManager>(pom.get());
    bool loaded = false;
    if (stream) {
        try {
            loaded = storage->loadFromData(*stream, false, &failure);
        } catch (const platform::Exception& exception) {
            failure = exception.reason();
        }
    }
    if (!loaded) {
        if (error)
            *error = errorWithFailureReason(failure.empty() ? ParseFailure
                                                            : std::string(ParseFailure) + " (" + failure + ")");
        return false;
    }
    // A timeline's title node brings no references into the map, whatever order the objects loaded in.
    for (const auto& node : pom->getObjectsByType<QXWINTimeLineDocumentNode>())
        if (auto title = node->titleNode())
            title->clearResources();
    // The members are replaced only here, so a failed load leaves the objects of an earlier
    // successful one in place.
    m_pom = std::move(pom);
    m_binStorageManager = std::move(storage);
    return true;
}

QXWINDocumentImporter* QXWINDocumentImporter::currentImporter() {
    return current;
}

// The pointer is borrowed and is null outside a running generation, and also during one until the
// model has been created.
QXDocumentNode* QXWINDocumentImporter::currentDocumentNode() {
    return current ? current->m_documentNode.get() : nullptr;
}

// A null time type or one without a label becomes an empty string, matches none of the names and
// gives 0, as does an unknown label.
int32_t QXWINDocumentImporter::timeScaleTypeFromWINTimeType(const QXWINTimeType* timeType) {
    const std::string label = timeType ? timeType->originalStorageLabel().value_or(std::string()) : std::string();
    if (label == "CTimeTypeWeekly")
        return 2;
    if (label == "CTimeTypeDaily")
        return 1;
    if (label == "CTimeTypeHistoric")
        return 3;
    if (label == "CTimeTypeGeological")
        return 4;
    return 0;
}

// Looks only at the start of the data and loads no objects, so a yes does not promise that the
// import will succeed.
bool QXWINDocumentImporter::isWindowsDocumentData(const platform::Data& data) {
    if (QXWINRepository::hasRepositoryMagic(data))
        return true;
    // A bare stream: a plausible object count, then the storage label of a class the factory knows.
    if (data.length() < 8)
        return false;
    const uint32_t count = readUInt32LE(data.bytes());
    const uint32_t labelLength = readUInt32LE(data.bytes() + 4);
    // The limit of 64 is tested before 8 is added to the length, so the sum cannot wrap around. A
    // label length of 13, for example, needs at least 21 bytes of data.
    if (count == 0 || count >= QXBinPersistentStorageManager::MaximumObjectCount || labelLength == 0 ||
        labelLength > 64 || data.length() < 8 + labelLength)
        return false;
    const std::string label(reinterpret_cast<const char*>(data.bytes() + 8), labelLength);
    return QXPersistentObjectManager::winDocumentImportFactory().contains(label);
}

std::shared_ptr<QXDocumentNode> QXWINDocumentImporter::generateDocumentNode() {
    setProgress(0);
    if (!m_pom)
        return failGeneration(ParseFailure);
    // A nested call on the same thread would overwrite the current importer and clear it too early
    // for the outer call.
    if (current)
        platform::assertionFailure("Recursive generateDocumentNode call");
    current = this;
    std::shared_ptr<QXDocumentNode> node;
    try {
        node = buildDocumentNode();
    } catch (const std::exception& exception) {
        platform::log(std::string("The Windows document could not be built: ") + exception.what());
        node = nullptr;
    }
    // Reached after success and after a caught exception alike. Dropping m_documentNode discards a
    // half-built model, while a finished one lives on through node.
    current = nullptr;
    m_documentNode = nullptr;
    if (!node)
        return failGeneration("The Windows document could not be built.");
    node->warningInfo(QXWarningMessage("QXPImportGeneral"));
    // The timeline settings come from the same data, read as PSE XML.
    if (const auto& data = sourceData())
        pseFixVZImportForData(*node, *data);
    setProgress(1.0);
    setDocumentNode(node);
    return node;
}

std::shared_ptr<QXDocumentNode> QXWINDocumentImporter::buildDocumentNode() {
    auto documents = m_pom->getObjectsByType<QXWINBaseDoc>();
    // The last document object found is used. If there is none, or it has no suitable document
    // node, the model is still built and returned, but without branches.
    auto document = documents.empty() ? nullptr : documents.back();
    auto winNode = document ? std::dynamic_pointer_cast<QXWINDocumentNode>(document->documentNode()) : nullptr;

    QXWINImportContext context;
    context.pom = m_pom.get();
    if (auto mindMap = std::dynamic_pointer_cast<QXWINMindMapBaseDoc>(QXWINBaseDoc::currentDocument(m_pom.get())))
        context.windowsDocumentSize = mindMap->documentSize();
    if (m_processedFilePath && !m_processedFilePath->empty())
        context.embeddedDataFolder = std::filesystem::path(*m_processedFilePath).parent_path().string();

    m_documentNode = std::make_shared<QXDocumentNode>();
    QXDocumentNode& model = *m_documentNode;
    model.observers();
    // Loading mode is on and undo is off while the model is filled; both are put back at the end,
    // in reverse order. An exception skips that step, but generateDocumentNode then discards the
    // model.
    model.setLoading(true);
    model.disableUndo();
    context.document = &model;

    setDocumentPropertiesFromWinDocumentNode(model, winNode.get());
    setDocumentStylesFromWinDocumentNode(model, winNode.get());
    // The time scale is stored in the context and in the model before the first branch is added,
    // so the branch code can already rely on it.
    context.timeScaleType = timeScaleTypeFromWINTimeType(document ? document->timeType().get() : nullptr);
    model.setTimeScaleTypeWithoutCreatingPMEngine(context.timeScaleType);
    setProgress(0.2);
    if (winNode) {
        for (const auto& entry : winNode->subNodes())
            if (auto node = std::dynamic_pointer_cast<QXWINNode>(entry))
                addRootBranchFromWindowsNode(context, node);
        setProgress(0.8);
        for (const auto& view : winNode->externalObjects())
            addFloatingFromWinNodeView(context, view, nullptr, nullptr);
    }
    model.enableUndo();
    model.setLoading(false);
    return m_documentNode;
}

void registerWindowsDocumentImporter() {
    static std::once_flag once;
    // Runs on every call, outside the once flag, and before this importer adds itself to the
    // registry.
    registerImporters();
    std::call_once(once, [] {
        QXDocumentImporter::registerClass("QXWINDocumentImporter", &QXWINDocumentImporter::make, "i_quennix");
        QXDocumentImporter::registerForType("QXWINDocumentImporter", QXWINDocumentType);
    });
}
