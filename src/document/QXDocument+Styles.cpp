/*
 * Applies style files and colour schemes to a document, and saves a document as a style. A style
 * file is read by readStyleFile, checked by styleFromData and spread over the document, layout and
 * shared style sheets by applyDocumentStyle. A colour scheme is a zip of style sheets that
 * applyColorStyleAtPath merges into the same sheets or copies onto chosen branches. Either change
 * forms one undo step. The path of the last style is kept in the user defaults, where
 * applyLastStyle finds it for later documents.
 */
#include "document/QXDocument.h"

#include "model/QXBranchNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "utilities/HSZipArchive.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <filesystem>

namespace {

// Written by applyDocumentStyleAtPath and read by applyLastStyle, which accepts an absolute path
// or the bare name of an installed style.
constexpr const char LastStylePathKey[] = "QXLastStylePath";

// Groups the changes of one style action into one undo step with its name.
class UndoStep {
public:
    // The group is closed by the destructor, so it also ends on an early return. The name is kept
    // as a pointer, so it must outlive the step, as a string literal does.
    UndoStep(platform::UndoManager& undo, const char* name) : m_undo(undo), m_name(name) { m_undo.beginUndoGrouping(); }
    ~UndoStep() {
        // The name is set while the group is still open, so that it belongs to this group.
        m_undo.setActionName(m_name);
        m_undo.endUndoGrouping();
    }

private:
    platform::UndoManager& m_undo;
    const char* m_name;
};

std::shared_ptr<QXStyleDocument> styleFromData(const platform::Data& data, platform::Error* error) {
    platform::Error local;
    auto style = QXStyleDocument::withDataTypeError(data, "qxstyle", &local);
    // A file that parses but holds no style sheets is refused as well. It leaves no error of its
    // own, so the general text stands in.
    if (!style || !local.domain.empty() || style->styleSheets().empty()) {
        platform::setError(error, local.domain.empty() ? errorWithFailureReason("This is no style file.") : local);
        return nullptr;
    }
    return style;
}

std::shared_ptr<QXStyleDocument> readStyleFile(const std::string& path, platform::Error* error) {
    platform::Data data;
    if (!QXDocumentNode::readDocumentFile(path, data, error))
        return nullptr;
    return styleFromData(data, error);
}

// The application's sample map, when it is there and a file.
std::optional<std::string> styleMapPath() {
    auto path = platform::Bundle::main().pathForResource("StyleMap", "zvd");
    if (path.empty() || !std::filesystem::is_regular_file(path))
        return std::nullopt;
    return path;
}

} // namespace

const std::vector<std::string>& QXDocument::styleLayoutNames() {
    // These names serve twice: as layout names in the document and, with ".styles.xml" added, as
    // entry names in a colour scheme.
    static const std::vector<std::string> names = {"mindmap",   "topdown", "topdownright", "leftright",
                                                   "rightleft", "outline", "timeline",     "gantt"};
    return names;
}

// The name may come from a document or from the user defaults, so it must be one plain file name.
// Separators, "." and ".." are refused because they could lead out of the Styles folder.
std::optional<std::string> QXDocument::installedStylePath(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return std::nullopt;
    auto path = platform::Bundle::main().pathForResource(name, {}, "Styles");
    if (path.empty() || !std::filesystem::is_regular_file(path))
        return std::nullopt;
    return path;
}

// A null node means the document's own. styleMapNode passes one that the document has not adopted
// yet. Sheets the style does not hold leave their counterparts in the node unchanged.
void QXDocument::applyDocumentStyle(QXStyleDocument& style, QXDocumentNode* node) {
    if (!node)
        node = m_documentNode.get();
    if (!node)
        return;
    UndoStep step(undoManager(), "Apply Style");
    if (auto sheet = style.documentStyleSheet()) {
        node->styleSheet()->applyMasterStyle(*sheet);
        // The style's name is recorded in the document, where applyBaseStyle reads it to find the
        // installed style again.
        if (auto canvas = node->styleSheet()->styleForMaster(1))
            canvas->setDocumentBaseStyle(style.styleName());
    }
    for (auto& name : styleLayoutNames()) {
        if (auto sheet = style.styleSheetForName(name))
            if (auto layout = node->layoutForName(name))
                layout->styleSheet()->applyMasterStyle(*sheet);
    }
    if (auto sheet = style.styleSheetForName("shared"))
        node->sharedStyleSheetForLayoutName("shared")->applyMasterStyle(*sheet);
}

bool QXDocument::applyDocumentStyleAtPath(const std::string& path, platform::Error* error) {
    if (path.empty())
        return false;
    const bool applied = applyDocumentStyleFileOnce(path, error);
    // The path is remembered whether or not the style could be applied. Use
    // applyDocumentStyleFileOnce to apply a style without changing the remembered one.
    platform::UserDefaults::standardUserDefaults().setObjectForKey(platform::PropertyValue(path), LastStylePathKey);
    return applied;
}

bool QXDocument::applyDocumentStyleFileOnce(const std::string& path, platform::Error* error) {
    if (path.empty())
        return false;
    auto style = readStyleFile(path, error);
    if (style)
        applyDocumentStyle(*style);
    return bool(style);
}

// Does nothing when the document records no base style or that style is not installed. Since it
// goes through applyDocumentStyleAtPath, the base style also becomes the last style.
void QXDocument::applyBaseStyle() {
    if (!m_documentNode)
        return;
    auto canvas = m_documentNode->styleSheet()->styleForMaster(1);
    auto name = canvas ? canvas->documentBaseStyle() : std::nullopt;
    if (!name)
        return;
    if (auto path = installedStylePath(*name))
        applyDocumentStyleAtPath(*path);
}

void QXDocument::applyLastStyle() {
    auto path = platform::UserDefaults::standardUserDefaults().stringForKey(LastStylePathKey);
    if (path.empty())
        return;
    // A value that is not absolute is looked up among the installed styles, not relative to the
    // current folder. Applying it then stores the full path in place of the name.
    if (!std::filesystem::path(path).is_absolute()) {
        auto installed = installedStylePath(path);
        if (!installed)
            return;
        path = *installed;
    }
    applyDocumentStyleAtPath(path);
}

// Copies what the scheme's root style sets onto the given style; attributes the scheme does not
// mention keep their values.
void QXDocument::applyColorStyles(QXStyleSheetNode& scheme, QXStyleNode& style) {
    auto root = scheme.styleForMaster(2);
    if (!root)
        return;
    for (auto& [key, value] : root->attributes())
        style.setValueForAttribute(value, key);
}

bool QXDocument::applyColorStyleAtPath(const std::string& path,
                                       const std::vector<std::shared_ptr<QXBranchNode>>& chosen,
                                       platform::Error* error) {
    platform::Data data;
    if (!m_documentNode || !QXDocumentNode::readDocumentFile(path, data, error))
        return false;
    // Zip data begins with "PK", so other files are refused without trying to open an archive.
    auto archive = data.view().starts_with("PK") ? HSZipArchive::withData(data) : nullptr;
    if (!archive) {
        platform::setError(error, errorWithFailureReason("This is no colour scheme."));
        return false;
    }
    auto branches = chosen;
    // A single chosen branch of level 0 counts as no choice: the colours then go to the whole
    // document.
    if (branches.size() == 1 && branches.front()->level() == 0)
        branches.clear();
    // For "mindmap" this reads the entry "mindmap.styles.xml". A missing entry gives null, and the
    // loops below skip that pair.
    auto sheetNamed = [&](const std::string& name) -> std::shared_ptr<QXStyleSheetNode> {
        auto entry = archive->dataByName(name + ".styles.xml");
        return entry ? QXStyleSheetNode::styleSheetFromData(*entry) : nullptr;
    };
    // The scheme's sheets and the document's, pair by pair.
    std::vector<std::pair<std::shared_ptr<QXStyleSheetNode>, std::shared_ptr<QXStyleSheetNode>>> pairs;
    for (auto& name : styleLayoutNames()) {
        if (name != "gantt")
            pairs.emplace_back(sheetNamed(name), m_documentNode->layoutForName(name)->styleSheet());
    }
    pairs.emplace_back(sheetNamed("shared"), m_documentNode->sharedStyleSheetForLayoutName("shared"));
    // The loop above leaves "gantt" out so that its pair can come last, after the shared sheet.
    pairs.emplace_back(sheetNamed("gantt"), m_documentNode->layoutForName("gantt")->styleSheet());
    auto documentSheet = sheetNamed("document");
    // Tested before the undo step is opened, so a refused scheme adds nothing to the undo history.
    if (!documentSheet && std::all_of(pairs.begin(), pairs.end(), [](auto& pair) { return !pair.first; })) {
        platform::setError(error, errorWithFailureReason("The colour scheme holds no style sheets."));
        return false;
    }

    UndoStep step(undoManager(), "Apply Colors");
    if (!branches.empty()) {
        for (auto& branch : branches) {
            for (auto& [scheme, sheet] : pairs) {
                // A branch can have a style in several layouts, so each pair is tried. The
                // scheme's document sheet plays no part when branches are chosen.
                if (scheme && sheet)
                    if (auto style = sheet->styleForNode(branch.get()))
                        applyColorStyles(*scheme, *style);
            }
        }
        return true;
    }
    if (documentSheet)
        m_documentNode->styleSheet()->mergeMasterStyle(*documentSheet);
    for (auto& [scheme, sheet] : pairs) {
        if (scheme && sheet)
            sheet->mergeMasterStyle(*scheme);
    }
    return true;
}

bool QXDocument::saveDocumentAsStyleToURL(const std::string& path, platform::Error* error) {
    if (!m_documentNode)
        return false;
    // Registration is switched back on at the end only if it was on at the start, so a caller that
    // had switched it off finds it still off.
    bool registering = undoManager().isUndoRegistrationEnabled();
    if (registering)
        undoManager().disableUndoRegistration();
    auto style = QXStyleDocument::withDocumentNode(*m_documentNode);
    if (auto preview = m_documentNode->preview())
        style->setPreview(*preview);
    if (auto thumbnail = m_documentNode->thumbnail())
        style->setThumbnail(*thumbnail);
    bool saved = style->saveToURLOfType(path, "qxstyle");
    // A successful save as a style leaves the document counted as unedited.
    if (saved)
        updateChangeCount(platform::DocumentChangeType::Cleared);
    else
        platform::setError(error, errorWithFailureReason("The style file could not be written."));
    if (registering)
        undoManager().enableUndoRegistration();
    if (saved)
        platform::NotificationCenter::defaultCenter().post(QXDocumentWasSavedAsStyle, this);
    return saved;
}

void QXDocument::saveDocumentAsStyle() {
    saveDocument();
    platform::NotificationCenter::defaultCenter().post(QXDocumentWasSavedAsStyle, this);
}

// A style file has no map of its own to show, so the application's sample map is loaded and given
// the style. buildNode uses the result as the document's node.
std::shared_ptr<QXDocumentNode> QXDocument::styleMapNode(const platform::Data& styleData, platform::Error* error) {
    auto path = styleMapPath();
    platform::Data map;
    if (!path || !QXDocumentNode::readDocumentFile(*path, map, error)) {
        platform::setError(error, errorWithFailureReason("The sample map for style files is missing."));
        return nullptr;
    }
    auto node = QXDocumentNode::withZipData(map, error);
    if (!node)
        return nullptr;
    // A damaged style file is refused: shown unstyled, a save would write the sample map's styles over it.
    auto style = styleFromData(styleData, error);
    if (!style)
        return nullptr;
    // Part of the read, not an edit to undo.
    undoManager().disableUndoRegistration();
    // The node is passed explicitly because the document has not adopted it yet; without it the
    // style would go to the document's current node, if any.
    applyDocumentStyle(*style, node.get());
    undoManager().enableUndoRegistration();
    return node;
}

// Opens the sample map as an ordinary document without a file URL, so that saving does not aim at
// the application's own copy. A map that cannot be read from disk only beeps, while one that fails
// to parse shows the reason.
std::shared_ptr<QXDocument> QXDocument::styleTemplateDocument() {
    auto path = styleMapPath();
    platform::Data data;
    if (!path || !platform::Data::readFile(*path, data, false, nullptr)) {
        platform::Application::shared().beep();
        return nullptr;
    }
    auto document = std::make_shared<QXDocument>();
    document->setFileType(QXPlexmoraDocumentType);
    platform::Error error;
    if (!document->readFromData(data, QXPlexmoraDocumentType, &error)) {
        auto alert = std::make_shared<platform::Alert>();
        alert->setMessageText("The sample map could not be opened.");
        alert->setInformativeText(error.localizedDescription());
        alert->addButtonWithTitle("OK");
        alert->runModal();
        return nullptr;
    }
    return document;
}
