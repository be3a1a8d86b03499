/*
 * Fills a table from a document's folder options and writes ticks, additions and removals back to
 * them. The options hold a list array that sets the row order and, beside it, a dictionary per
 * folder key with its path, tick, size and files. Rows are looked up afresh through folderKeys and
 * folderAt, so there is no row cache to keep in step. The set of unreadable keys is derived, and
 * updateAccess has to refresh it before the table reloads. Buttons and double-clicks arrive as
 * action strings bound in the constructor. While it runs as a sheet, the controller keeps itself
 * alive.
 */
#include "inspectors/QXAdditionalFoldersController.h"

#include "inspectors/QXInspectedWindow.h"
#include "utilities/QXReferenceOpener.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using Dictionary = platform::PropertyValue::Dictionary;

// Both rights are needed on a folder: read lets its names be listed, execute lets its entries be
// reached. A folder with mode 0444 therefore counts as unreadable for an ordinary user.
bool isReadableFolder(const std::string& path) {
    return ::access(path.c_str(), R_OK | X_OK) == 0;
}

bool exists(const std::string& path) {
    std::error_code error;
    // With the error code, a failed lookup gives false instead of throwing, so a path behind a
    // closed parent folder counts as missing, not as unreadable.
    return !path.empty() && std::filesystem::exists(path, error);
}

// A path cell drawn in the colour the table's delegate gives it.
class PathCell : public platform::Cell {
public:
    platform::Color color = platform::Color::blackColor();
    void drawWithFrame(const platform::Rect& frame, platform::View&) override {
        platform::controlLook::drawLabel(stringValue(), frame.insetBy(2, 0), platform::Font::systemFont(13), color,
                                         platform::TextAlignment::Left);
    }
};

} // namespace

QXAdditionalFoldersController::QXAdditionalFoldersController(QXInspectedWindow& controller) : m_controller(controller) {
    // A reference, so the empty list set below lands in the document's own options. The count test
    // comes first because indexing a missing key would insert it.
    auto& info = folders();
    if (!info.count(QXDocumentNode::QXAdditionalFoldersListKey) ||
        !info[QXDocumentNode::QXAdditionalFoldersListKey].isArray())
        info[QXDocumentNode::QXAdditionalFoldersListKey] = platform::PropertyValue::Array{};
    // These strings must match the actions given to the buttons in makeWindow and to the table in
    // windowDidLoad.
    setActionHandler("doubleAction:", [this](auto*) { doubleAction(); });
    setActionHandler("doneAction:", [this](auto*) { doneAction(); });
    setActionHandler("addAction:", [this](auto*) { addAction(); });
    setActionHandler("removeAction:", [this](auto*) { removeAction(); });
    setActionHandler("accessAction:", [this](auto*) { accessAction(); });
}

QXDocumentNode* QXAdditionalFoldersController::documentNode() const {
    return m_controller.documentNode();
}

// Without a document the result is one static dictionary shared by all controllers, so callers
// always get a valid reference and the table simply has no rows.
Dictionary& QXAdditionalFoldersController::folders() const {
    static Dictionary none;
    auto* node = documentNode();
    return node ? node->additionalFolders() : none;
}

// Returns a copy in row order, which stays usable while the document's list changes, as in
// removeAction.
std::vector<std::string> QXAdditionalFoldersController::folderKeys() const {
    std::vector<std::string> keys;
    auto found = folders().find(QXDocumentNode::QXAdditionalFoldersListKey);
    if (found != folders().end())
        for (const auto& key : found->second.arrayValue())
            keys.push_back(key.stringValue());
    return keys;
}

// Points into the document's options, so writes through it take effect there. Null for row -1 (no
// selection), for a row past the end, and for a listed key that has no dictionary.
Dictionary* QXAdditionalFoldersController::folderAt(int64_t row) const {
    auto keys = folderKeys();
    if (row < 0 || size_t(row) >= keys.size())
        return nullptr;
    auto found = folders().find(keys[size_t(row)]);
    return found != folders().end() && found->second.isDictionary() ? &found->second.mutableDictionary() : nullptr;
}

// Creates the table and button members too, which is why tableView(), removeButton() and
// doneButton() call window() before they dereference them.
std::shared_ptr<platform::Window> QXAdditionalFoldersController::makeWindow() {
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 520, 300}, platform::Window::Titled);
    window->setTitle(platform::localizedString("Additional Folders"));
    auto content = window->contentView();
    auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{12, 48, 496, 240});
    scroll->setHasVerticalScroller(true);
    m_tableView = std::make_shared<platform::TableView>(platform::Rect{0, 0, 496, 240});
    auto check = std::make_shared<platform::TableColumn>("check", 24);
    check->setDataCell(std::make_shared<platform::ButtonCell>());
    static_cast<platform::ButtonCell&>(*check->dataCell()).setButtonType(platform::ButtonType::Switch);
    m_tableView->addTableColumn(check);
    auto path = std::make_shared<platform::TableColumn>("path", 330);
    path->setDataCell(std::make_shared<PathCell>());
    m_tableView->addTableColumn(path);
    m_tableView->addTableColumn(std::make_shared<platform::TableColumn>("access", 60));
    m_tableView->addTableColumn(std::make_shared<platform::TableColumn>("size", 70));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    scroll->setDocumentView(m_tableView);
    content->addSubview(scroll);
    auto button = [&](const char* title, const char* action, platform::Rect frame) {
        auto made = platform::Button::buttonWithTitle(platform::localizedString(title), action);
        made->setFrame(frame);
        // shared_from_this needs a shared_ptr that already owns the controller, so the window
        // cannot be built from the constructor.
        made->setTarget(std::static_pointer_cast<platform::Responder>(shared_from_this()));
        content->addSubview(made);
        return made;
    };
    // The row of buttons lines up with the table: the first starts at x 12, and Done ends at 420 +
    // 88 = 508, the table's right edge (12 + 496).
    button("+", "addAction:", {12, 14, 28, 24});
    m_removeButton = button("-", "removeAction:", {44, 14, 28, 24});
    button("Grant Access", "accessAction:", {80, 14, 130, 24});
    m_doneButton = button("Done", "doneAction:", {420, 14, 88, 24});
    m_accessoryText = platform::TextField::labelWithString({});
    m_accessoryText->setFrame({0, 0, 400, 36});
    return window;
}

void QXAdditionalFoldersController::windowDidLoad() {
    // Leaves check, path and size as columns. This comes before the sizing below so that the 60
    // points it frees can go to the last column.
    if (auto* access = m_tableView->tableColumnWithIdentifier("access"))
        m_tableView->removeTableColumn(access);
    m_tableView->sizeLastColumnToFit();
    m_tableView->setDoubleAction("doubleAction:");
    // Nothing is selected yet; tableViewSelectionDidChange enables the button later.
    m_removeButton->setEnabled(false);
}

platform::TableView& QXAdditionalFoldersController::tableView() {
    window();
    return *m_tableView;
}

platform::Button& QXAdditionalFoldersController::removeButton() {
    window();
    return *m_removeButton;
}

platform::Button& QXAdditionalFoldersController::doneButton() {
    window();
    return *m_doneButton;
}

// Stores keys, not row numbers, so the marks stay right when rows shift. A missing folder is left
// out and is drawn like a readable one.
void QXAdditionalFoldersController::updateAccess() {
    m_bloked.clear();
    for (const auto& key : folderKeys()) {
        const std::string path = resolvedPathForKey(key);
        if (exists(path) && !isReadableFolder(path))
            m_bloked.insert(key);
    }
}

std::string QXAdditionalFoldersController::resolvedPathForKey(const std::string& key) const {
    auto found = folders().find(key);
    if (found == folders().end())
        return {};
    const std::string path = found->second["path"].stringValue();
    // A relative path is first tried as it stands, that is, against the process's current
    // directory. Only if nothing is found there does the document's folder come into play.
    if (path.empty() || exists(path) || std::filesystem::path(path).is_absolute())
        return path;
    auto* node = documentNode();
    if (!node || node->workingPath().empty())
        return path;
    // With the document at /home/maps/plan and the path ../scans, the parent /home/maps gives
    // /home/maps/../scans, which normalizes to /home/scans. The ".." is folded in the text alone,
    // without following symbolic links, and the result may not exist.
    return (std::filesystem::path(node->workingPath()).parent_path() / path).lexically_normal().string();
}

void QXAdditionalFoldersController::runModalSheet() {
    m_modalSheet = true;
    // Holds the controller while the sheet is up, even if the caller drops its own pointer.
    m_keepAlive = std::static_pointer_cast<QXAdditionalFoldersController>(shared_from_this());
    updateAccess();
    tableView().reloadData();
    if (auto* parent = m_controller.inspectedWindow()) {
        // However the sheet ends (Done, or closed from its title bar), it gives up the hold on the controller.
        std::weak_ptr<QXAdditionalFoldersController> weak = m_keepAlive;
        // The handler captures only the weak pointer, so it does not itself keep the controller
        // alive.
        parent->beginSheet(window(), [weak](int64_t) {
            if (auto self = weak.lock())
                self->sheetDidEnd();
        });
    }
}

// The move empties m_keepAlive at once and passes the reference to a task with an empty body; the
// hold ends when that task is destroyed.
void QXAdditionalFoldersController::sheetDidEnd() {
    m_modalSheet = false;
    // Let go on the next pass: the sheet's window is still closing.
    if (m_keepAlive)
        platform::RunLoop::main().performAfterDelay(nullptr, [keep = std::move(m_keepAlive)] {}, 0);
}

void QXAdditionalFoldersController::doubleAction() {
    const int64_t row = tableView().selectedRow();
    auto keys = folderKeys();
    if (row < 0 || size_t(row) >= keys.size())
        return;
    const std::string path = resolvedPathForKey(keys[size_t(row)]);
    if (!path.empty())
        QXReferenceOpener::openFolder(path);
}

void QXAdditionalFoldersController::doneAction() {
    // Outside a sheet there is no parent to tell and no hold to release, so an ordinary close is
    // enough.
    if (!m_modalSheet) {
        window()->performClose();
        return;
    }
    if (auto* parent = window()->sheetParent())
        parent->endSheet(*window(), 1);
    window()->orderOut();
    m_modalSheet = false;
    // Last on purpose: this may be the final reference to the controller, so no member may be used
    // after it.
    m_keepAlive.reset();
}

void QXAdditionalFoldersController::addAction() {
    auto* node = documentNode();
    if (!node)
        return;
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    // The last folder is a string stored beside the folder entries. It makes no row, because rows
    // come only from keys in the list.
    if (auto last = folders().find(kLastFolderPathKey); last != folders().end() && last->second.isString())
        panel->setDirectoryURL(last->second.stringValue());
    if (panel->runModal() != platform::ModalResponseOK || panel->URLs().empty())
        return;
    const std::string key = node->addAdditionalFolder(panel->URLs().front());
    folders()[key].mutableDictionary()["selected"] = true;
    updateAccess();
    tableView().reloadData();
    // Selects the last listed row, index 2 when there are three keys. The reload comes first so
    // that the table already knows the new row.
    tableView().selectRowIndexes({int64_t(folderKeys().size()) - 1}, false);
}

void QXAdditionalFoldersController::removeAction() {
    const int64_t row = tableView().selectedRow();
    auto keys = folderKeys();
    if (row < 0 || size_t(row) >= keys.size()) {
        platform::Application::shared().beep();
        return;
    }
    if (auto* node = documentNode())
        node->removeAdditionalFolder(keys[size_t(row)]);
    updateAccess();
    // The selection is cleared before the reload, or its index would fall on another folder: after
    // removing row 1 of three, the former row 2 sits at 1.
    tableView().selectRowIndexes({}, false);
    tableView().reloadData();
}

// The message is logged in either case; the alert follows only while the window is visible.
void QXAdditionalFoldersController::report(const std::string& message, const std::string& detail) {
    platform::log(message + " " + detail);
    if (!window()->isVisible())
        return;
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText(message);
    alert->setInformativeText(detail);
    alert->runModal();
}

void QXAdditionalFoldersController::accessAction() {
    const int64_t row = tableView().selectedRow();
    auto keys = folderKeys();
    if (row < 0 || size_t(row) >= keys.size())
        return;
    const std::string path = resolvedPathForKey(keys[size_t(row)]);
    if (path.empty())
        return;
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setDirectoryURL(path);
    const std::string prompt = platform::localizedString("Grant Access");
    panel->setPrompt(prompt);
    std::string format = platform::localizedString("GrantAccessAccessoryTextFormatter");
    std::string text;
    // Replaces the first "%@" with the prompt and later ones with the fixed name, so "%@ for %@"
    // starts with "Grant Access for ". The extra ++i skips the "@". A lone "%" at the end is
    // copied, since compare then sees one character.
    for (size_t i = 0, filled = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%@") == 0) {
            text += filled++ == 0 ? prompt : std::string("Plexmora");
            ++i;
        } else {
            text += format[i];
        }
    }
    m_accessoryText->setStringValue(text);
    panel->setMessage(text);
    if (panel->runModal() == platform::ModalResponseOK && !panel->URLs().empty()) {
        // Nothing is granted on this platform: the chosen folder is checked, and one that cannot be read is
        // reported rather than shown as granted.
        const std::string chosen = panel->URLs().front();
        if (!exists(chosen))
            report(platform::localizedString("The folder could not be found."), chosen);
        else if (!isReadableFolder(chosen))
            report(platform::localizedString("The folder cannot be read."), chosen);
        // Checks the stored paths again, not the chosen one, so a row loses its red only if its
        // own folder has become readable.
        updateAccess();
    }
    tableView().reloadData();
}

int64_t QXAdditionalFoldersController::numberOfRowsInTableView(platform::TableView&) {
    return int64_t(folderKeys().size());
}

platform::PropertyValue QXAdditionalFoldersController::objectValueForTableColumn(platform::TableView&,
                                                                                 platform::TableColumn& column,
                                                                                 int64_t row) {
    // A listed key without a dictionary still counts as a row, and its cells stay empty.
    auto* folder = folderAt(row);
    if (!folder)
        return {};
    const std::string& id = column.identifier();
    if (id == "check")
        return platform::PropertyValue(bool((*folder)["selected"].boolValue()));
    if (id == "path")
        return (*folder)["path"];
    if (id == "size")
        return folder->count("size") ? (*folder)["size"] : platform::PropertyValue("-");
    return {};
}

void QXAdditionalFoldersController::setObjectValue(platform::TableView&, const platform::PropertyValue& value,
                                                   platform::TableColumn& column, int64_t row) {
    if (column.identifier() != "check")
        return;
    // The cell's state arrives as a number: 0 clears the tick, any other value sets it.
    if (auto* folder = folderAt(row))
        (*folder)["selected"] = value.integerValue() != 0;
}

void QXAdditionalFoldersController::willDisplayCell(platform::TableView&, platform::Cell& cell,
                                                    platform::TableColumn& column, int64_t row) {
    if (column.identifier() != "path")
        return;
    auto keys = folderKeys();
    const bool unreadable = row >= 0 && size_t(row) < keys.size() && m_bloked.count(keys[size_t(row)]);
    // Both colours are assigned because the column has a single PathCell; setting only red would
    // leave it red for the rows drawn afterwards.
    if (auto* path = dynamic_cast<PathCell*>(&cell))
        path->color = unreadable ? platform::Color::rgb(1, 0.23, 0.19) : platform::Color::blackColor();
}

// Removal is offered only for a folder whose files array is empty. With no selection the row is
// -1, folderAt gives null and the button is disabled.
void QXAdditionalFoldersController::tableViewSelectionDidChange(platform::TableView&) {
    auto* folder = folderAt(m_tableView->selectedRow());
    m_removeButton->setEnabled(folder && (*folder)["files"].arrayValue().empty());
}
