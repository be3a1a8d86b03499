/*
 * Feeds a two-level outline with text counts and shows an explanation of the selected row. Rows
 * are identified by the addresses of strings in static lists, and the text of each string, such as
 * "document.words", serves both as the key of its localized name and as the path by which
 * `valueForItem` picks the count. Counts are not cached: they are asked of the window controller
 * whenever the outline requests a value, so `update` only has to reload.
 */
#include "window/QXStatisticController.h"

#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Cell.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TextField.h"
#include "window/QXWindowController.h"

namespace {

constexpr const char* Table = "Statistic_Localizable";

} // namespace

QXStatisticController::QXStatisticController(QXWindowController* controller) : m_windowController(controller) {
    m_view = std::make_shared<platform::View>(platform::Rect{0, 0, 300, 210});
    auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{10, 50, 280, 150});
    scroll->setHasVerticalScroller(true);
    m_outline = std::make_shared<platform::OutlineView>(platform::Rect{0, 0, 280, 150});
    auto key = std::make_shared<platform::TableColumn>("key", 190);
    auto value = std::make_shared<platform::TableColumn>("value", 80);
    m_outline->addTableColumn(key);
    m_outline->addTableColumn(value);
    // The outline gets this object as a plain pointer, and `view()` hands out shared ownership of
    // the view that contains it. The controller must therefore outlive any use of that view.
    m_outline->setOutlineDataSource(this);
    m_outline->setOutlineDelegate(this);
    scroll->setDocumentView(m_outline);
    m_view->addSubview(scroll);
    m_info = platform::TextField::labelWithString("");
    m_info->setFrame({10, 8, 280, 36});
    m_view->addSubview(m_info);
    m_outline->reloadData();
    // Groups are expanded after the reload, when the outline has asked for its rows. The cast only
    // fits the item type; nothing here writes through the pointer.
    for (const auto& group : groups())
        m_outline->expandItem(const_cast<std::string*>(&group));
}

// The list is static and never changed, so the addresses used as row identities stay valid and
// equal between reloads.
const std::vector<std::string>& QXStatisticController::groups() {
    static const std::vector<std::string> items = {"document", "selection"};
    return items;
}

const std::vector<std::string>& QXStatisticController::parametersForGroup(const std::string& group) {
    static const std::vector<std::string> document = {"document.branches", "document.words", "document.chars",
                                                      "document.charsNoSpace"};
    static const std::vector<std::string> selection = {"selection.words", "selection.chars",
                                                       "selection.charsNoSpace"};
    // An unknown group gets an empty list, and so no children.
    static const std::vector<std::string> none;
    return group == "document" ? document : group == "selection" ? selection : none;
}

int64_t QXStatisticController::valueForItem(const std::string& item) const {
    const size_t dot = item.find('.');
    // A path needs exactly one dot: "document.words" splits into "document" and "words", while
    // "document" alone or a path with two dots counts as 0, as does everything without a window
    // controller.
    if (dot == std::string::npos || item.find('.', dot + 1) != std::string::npos || !m_windowController)
        return 0;
    const std::string first = item.substr(0, dot), second = item.substr(dot + 1);
    if (first == "document") {
        auto* document = m_windowController->documentNode();
        if (!document)
            return 0;
        if (second == "branches")
            return document->countOfBranches();
        if (second == "words")
            return document->countOfWords();
        if (second == "chars")
            return document->countOfChars();
        return second == "charsNoSpace" ? document->countOfCharsNoSpaces() : 0;
    }
    // Any first part other than "document" is counted from the selection.
    auto selection = m_windowController->selection();
    if (second == "words")
        return selection->countOfWords();
    if (second == "chars")
        return selection->countOfChars();
    return second == "charsNoSpace" ? selection->countOfCharsNoSpaces() : 0;
}

std::string QXStatisticController::nameForItem(const std::string& item) {
    return platform::localizedString(item, Table);
}

std::string QXStatisticController::infoForItem(const std::string& item) {
    // The explanation has its own key, so "document.words" looks up "document.words.info".
    return platform::localizedString(item + ".info", Table);
}

void QXStatisticController::update() {
    m_outline->reloadData();
    updateUI();
}

void QXStatisticController::updateUI() {
    auto selected = m_outline->selectedItems();
    m_info->setStringValue(selected.empty() || !selected.front() ? std::string() : infoForItem(itemString(selected.front())));
}

// Compares addresses, not text: a copy of the string "document" is not a group.
bool QXStatisticController::isGroup(platform::OutlineItem item) {
    for (const auto& group : groups())
        if (item == &group)
            return true;
    return false;
}

// The item must not be null and must come from the static lists; callers test for null first.
const std::string& QXStatisticController::itemString(platform::OutlineItem item) {
    return *static_cast<const std::string*>(item);
}

int64_t QXStatisticController::numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) {
    // A null item stands for the root, which has the two groups. "document" then has 4 children,
    // "selection" has 3, and a parameter has none.
    if (!item)
        return int64_t(groups().size());
    return isGroup(item) ? int64_t(parametersForGroup(itemString(item)).size()) : 0;
}

platform::OutlineItem QXStatisticController::child(platform::OutlineView&, int64_t index, platform::OutlineItem item) {
    const auto& list = item ? parametersForGroup(itemString(item)) : groups();
    // An index outside the list gives null instead of reading past its end.
    if (index < 0 || size_t(index) >= list.size())
        return nullptr;
    return const_cast<std::string*>(&list[size_t(index)]);
}

bool QXStatisticController::isItemExpandable(platform::OutlineView&, platform::OutlineItem item) {
    return isGroup(item);
}

platform::PropertyValue QXStatisticController::objectValueForTableColumnByItem(platform::OutlineView&,
                                                                              platform::TableColumn& column,
                                                                              platform::OutlineItem item) {
    if (!item)
        return {};
    if (column.identifier() == "key")
        return platform::PropertyValue(nameForItem(itemString(item)));
    // A group row shows its name but leaves the value column empty.
    if (isGroup(item))
        return {};
    return platform::PropertyValue(valueForItem(itemString(item)));
}

void QXStatisticController::willDisplayCell(platform::OutlineView&, platform::Cell& cell, platform::TableColumn&,
                                            platform::OutlineItem item) {
    cell.setFont(isGroup(item) ? platform::Font::boldSystemFont(platform::Font::systemFontSize())
                               : platform::Font::systemFont(platform::Font::systemFontSize()));
}

bool QXStatisticController::shouldSelectItem(platform::OutlineView&, platform::OutlineItem item) {
    // Group rows only head their lists, so a selection made by the user always has a parameter to
    // explain.
    return item && !isGroup(item);
}
