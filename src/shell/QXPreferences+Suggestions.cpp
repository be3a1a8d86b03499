/*
 * Fills the Suggestions section of the preferences window and carries out what the user does
 * there. Check marks, selection changes and the add, remove and edit controls arrive through
 * handlers that hold only a weak pointer to the preferences object. The work is done on the shared
 * QXSuggestionController, whose source list is indexed by table row, and the table is reloaded
 * afterwards to match it. makeSuggestionsSection has to run first, since it creates the table and
 * buttons that the other methods use.
 */
#include "shell/QXPreferences.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "shell/QXSuggestionSourcesTable.h"
#include "window/QXSuggestionController.h"
#include "window/QXSuggestionEditor.h"
#include "window/QXSuggestionSource.h"

namespace {

// Set on the pop-up items that stand for a source type. The "+" item that forms the face is not
// given it, so choosing that one adds nothing.
constexpr int64_t AddSourceTag = 550;

// Rows come from the table and may be negative or outdated, so they are checked against the
// controller's current list before each use as an index. With three sources, 0 to 2 pass while -1
// and 3 fail; with an empty list no row passes.
bool isValidRow(int64_t row) {
    return row >= 0 && size_t(row) < QXSuggestionController::sharedInstance().suggestionSources().size();
}

} // namespace

void QXPreferences::makeSuggestionsSection(platform::View& section) {
    using platform::Rect;
    const double width = section.frame().width() - 40;
    // shared_from_this() needs an object already owned by a shared_ptr, so this cannot be called
    // from the constructor.
    auto self = std::static_pointer_cast<QXPreferences>(shared_from_this());
    std::weak_ptr<QXPreferences> weak = self;
    m_suggestionTable = std::make_shared<QXSuggestionSourcesTable>(Rect{0, 0, width, 180});
    // The preferences object owns the table, so a strong pointer in the handler would form a cycle
    // and neither would ever be freed.
    m_suggestionTable->setCheckHandler([weak](int64_t row) {
        if (auto preferences = weak.lock())
            preferences->toggleSuggestionSource(row);
    });
    m_suggestionTable->setSelectionHandler([weak] {
        if (auto preferences = weak.lock())
            preferences->updateSuggestionButtons();
    });
    auto scroll = std::make_shared<platform::ScrollView>(Rect{20, 12, width, 180});
    scroll->setDocumentView(m_suggestionTable);
    section.addSubview(scroll);

    auto target = std::make_shared<platform::Responder>();
    // One action name serves all three controls and the sender decides what happens. The name has
    // to match the strings given to the pop-up and both buttons letter for letter, odd spelling
    // included.
    target->setActionHandler("suggesionsActions:", [weak](platform::UserInterfaceItem* sender) {
        auto preferences = weak.lock();
        if (!preferences || !sender)
            return;
        if (sender == preferences->m_addSuggestion.get()) {
            auto item = preferences->m_addSuggestion->selectedItem();
            if (item && item->tag() == AddSourceTag && item->representedObject().isString())
                preferences->addSuggestionSource(item->representedObject().stringValue());
        } else if (sender == preferences->m_delSuggestion.get()) {
            preferences->removeSelectedSuggestionSource();
        } else if (sender == preferences->m_editSuggestion.get()) {
            preferences->editSuggestionSource(preferences->m_suggestionTable->selectedRow());
        }
    });
    m_suggestionTarget = target;
    // The add pop-up: a pull-down whose face is "+", one item per type users may add.
    m_addSuggestion = std::make_shared<platform::PopUpButton>(Rect{20, 200, 60, 26});
    m_addSuggestion->setPullsDown(true);
    m_addSuggestion->addItemWithTitle("+");
    for (const auto& type : QXSuggestionSource::customSuggestionTypes()) {
        m_addSuggestion->addItemWithTitle(QXSuggestionSource::nameForType(type));
        auto item = m_addSuggestion->lastItem();
        // The visible title is only a name for display. The handler recognises the item by its tag
        // and takes the type from the represented object.
        item->setTag(AddSourceTag);
        item->setRepresentedObject(platform::PropertyValue(type));
    }
    m_addSuggestion->setAction("suggesionsActions:");
    m_addSuggestion->setTarget(target);
    section.addSubview(m_addSuggestion);
    m_delSuggestion = platform::Button::buttonWithTitle("−", "suggesionsActions:");
    m_delSuggestion->setFrame(Rect{86, 200, 36, 26});
    m_delSuggestion->setTarget(target);
    section.addSubview(m_delSuggestion);
    m_editSuggestion = platform::Button::buttonWithTitle(platform::localizedString("Edit..."), "suggesionsActions:");
    m_editSuggestion->setFrame(Rect{128, 200, 90, 26});
    m_editSuggestion->setTarget(target);
    section.addSubview(m_editSuggestion);
    reloadSuggestionSources();
}

void QXPreferences::reloadSuggestionSources() {
    if (!m_suggestionTable)
        return;
    m_suggestionTable->reloadData();
    updateSuggestionButtons();
}

// The uid stays empty when no valid row is selected. The row is tested again before each
// permission question, so the controller is asked only about sources in its list; without a
// selection both buttons are disabled.
void QXPreferences::updateSuggestionButtons() {
    if (!m_suggestionTable)
        return;
    const int64_t row = m_suggestionTable->selectedRow();
    std::string uid;
    if (isValidRow(row))
        uid = QXSuggestionController::sharedInstance().suggestionSources()[size_t(row)]->uid();
    m_delSuggestion->setEnabled(isValidRow(row) && QXSuggestionController::canRemoveSource(uid));
    m_editSuggestion->setEnabled(isValidRow(row) && QXSuggestionController::canEditSource(uid));
}

void QXPreferences::toggleSuggestionSource(int64_t row) {
    if (!isValidRow(row))
        return;
    auto& controller = QXSuggestionController::sharedInstance();
    auto source = controller.suggestionSources()[size_t(row)];
    source->setEnable(!source->enable());
    controller.synchronize();
    m_suggestionTable->reloadData();
}

void QXPreferences::addSuggestionSource(const std::string& type) {
    auto& controller = QXSuggestionController::sharedInstance();
    const int64_t selected = m_suggestionTable->selectedRow();
    // A new source goes in at the selected row, or at the end without a selection. With four
    // sources, selecting row 1 gives index 1 and no selection gives index 4.
    const size_t index = isValidRow(selected) ? size_t(selected) : controller.suggestionSources().size();
    auto source = controller.addSourceWithType(type, index);
    if (!source)
        return;
    controller.synchronize();
    m_suggestionTable->reloadData();
    // The row is found by looking for the returned source, so selection and editor follow it
    // wherever the controller placed it.
    const auto& sources = controller.suggestionSources();
    for (size_t row = 0; row < sources.size(); ++row)
        if (sources[row] == source) {
            m_suggestionTable->selectRowIndexes({int64_t(row)}, false);
            // The source is already in the list and synchronized when the editor opens, so
            // cancelling the editor does not take it out again.
            editSuggestionSource(int64_t(row));
            break;
        }
}

void QXPreferences::removeSelectedSuggestionSource() {
    const int64_t row = m_suggestionTable->selectedRow();
    if (!isValidRow(row))
        return;
    auto& controller = QXSuggestionController::sharedInstance();
    // The uid is copied into its own string because it is still needed while the source it came
    // from is being removed.
    const std::string uid = controller.suggestionSources()[size_t(row)]->uid();
    if (!QXSuggestionController::canRemoveSource(uid))
        return;
    controller.removeSourceWithUID(uid);
    reloadSuggestionSources();
}

void QXPreferences::editSuggestionSource(int64_t row) {
    if (!isValidRow(row))
        return;
    auto& controller = QXSuggestionController::sharedInstance();
    auto source = controller.suggestionSources()[size_t(row)];
    if (!QXSuggestionController::canEditSource(source->uid()))
        return;
    // The editor works on a copy, so the listed source stays as it was unless runModal() returns 1
    // and the edited one replaces it.
    auto editor = QXSuggestionEditor::withSource(source->copy());
    if (!editor)
        return;
    if (editor->runModal() == 1 && isValidRow(m_suggestionTable->selectedRow()))
        controller.replaceSourceAtIndex(size_t(m_suggestionTable->selectedRow()), editor->source());
    reloadSuggestionSources();
}
