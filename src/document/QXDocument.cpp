/*
 * Creates documents from files, data or ready nodes, and writes them back. Reading runs from
 * withContentsOfFile through readFromData, which settles the type, to buildNode, which loads a
 * native package or runs an importer, and ends in finishReading, which adopts the node.
 * readNativeNode and withReadNode split that path so that the node can be read before a document
 * exists. A document holds one node at a time, tied to its undo manager by adoptNode and released
 * by the destructor. On saving, writeToURL makes the checks and dataOfType has the windows store
 * their state before the package is built.
 */
#include "document/QXDocument.h"

#include "canvas/QXLayoutContext.h"

#include "document/QXDocumentSaveParticipant.h"

#include "importexport/QXDOCXDocumentImporter.h"
#include "importexport/QXDocumentImporter.h"
#include "importexport/QXImporters.h"
#include "importexport/QXPowerPointDocumentImporter.h"
#include "importexport/QXProgressSession.h"
#include "model/QXStyleNode.h"
#include "officexml/CompoundFile.h"
#include "officexml/QXOfficeBinaryDocumentImporter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/SavePanel.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QXFileRecognition.h"
#include "utilities/QuennixErrors.h"
#include "winimport/QXWINDocumentImporter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

// A control's text being edited in the key window (a sidebar field) ends its edit as leaving the field does, so what
// was typed reaches the document before it is written rather than holding the save back.
void endFieldEditing() {
    auto* window = platform::Application::shared().keyWindow();
    auto* field = window ? dynamic_cast<platform::TextField*>(window->firstResponder()) : nullptr;
    if (field && field->currentEditor())
        window->makeFirstResponder(nullptr);
}

// These types are read by QXDocumentNode::withZipData directly; the others need an importer or the
// sample map.
bool isNativePackageType(const std::string& type) {
    return type == QXPlexmoraDocumentType || type == QXPlexmoraIntermediateDocumentType ||
           type == QXQuennixDocumentType;
}

std::string lowercase(std::string text) {
    // The unsigned char matters: std::tolower is undefined for negative values, which a plain char
    // can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

QXDocument::QXDocument() {
    setActionHandler("saveDocumentAsStyle:", [this](platform::UserInterfaceItem*) { saveDocumentAsStyle(); });
}

QXDocument::~QXDocument() {
    // A layout context that was never taken by takeLaidOutContext still belongs to the document
    // and is ended here.
    if (m_laidOutContext)
        m_laidOutContext->invalidate();
    // The windows let go of what they observe while the node is still whole.
    auto controllers = windowControllers();
    for (const auto& controller : controllers)
        removeWindowController(controller.get());
    controllers.clear();
    // The node may outlive the document (a caller holding it); it must not keep the document's undo manager.
    if (m_documentNode)
        m_documentNode->setUndoManager(nullptr);
}

std::shared_ptr<QXDocument> QXDocument::withType(const std::string& type, platform::Error* error) {
    if (type != QXPlexmoraDocumentType) {
        platform::setError(error, errorWithFailureReason("Unsupported document type"));
        return nullptr;
    }
    auto document = std::make_shared<QXDocument>();
    document->setFileType(type);
    document->adoptNode(std::make_shared<QXDocumentNode>());
    return document;
}

// The node must not be null. It is validated before adoption, so corrections are not recorded by
// this document's undo manager.
std::shared_ptr<QXDocument> QXDocument::withDocumentNode(std::shared_ptr<QXDocumentNode> node) {
    auto document = std::make_shared<QXDocument>();
    document->setFileType(QXPlexmoraDocumentType);
    node->validateContent();
    document->adoptNode(std::move(node));
    return document;
}

namespace {

std::string unrecoverableReadReason(const std::exception& exception) {
    return std::string("Unrecoverable error during importing file\n") + exception.what();
}

} // namespace

// For the path "-" the document gets no file URL, and its type is found without an extension. The
// error is filled in on each failure of readFromData, even one that gave no reason.
std::shared_ptr<QXDocument> QXDocument::withContentsOfFile(const std::string& path, platform::Error* error,
                                                           const std::string& askedType) {
    platform::Data data;
    if (!QXDocumentNode::readDocumentFile(path, data, error))
        return nullptr;
    auto extension = path == "-" ? std::string() : std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    auto type = askedType;
    // The extension decides only for style files, because typeForContents has no result for them.
    // Otherwise the bytes decide: a native package named "a.zvdx" is opened as the native type.
    if (type.empty())
        type = typeForExtension(extension) == QXPlexmoraStyleType ? QXPlexmoraStyleType : typeForContents(data);
    auto document = std::make_shared<QXDocument>();
    // The path is made absolute so that it stays valid if the current folder changes:
    // "maps/../a.zvd" read in "/home" becomes "/home/a.zvd".
    if (path != "-")
        document->setFileURL(std::filesystem::absolute(path).lexically_normal().string());
    document->setFileType(type);
    platform::Error local;
    if (!document->readFromData(data, type, &local)) {
        // Cancelling the question about a mismatched format returns false without an error, so a
        // general reason is supplied here.
        if (local.domain.empty())
            local = errorWithFailureReason("The document was not opened.");
        platform::setError(error, local);
        return nullptr;
    }
    return document;
}

// Tells the two package types apart by an entry that marks each. Nothing is returned for other
// expected types, for data that is no zip, or for a zip with neither entry; only the broken zip
// sets the error.
std::optional<std::string> QXDocument::recognizeTypeForData(const platform::Data& data, const std::string& expectedType,
                                                            platform::Error* error) {
    if (expectedType != QXPlexmoraDocumentType && expectedType != QXPlexmoraWindowsDocumentType)
        return std::nullopt;
    auto archive = data.view().starts_with("PK") ? HSZipArchive::withData(data) : nullptr;
    if (!archive) {
        platform::setError(error, errorWithFailureReason("broken document"));
        return std::nullopt;
    }
    std::pair<const char*, const char*> entries[] = {{"contents.xml", QXPlexmoraDocumentType},
                                                     {"PlexmoraData", QXPlexmoraWindowsDocumentType}};
    // The expected type's entry is tested first, so a package holding both entries counts as what
    // it was expected to be.
    if (expectedType == QXPlexmoraWindowsDocumentType)
        std::swap(entries[0], entries[1]);
    for (auto& [entry, type] : entries) {
        if (archive->hasItemByFilePath(entry))
            return std::string(type);
    }
    return std::nullopt;
}

// Chooses a type from the bytes alone. A kind recognised with a refusal becomes
// QXUnknownBinaryType, for which buildNode reports the reason.
std::string QXDocument::typeForContents(const platform::Data& data) {
    const auto recognition = QXFileRecognition::ofData(data);
    switch (recognition.kind) {
    case QXFileKind::NativePackage:
        return QXPlexmoraDocumentType;
    case QXFileKind::CrossPlatformPackage:
    case QXFileKind::ProtectedCrossPlatform: // its importer refuses it with the reason
        return QXPlexmoraWindowsDocumentType;
    case QXFileKind::MindManager:
        return MindJetDocumentType;
    case QXFileKind::Word:
        return QXWordDocumentType;
    case QXFileKind::PowerPoint:
        return QXPowerPointDocumentType;
    case QXFileKind::OtherZip:
        // A zip that is no package of ours: the native reader says why, unless it is damaged.
        return recognition.refusal.empty() ? QXPlexmoraDocumentType : QXUnknownBinaryType;
    case QXFileKind::OfficeBinary:
        // The older binary Office formats: the Office library's importer tells what the compound file holds.
        return QXOfficeBinaryDocumentType;
    default:
        break;
    }
    // The Windows edition's object stream has no signature of its own: the stream's first objects tell it.
    if (QXWINDocumentImporter::isWindowsDocumentData(data))
        return QXWINDocumentType;
    // Data without a refusal that nothing above claimed is handed on as XML, and the importer for
    // that type has to judge it.
    return recognition.refusal.empty() ? QXXMLDocument : QXUnknownBinaryType;
}

std::optional<std::string> QXDocument::unreadableBinaryDescription(const platform::Data& data) {
    return QXFileRecognition::unreadableDescription(data);
}

// Expects the extension without its dot and ignores case. Extensions of foreign formats give
// nothing, which leaves the decision to the contents.
std::optional<std::string> QXDocument::typeForExtension(const std::string& extension) {
    auto lower = lowercase(extension);
    if (lower == "zvd")
        return QXPlexmoraDocumentType;
    if (lower == "zvdx")
        return QXPlexmoraWindowsDocumentType;
    if (lower == "qxstyle")
        return QXPlexmoraStyleType;
    if (lower == "qxp")
        return QXWINDocumentType;
    return std::nullopt;
}

std::string QXDocument::displayName() const {
    // The node's own name is used only while the document has neither a file nor a name given to
    // it.
    if (fileURL().empty() && !hasDisplayName() && m_documentNode) {
        auto name = m_documentNode->documentName();
        if (!name.empty())
            return name;
    }
    return platform::Document::displayName();
}

bool QXDocument::readFromData(const platform::Data& data, const std::string& askedType, platform::Error* error) {
    std::string type = askedType;
    platform::Error local;
    // The error is not passed on here: a damaged archive gives no type, the question is skipped,
    // and the reader called by buildNode reports the problem.
    if (auto recognized = recognizeTypeForData(data, type, nullptr); recognized && *recognized != type) {
        auto alert = std::make_shared<platform::Alert>();
        alert->setAlertStyle(platform::AlertStyle::Critical);
        alert->setMessageText("The file's format does not match its name.");
        char text[512];
        // recognizeTypeForData answers for two expected types only, so "zvd" and "zvdx" cover each
        // case that gets here.
        std::snprintf(text, sizeof text,
                      "The file has the extension \"%s\" but holds a %s. It can still be opened as that type.",
                      type == QXPlexmoraDocumentType ? "zvd" : "zvdx", recognized->c_str());
        alert->setInformativeText(text);
        alert->addButtonWithTitle("Try to open");
        alert->addButtonWithTitle("Cancel");
        if (alert->runModal() != platform::AlertFirstButtonReturn)
            return false;
        type = *recognized;
    }
    bool untitled = false;
    std::shared_ptr<QXDocumentNode> node;
    try {
        // type and untitled are also results: buildNode changes the type when an older Office file
        // turns up under a current type, and sets untitled for imports.
        node = buildNode(data, type, untitled, &local);
    } catch (const std::exception& exception) {
        node = nullptr;
        local = errorWithFailureReason(unrecoverableReadReason(exception));
    }
    if (!node) {
        if (local.domain.empty())
            local = errorWithFailureReason("The file could not be read as " + type + ".");
        platform::setError(error, local);
        return false;
    }
    finishReading(std::move(node), type, untitled);
    return true;
}

// The order matters: the source path is saved before the URL is cleared, the node is validated
// before it is adopted, and it is adopted before styles are applied, since those work on the
// document's node.
void QXDocument::finishReading(std::shared_ptr<QXDocumentNode> node, const std::string& type, bool untitled) {
    // The file read from: an imported document keeps it as its working path though it becomes untitled.
    const std::string sourcePath = fileURL();
    if (untitled) {
        // An imported map is untitled, named after the file it came from.
        if (!fileURL().empty() && !hasDisplayName())
            setDisplayName(std::filesystem::path(fileURL()).stem().string());
        setFileType(QXPlexmoraDocumentType);
        // Without a URL, a later save cannot write over the file that was imported.
        setFileURL({});
    } else {
        setFileType(type);
    }
    if (!sourcePath.empty())
        node->setWorkingPath(sourcePath);
    node->validateContent();
    // An imported map takes the last style used, except one of type QXQuennixDocumentType, which
    // is itself a native package. A base template takes it only if the user default asks for it.
    bool lastStyle = untitled && type != QXQuennixDocumentType;
    lastStyle = lastStyle || (node->isBaseTemplate() &&
                              platform::UserDefaults::standardUserDefaults().boolForKey("QXApplyLastStyle"));
    adoptNode(std::move(node));
    // Part of the read, not edits to undo.
    undoManager().disableUndoRegistration();
    if (lastStyle)
        applyLastStyle();
    // Comes after the last style, so a page colour kept in the shared sheet has the last word.
    adaptDocument();
    undoManager().enableUndoRegistration();
    // A project is planned once the document is built: its engine runs on the next pass of the run loop.
    m_documentNode->pmEngine();
}

// native separates two kinds of null result: false means the file was unreadable or is of another
// type and may be tried another way, true means it is a native package that failed to load, with
// the error set.
std::shared_ptr<QXDocumentNode> QXDocument::readNativeNode(const std::string& path, bool& native,
                                                           platform::Error* error) {
    native = false;
    platform::Data data;
    if (!QXDocumentNode::readDocumentFile(path, data, error))
        return nullptr;
    // typeForContents also calls an unfamiliar but intact zip native, so the entries are checked
    // as well. A zip without either known entry is turned away here.
    if (typeForContents(data) != QXPlexmoraDocumentType || !recognizeTypeForData(data, QXPlexmoraDocumentType, nullptr))
        return nullptr;
    native = true;
    std::shared_ptr<QXDocumentNode> node;
    platform::Error local;
    try {
        node = QXDocumentNode::withZipData(data, &local);
    } catch (const std::exception& exception) {
        node = nullptr;
        local = errorWithFailureReason(unrecoverableReadReason(exception));
    }
    if (!node) {
        if (local.domain.empty())
            local = errorWithFailureReason("The file could not be read as " + std::string(QXPlexmoraDocumentType) + ".");
        platform::setError(error, local);
    }
    return node;
}

std::shared_ptr<QXDocument> QXDocument::withReadNode(const std::string& path, std::shared_ptr<QXDocumentNode> node,
                                                     std::shared_ptr<QXLayoutContext> laidOut) {
    auto document = std::make_shared<QXDocument>();
    document->setFileURL(std::filesystem::absolute(path).lexically_normal().string());
    // The context is kept only if it was laid out for this very node. The test must come before
    // the node is moved into finishReading. A context for another node is invalidated at once.
    if (laidOut && laidOut->documentNode() == node.get())
        document->m_laidOutContext = std::move(laidOut);
    else if (laidOut)
        laidOut->invalidate();
    document->finishReading(std::move(node), QXPlexmoraDocumentType, false);
    return document;
}

// Hands the context over once: the member is empty afterwards whatever the result. The caller owns
// what it receives, and a context that does not fit is invalidated here.
std::shared_ptr<QXLayoutContext> QXDocument::takeLaidOutContext(const std::string& layoutName) {
    auto context = std::move(m_laidOutContext);
    m_laidOutContext.reset();
    if (!context)
        return nullptr;
    // The layout node is compared as well as the name, because reading may have replaced it since
    // the context was made.
    if (context->documentNode() == m_documentNode.get() && context->layoutName() == layoutName &&
        context->layoutNode() == m_documentNode->layoutForName(layoutName).get())
        return context;
    context->invalidate();
    return nullptr;
}

// Carries a page colour stored in the shared sheet under the document's id over to the document's
// own style. Without such an attribute the own style stays as it is.
void QXDocument::adaptDocument() {
    if (!m_documentNode)
        return;
    constexpr const char PageColorKey[] = "document.bgcolor";
    auto shared = m_documentNode->sharedStyleSheetForLayoutName("shared");
    auto style = shared ? shared->existingStyleForRefId(m_documentNode->uniqueId()) : nullptr;
    if (!style || !style->_attribute(PageColorKey))
        return;
    auto color = style->colorValueForAttributeDefaults(PageColorKey, std::nullopt);
    if (auto own = m_documentNode->style(); own && color)
        own->setDocumentPageColor(*color);
}

// Leaves type and untitled as results for finishReading. Native packages and styles are handled
// first, and only then are the importers registered and asked.
std::shared_ptr<QXDocumentNode> QXDocument::buildNode(const platform::Data& data, std::string& type, bool& untitled,
                                                      platform::Error* error) {
    if (isNativePackageType(type)) {
        untitled = type == QXQuennixDocumentType;
        return QXDocumentNode::withZipData(data, error);
    }
    if (type == QXPlexmoraStyleType)
        return styleMapNode(data, error);
    if (type == QXUnknownBinaryType) {
        // The type alone carries no reason, so the data is recognised a second time to fetch the
        // text of the refusal.
        const auto refusal = QXFileRecognition::ofData(data).refusal;
        platform::setError(error, errorWithFailureReason(
                                      refusal.empty() ? "The file is binary data of an unknown kind, which Plexmora "
                                                        "cannot open."
                                                      : refusal));
        return nullptr;
    }
    // A Word or PowerPoint file of the older binary formats, chosen through the import of their current ones.
    if ((type == QXWordDocumentType || type == QXPowerPointDocumentType) &&
        (officexml::hasCompoundFileSignature(data) || officexml::hasWord2Header(data)))
        type = QXOfficeBinaryDocumentType;
    // Registration has to come before supportedTypes, or the types of these importers would be
    // missing from the list.
    registerWindowsDocumentImporter();
    registerOfficeImporters();
    auto types = QXDocumentImporter::supportedTypes();
    if (std::find(types.begin(), types.end(), type) != types.end()) {
        untitled = true;
        return importNode(data, type, error);
    }
    platform::setError(error, errorWithFailureReason("Document type is not supported."));
    return nullptr;
}

// An import ends in one of three ways: the importer already has its node, it builds the node on
// this thread, or a worker builds it while this thread keeps the progress panel running. Whichever
// it is, buildNode has marked the document as untitled.
std::shared_ptr<QXDocumentNode> QXDocument::importNode(const platform::Data& data, const std::string& type,
                                                       platform::Error* error) {
    auto importer = QXDocumentImporter::importerWithDocumentData(data, type, error);
    if (!importer)
        return nullptr;
    // The importer's settings come first; its own controls end the modal run, and the import goes on whatever
    // the panel answered.
    if (auto panel = importer->settingsPanel()) {
        panel->center();
        panel->orderFront();
        platform::Application::shared().runModalForWindow(*panel);
        panel->orderOut();
    }
    // The progress panel stays for the whole import; its Cancel drops the import.
    auto label = platform::localizedString("%@ importing...");
    // The localized text holds "%@" where the type's name belongs; a translation without it is
    // used as it stands.
    if (auto at = label.find("%@"); at != std::string::npos)
        label.replace(at, 2, platform::localizedString(type));
    QXProgressSession progress(platform::localizedString("Import"),
                               QXDocumentImporter::iconNameForType(type).value_or(std::string()), label, true);
    auto& indicator = progress.panel().progressIndicator();
    indicator.setIndeterminate(false);
    indicator.setMinValue(0);
    indicator.setMaxValue(1);
    if (importer->isExternalResourceFolderNeeded() && importer->externalResourcePath().empty()) {
        // Outside any sandbox the folder is given without asking (unless the settings chose one): the last
        // document folder, else the file's.
        auto folder = platform::UserDefaults::standardUserDefaults().stringForKey("QXLastDocumentFolder");
        if (folder.empty() && !fileURL().empty())
            folder = std::filesystem::path(fileURL()).parent_path().string();
        if (!folder.empty())
            importer->setExternalResourcePath(folder);
    }
    // Some importers have their node ready by now, and no further generation is needed.
    if (auto node = importer->documentNode())
        return node;
    // Such an importer generates on the calling thread, so the polling loop below, with its check
    // for Cancel, is not used.
    if (importer->isAsynchonus()) {
        importer->setSourceName(std::filesystem::path(displayName()).stem().string());
        auto node = importer->generateDocumentNode();
        indicator.setDoubleValue(importer->progress());
        if (!node)
            platform::setError(error, importer->lastError());
        return node;
    }
    // The worker only builds; this thread reads the importer's published state while the progress panel's
    // modal session runs, and the worker is always joined before the importer goes away, also when the
    // session was ended from outside. Cancel asks the importer to stop; one that reads in one go finishes
    // first, and its result is dropped. The panel keeps drawing until the worker is done.
    std::atomic<bool> done{false};
    // done is set after generateDocumentNode returns, so once the loop reads true the building is
    // over.
    std::thread worker([&importer, &done] {
        importer->generateDocumentNode();
        done = true;
    });
    bool stopped = false;
    bool cancelled = false;
    // The session runs at least once, so the panel answers even an import that is over at once.
    do {
        // A false result means the modal session was ended. The loop stops, but the worker is
        // still joined below.
        if (!progress.checkpoint()) {
            stopped = true;
            break;
        }
        // The flag makes sure that the importer is told to cancel once, though the loop may go
        // round many times before the worker stops.
        if (!cancelled && progress.isCancelled()) {
            cancelled = true;
            importer->cancel();
            progress.panel().cancelButton().setEnabled(false);
        }
        indicator.setDoubleValue(importer->progress());
        // The pause keeps the loop from using a whole processor core while it waits; it is skipped
        // once the worker is done, so the end is not delayed.
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (!done);
    // The worker refers to importer and done on this stack, so no return may come between its
    // start and this join. The node is also read only after it.
    worker.join();
    if (cancelled) {
        platform::setError(error, platform::userCancelledError());
        return nullptr;
    }
    // After a stopped session no error is set here; readFromData then supplies its general text.
    auto node = stopped ? nullptr : importer->documentNode();
    if (!node) {
        if (!stopped)
            platform::setError(error, importer->lastError());
        return nullptr;
    }
    node->setDocumentLayout(0);
    return node;
}

// The node must not be null, as it is used right after the move. A node held before loses the undo
// manager first, so later changes to it no longer reach this document's history.
void QXDocument::adoptNode(std::shared_ptr<QXDocumentNode> node) {
    if (m_documentNode)
        m_documentNode->setUndoManager(nullptr);
    m_documentNode = std::move(node);
    // The document owns the undo manager and outlives its hold on the node (see the destructor).
    m_documentNode->setUndoManager(std::shared_ptr<platform::UndoManager>(&undoManager(), [](auto*) {}));
}

// One set of hooks serves all documents and is created on first use. Window code fills it in;
// while a hook is unset, its step is skipped and a document works without windows.
QXDocument::WindowHooks& QXDocument::windowHooks() {
    static WindowHooks hooks;
    return hooks;
}

void QXDocument::makeWindowControllers() {
    if (windowHooks().makeWindowControllers)
        windowHooks().makeWindowControllers(*this);
}

// The windows store their state and pictures; a document without one gets its pictures drawn here.
void QXDocument::prepareForSaving() {
    bool windowed = false;
    // Only controllers that take part in saving count: a document whose windows do not still gets
    // its previews drawn below.
    for (const auto& controller : windowControllers())
        if (auto* participant = dynamic_cast<QXDocumentSaveParticipant*>(controller.get())) {
            participant->documentWillSave(false);
            windowed = true;
        }
    if (!windowed && m_documentNode && windowHooks().drawPreviews)
        windowHooks().drawPreviews(*m_documentNode);
    // The edits committed above are recorded now, before the save clears the count, so they do not mark the
    // saved document edited again at the end of this pass.
    undoManager().endAutomaticGroup();
}

// An empty result means failure, and callers such as saveDocumentAsTemplate test for that.
// Exceptions from the windows or the node are turned into an error here.
platform::Data QXDocument::dataOfType(const std::string& type, platform::Error* error) {
    if (type != QXPlexmoraDocumentType) {
        platform::setError(error, errorWithFailureReason("Unsupported document type"));
        return {};
    }
    try {
        // Must come before zipData, or the package would lack the state the windows are about to
        // store.
        prepareForSaving();
        platform::Error local;
        auto data = m_documentNode ? m_documentNode->zipData(&local) : std::nullopt;
        if (!data || data->empty()) {
            platform::setError(error,
                               local.domain.empty() ? errorWithFailureReason("Failed to build document file") : local);
            return {};
        }
        return *data;
    } catch (const std::exception& exception) {
        platform::setError(error,
                           errorWithFailureReason(std::string("Unrecoverable error while creating document file\n") +
                                                  exception.what()));
        return {};
    }
}

// Makes the same test as endFieldEditing but changes nothing. A field still being edited when
// writeToURL is reached makes the save fail with this reason.
bool QXDocument::isReadyForSaving(std::string* reason) const {
    auto* window = platform::Application::shared().keyWindow();
    auto* field = window ? dynamic_cast<platform::TextField*>(window->firstResponder()) : nullptr;
    if (field && field->currentEditor()) {
        if (reason)
            *reason = "The document cannot be saved while a text is being edited. Finish editing and save again.";
        return false;
    }
    return true;
}

bool QXDocument::isUntouchedNewDocument() {
    if (!m_usesDefaultTemplate || !fileURL().empty())
        return false;
    // Text still being typed is committed first so that it counts as a change, which means this
    // question can itself alter the document.
    commitEditing(platform::EditingCommit::Record);
    // Redo is checked too: an edit made and undone leaves nothing to undo, but the document has
    // been touched.
    return !isDocumentEdited() && !undoManager().canUndo() && !undoManager().canRedo();
}

void QXDocument::commitEditing(platform::EditingCommit commit) {
    // The sidebar field goes first, so its text is in the document when the base class commits the
    // rest.
    endFieldEditing();
    platform::Document::commitEditing(commit);
}

bool QXDocument::writeToURL(const std::string& path, const std::string& type, platform::Error* error) {
    if (std::string reason; !isReadyForSaving(&reason)) {
        platform::setError(error, errorWithFailureReason(reason));
        return false;
    }
    // A rename would replace a file its owner made read-only: refuse instead.
    std::error_code status;
    auto permissions = std::filesystem::status(path, status).permissions();
    // A path with no file yet is no regular file, so a save under a new name passes this test.
    if (!status && std::filesystem::is_regular_file(path, status) &&
        (permissions & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
        platform::setError(error,
                           errorWithFailureReason("The file \u201c" + std::filesystem::path(path).filename().string() +
                                                  "\u201d is read-only. Save it under another name, or make "
                                                  "it writable first."));
        return false;
    }
    // A style template shows the sample map, so it may be saved only as a style. Writing goes
    // through saveDocumentAsStyleToURL and not through the base class.
    if (m_documentNode && m_documentNode->isStyleTemplate()) {
        if (type == QXPlexmoraStyleType)
            return saveDocumentAsStyleToURL(path, error);
        platform::setError(error, errorWithFailureReason("This document cannot be saved in the format " + type + "."));
        return false;
    }
    if (!platform::Document::writeToURL(path, type, error))
        return false;
    // The folder remembered here is the one importNode offers to importers that need a resource
    // folder. It is left alone while a template is being saved.
    if (!m_template)
        platform::UserDefaults::standardUserDefaults().setObjectForKey(
            platform::PropertyValue(std::filesystem::path(path).parent_path().string()), "QXLastDocumentFolder");
    return true;
}

// The date is read from the saved file so that the node agrees with the disk; the current time
// serves if the attributes cannot be read.
void QXDocument::documentDidSave(const std::string& path) {
    if (!m_documentNode)
        return;
    auto attributes = platform::FileManager::defaultManager().attributesOfItem(path);
    m_documentNode->setModificationDate(attributes ? attributes->modificationDate : platform::Date::now());
    m_documentNode->notifyPropertyChange("modificationDate");
}

// Only builds the path. The folder may not exist until saveDocumentAsTemplate creates it.
std::string QXDocument::userTemplatesFolder() {
    return (std::filesystem::path(platform::FileManager::applicationSupportDirectory()) / "Templates").string();
}

// Writes a copy of the document's data to the chosen place, without setting the document's file
// URL. Cancelling the panel returns false with no message, while a failure shows an alert.
bool QXDocument::saveDocumentAsTemplate() {
    // Stands until the single return at the end, so each outcome of the panel clears it again. An
    // early return added in between would leave it set.
    m_template = true;
    auto folder = userTemplatesFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto panel = std::make_shared<platform::SavePanel>();
    panel->setAllowedFileTypes({"zvd"});
    panel->setCanCreateDirectories(false);
    panel->setNameFieldStringValue(std::filesystem::path(displayName()).stem().string() + ".zvd");
    panel->setDirectoryURL(folder);
    bool saved = false;
    if (panel->runModal() == platform::ModalResponseOK) {
        platform::Error error;
        auto data = dataOfType(QXPlexmoraDocumentType, &error);
        // Empty data already means that dataOfType failed and filled in the error, so nothing is
        // written and the alert shows that reason.
        saved = !data.empty() && data.writeToFile(panel->URL(), true, &error);
        if (saved) {
            platform::NotificationCenter::defaultCenter().post("QXDocumentWasSavedAsTemplate", this);
        } else {
            auto alert = std::make_shared<platform::Alert>();
            alert->setMessageText("Failed to create template");
            alert->setInformativeText(error.failureReason.empty() ? error.localizedDescription() : error.failureReason);
            alert->addButtonWithTitle("OK");
            alert->runModal();
        }
    }
    m_template = false;
    return saved;
}
