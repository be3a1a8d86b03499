/*
 * Runs a modal window in which the user edits custom icon groups and their icons.
 * beginModalWithGroup makes a storage object for one session, fills the outline from it and blocks
 * until done ends the modal loop. Buttons, keys, cell edits and drops change that storage and then
 * reload the outline, which reads it back through the data source methods. Rows are Item objects
 * handed out by itemFor, and the outline knows them by address. Done flushes the storage, Cancel
 * reloads it, and outside a session there is no storage, so the outline has no rows.
 */
#include "document/QXIconsStorageManager.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonCell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/DraggingInfo.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/Window.h"

#include <filesystem>

namespace {

using Item = QXIconsStorageManager::Item;

// The outline hands back the pointers that child gave it, so the cast holds only for items made by
// itemFor. Null, the outline's root, stays null, and callers that can meet the root test for it
// first.
Item* asItem(platform::OutlineItem item) {
    return static_cast<Item*>(item);
}

// A name with the icon's image before it.
class IconNameCell : public platform::Cell {
public:
    std::shared_ptr<Cell> copy() const override { return std::make_shared<IconNameCell>(*this); }
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override {
        // Without an image the text keeps the whole frame, which is the case for group rows and
        // the add-group row.
        auto text = frame;
        if (image()) {
            auto size = QXIconsStorage::iconSize();
            platform::Rect slot(platform::Point{frame.minX() + 2, frame.midY() - size.height / 2}, size);
            image()->drawInRect(slot);
            // The text starts 4 after the icon and never gets a negative width. Were an icon 16
            // wide, a frame from 0 to 300 would put it at 2 to 18 and the text at 22 with a width
            // of 278; a frame only 10 wide would give 0 instead of -12.
            text = platform::Rect(slot.maxX() + 4, frame.minY(), std::max(0.0, frame.maxX() - slot.maxX() - 4),
                                  frame.height());
        }
        Cell::drawWithFrame(text, view);
    }
};

// The exclusive check box, drawn on group rows only.
class GroupCheckCell : public platform::ButtonCell {
public:
    GroupCheckCell() { setButtonType(platform::ButtonType::Switch); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<GroupCheckCell>(*this); }
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override {
        if (shown)
            ButtonCell::drawWithFrame(frame, view);
    }
    // Set by willDisplayCell for the row about to be drawn; the cell itself does not know its row.
    // copy() carries the value along.
    bool shown = true;
};

// Limits only what the open panel offers. Dropped files do not pass through this list; for them it
// counts whether an image can be loaded.
std::vector<std::string> imageFileTypes() {
    return {"png", "tiff", "tif", "jpg", "jpeg", "gif", "ico", "bmp"};
}

} // namespace

// Clicks on a group's check box or on the add-group row, and the delete keys.
class QXIconsStorageManager::IconsOutlineView : public platform::OutlineView {
public:
    IconsOutlineView(platform::Rect frame, QXIconsStorageManager& manager) : OutlineView(frame), m_manager(manager) {}

protected:
    // Returning true ends the click here, so the base class neither selects the row nor starts a
    // drag or an edit for it. Clicks that match neither case go on to the base class.
    bool mouseDownConsumed(platform::Point point, int64_t row) override {
        if (auto* item = m_manager.itemAtRow(row)) {
            if (item->kind == Item::Kind::AddGroup) {
                m_manager.add(AddGroupTag);
                return true;
            }
            auto column = columnAtPoint(point);
            // A click beside the columns gives a negative column, which has to be ruled out before
            // the cast to size_t turns it into a huge index.
            if (item->kind == Item::Kind::Group && column >= 0 &&
                tableColumns()[size_t(column)]->identifier() == QXInfoColumn) {
                // The new value is the opposite of what the storage holds, not of what the cell
                // shows, because the cell's state belongs to whichever row was drawn last.
                m_manager.changeExclusive(item->group, !m_manager.storage()->isExclusiveGroup(item->group));
                return true;
            }
        }
        return OutlineView::mouseDownConsumed(point, row);
    }
    bool handleExtraKey(const platform::Event& event) override {
        if (event.keyCode() == platform::keycode::Delete || event.keyCode() == platform::keycode::ForwardDelete) {
            // remove() does nothing without a removable selection, so the key needs no check here
            // and counts as handled either way.
            m_manager.remove();
            return true;
        }
        return OutlineView::handleExtraKey(event);
    }

private:
    // A plain reference back to the manager, which holds this view in m_outline; the view must not
    // be used after the manager is gone.
    QXIconsStorageManager& m_manager;
};

QXIconsStorageManager::QXIconsStorageManager() = default;

// beginModalWithGroup sets the token to 0 when it ends normally, so this removes the observer only
// when the manager goes away with one still registered. Its callback captures this and must not
// outlive it.
QXIconsStorageManager::~QXIconsStorageManager() {
    if (m_observer)
        platform::NotificationCenter::defaultCenter().removeObserverWithToken(m_observer);
}

std::shared_ptr<platform::Window> QXIconsStorageManager::makeWindow() {
    auto window = std::make_shared<platform::Window>(platform::Rect{{0, 0}, {360, 320}}, platform::Window::Titled);
    window->setTitle("Custom Icons");
    auto content = window->contentView();
    auto scroll = std::make_shared<platform::ScrollView>(platform::Rect{{12, 48}, {336, 260}});
    m_outline = std::make_shared<IconsOutlineView>(platform::Rect{{0, 0}, {336, 260}}, *this);
    auto info = std::make_shared<platform::TableColumn>(QXInfoColumn, 24);
    info->setDataCell(std::make_shared<GroupCheckCell>());
    info->setEditable(false);
    auto name = std::make_shared<platform::TableColumn>(QXNameColumn, 300);
    name->setDataCell(std::make_shared<IconNameCell>());
    name->setEditable(true);
    // The name column has to be added first: add() opens a new group's name for editing as column
    // 0.
    m_outline->addTableColumn(name);
    m_outline->addTableColumn(info);
    m_outline->setOutlineTableColumn(name.get());
    m_outline->setRowHeight(20);
    m_outline->setAllowsMultipleSelection(false);
    m_outline->setOutlineDataSource(this);
    m_outline->setOutlineDelegate(this);
    m_outline->registerForDraggedTypes(
        {QXIconNamePboardType, QXIconGroupPboardType, platform::PasteboardTypeFileNames});
    scroll->setDocumentView(m_outline);
    content->addSubview(scroll);

    // Builds a button and ties it to its action. The handler is registered under a selector made
    // from the title, for example "iconsManagerAdd Images:", so two buttons with the same title
    // would share one handler. The tag is read at the click and passed on, which lets several
    // buttons use add() or done().
    auto button = [&](const char* title, double x, double width, int64_t tag, std::function<void(int64_t)> action) {
        auto control = std::make_shared<platform::Button>(platform::Rect{{x, 12}, {width, 24}}, title);
        control->setTag(tag);
        std::string selector = std::string("iconsManager") + title + ":";
        control->setAction(selector);
        // shared_from_this requires that a shared_ptr already owns the manager when the window is
        // made.
        control->setTarget(shared_from_this());
        setActionHandler(selector, [control, action](platform::UserInterfaceItem*) { action(control->tag()); });
        content->addSubview(control);
        return control;
    };
    m_addGroupButton = button("+", 12, 28, AddGroupTag, [this](int64_t tag) { add(tag); });
    m_addImagesButton = button("Add Images", 44, 90, AddImagesTag, [this](int64_t tag) { add(tag); });
    m_removeButton = button("-", 138, 28, 0, [this](int64_t) { remove(); });
    m_cancelButton = button("Cancel", 196, 72, CancelTag, [this](int64_t tag) { done(tag); });
    m_doneButton = button("Done", 276, 72, DoneTag, [this](int64_t tag) { done(tag); });
    return window;
}

// Returns the tag that done() passed to stopModalWithCode, so the caller can tell DoneTag from
// CancelTag. The group named is expanded and selected at the start; a name the storage does not
// know is ignored.
int64_t QXIconsStorageManager::beginModalWithGroup(const std::string& group) {
    auto panel = window();
    m_storage = std::make_unique<QXIconsStorage>();
    // Listens to this session's storage only, so changes announced by other storage objects do not
    // reload the outline.
    m_observer = platform::NotificationCenter::defaultCenter().addObserver(
        this, QXIconsStorageDidChangeNotification, m_storage.get(), [this](const platform::Notification&) {
            if (m_outline)
                m_outline->reloadItem(nullptr);
        });
    // The storage must exist and be loaded into the outline before the group can be expanded and
    // selected below.
    reload();
    if (m_storage->customGroupForName(group)) {
        auto* item = itemFor(Item::Kind::Group, group);
        m_outline->expandItem(item);
        m_outline->selectItems({item});
    }
    updateUI();
    panel->center();
    panel->makeKeyAndOrderFront();
    auto code = platform::Application::shared().runModalForWindow(*panel);
    // Runs whichever way the loop ended. The storage is given up only after the observer is
    // removed, since the observer was registered for that very object; from then on
    // numberOfChildrenOfItem answers 0.
    m_storage->reloadStorage();
    platform::NotificationCenter::defaultCenter().removeObserverWithToken(m_observer);
    m_observer = 0;
    m_storage.reset();
    panel->orderOut();
    return code;
}

// Gives the one Item for a kind, group and icon name, making it at the first request. The outline
// compares rows by address, so asking again with the same names must return the same pointer for
// expansion and selection to survive a reload. An icon "star" in the group "Work" has the key made
// of its kind number, "Work" and "star", parted by newlines.
QXIconsStorageManager::Item* QXIconsStorageManager::itemFor(Item::Kind kind, const std::string& group,
                                                            const std::string& icon) {
    auto key = std::to_string(int(kind)) + '\n' + group + '\n' + icon;
    auto& slot = m_items[key];
    // The map holds pointers to the items, so their addresses stay put while it grows. Nothing
    // here erases an entry, so an Item is still readable after its group or icon was removed or
    // renamed.
    if (!slot)
        slot = std::make_unique<Item>(Item{kind, group, icon});
    return slot.get();
}

const QXIconsStorageManager::Item* QXIconsStorageManager::itemAtRow(int64_t row) const {
    // A negative row is how the outline reports that nothing is selected or hit, and it becomes
    // null here.
    return row < 0 || !m_outline ? nullptr : asItem(m_outline->itemAtRow(row));
}

const QXIconsStorageManager::Item* QXIconsStorageManager::selectedItem() const {
    return itemAtRow(m_outline ? m_outline->selectedRow() : -1);
}

void QXIconsStorageManager::reload() {
    if (m_outline)
        m_outline->reloadItem(nullptr);
    updateUI();
}

// Both buttons act on the selected group or icon, so they follow the selection. The null checks
// cover calls that come before makeWindow has created the buttons.
void QXIconsStorageManager::updateUI() {
    bool selected = selectedItem() != nullptr;
    if (m_addImagesButton)
        m_addImagesButton->setEnabled(selected);
    if (m_removeButton)
        m_removeButton->setEnabled(selected);
}

// --- Actions ---

void QXIconsStorageManager::add(int64_t tag) {
    if (!m_storage)
        return;
    // Every tag but AddImagesTag adds a group, which serves both the "+" button and a click on the
    // add-group row.
    if (tag != AddImagesTag) {
        auto name = m_storage->makeUniqueGroupName(platform::localizedString("New Icon Group"));
        if (!m_storage->addGroupToIndex(name, -1))
            return;
        // The outline must learn of the new group first, or there would be no row to find, select
        // and open for typing.
        reload();
        auto row = m_outline->rowForItem(itemFor(Item::Kind::Group, name));
        m_outline->selectRowIndexes({row}, true);
        m_outline->editColumnRow(0, row, nullptr, true);
        return;
    }
    auto* selected = selectedItem();
    if (!selected || selected->kind == Item::Kind::AddGroup)
        return;
    auto group = selected->group;
    // -1 names no position and stays when a group is selected. With an icon selected the images go
    // right after it: for the icons a, b, c with b selected, b is found at 1 and the index becomes
    // 2.
    long index = -1;
    if (selected->kind == Item::Kind::Icon) {
        auto names = m_storage->namesForGroup(group).value_or(std::vector<std::string>());
        auto found = std::find(names.begin(), names.end(), selected->icon);
        index = found == names.end() ? -1 : long(found - names.begin()) + 1;
    }
    auto panel = std::make_shared<platform::OpenPanel>();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes(imageFileTypes());
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    if (auto folder = defaults.stringForKey("QXLastIconsFolder"); !folder.empty())
        panel->setDirectoryURL(folder);
    if (panel->runModal() != platform::ModalResponseOK)
        return;
    // Remembers the folder of the first chosen file, so the next panel opens there. A cancelled
    // panel leaves the old folder in place.
    if (!panel->URLs().empty())
        defaults.setObjectForKey(
            platform::PropertyValue(std::filesystem::path(panel->URLs().front()).parent_path().string()),
            "QXLastIconsFolder");
    bool groupSelected = selected->kind == Item::Kind::Group;
    addImageFiles(panel->URLs(), group, index, true);
    // Shows the new icons when the group itself was selected, since it may be collapsed. A
    // selected icon means that its group is open already.
    if (groupSelected)
        m_outline->expandItem(itemFor(Item::Kind::Group, group));
}

// Adds the files in order under names taken from the file names, so "/x/star.png" asks for "star"
// or a unique variant of it. Files that hold no loadable image are passed over without a message,
// as are unsuitable ones when sizeTest is set. Needs a storage, which the callers have made sure
// of.
void QXIconsStorageManager::addImageFiles(const std::vector<std::string>& paths, const std::string& group, long index,
                                          bool sizeTest) {
    for (auto& path : paths) {
        auto image = platform::Image::withContentsOfFile(path);
        if (!image || (sizeTest && !QXIconsStorage::canUseAsIcon(*image)))
            continue;
        auto name = m_storage->makeUniqueIconName(std::filesystem::path(path).stem().string());
        if (!m_storage->addImage(*image, name, group, index))
            platform::log(path + " wasn't added");
        // Moves on so that the files keep their order: two images added at 2 get the places 2 and
        // 3. The -1 for no position stays as it is.
        if (index >= 0)
            ++index;
    }
    reload();
}

void QXIconsStorageManager::remove() {
    auto* selected = selectedItem();
    if (!m_storage || !selected || selected->kind == Item::Kind::AddGroup)
        return;
    // Noted before the removal, because the reload can change the selection.
    auto row = m_outline->selectedRow();
    bool removed = false;
    if (selected->kind == Item::Kind::Group) {
        removed = m_storage->removeGroup(selected->group);
    } else {
        // The storage removes icons by position, so the position is looked up by name at this
        // moment; a name no longer found removes nothing.
        auto names = m_storage->namesForGroup(selected->group).value_or(std::vector<std::string>());
        auto found = std::find(names.begin(), names.end(), selected->icon);
        removed = found != names.end() && m_storage->removeIconAtIndex(long(found - names.begin()), selected->group);
    }
    if (!removed)
        return;
    // The row count used below is right only after this reload. With two collapsed groups the rows
    // are 0 and 1 and the add-group row 2; after removing row 1 the add-group row is 1, so row 0
    // is selected instead.
    reload();
    // The same row again, or the last one before the add-group row.
    if (row >= m_outline->numberOfRows() - 1)
        row = m_outline->numberOfRows() - 2;
    // When the last group goes, only the add-group row is left: one row gives 1 - 2 = -1, and the
    // selection is cleared.
    if (row >= 0)
        m_outline->selectRowIndexes({row}, false);
    else
        m_outline->selectRowIndexes({}, false);
    updateUI();
}

void QXIconsStorageManager::done(int64_t tag) {
    // Taking the focus away ends a name edit still in progress, so the typed name reaches rename()
    // before the storage is flushed or reloaded.
    if (auto panel = window())
        panel->makeFirstResponder(nullptr);
    if (m_storage) {
        if (tag == DoneTag) {
            platform::Error error;
            // A failed flush shows its error and returns without stopping the modal loop, so the
            // window stays open with the edits and the user can try again or cancel.
            if (!m_storage->flushCustomStorage(&error)) {
                auto alert = platform::Alert::alertWithError(error);
                alert->runModal();
                return;
            }
        } else {
            m_storage->reloadStorage();
        }
    }
    platform::Application::shared().stopModalWithCode(tag);
}

void QXIconsStorageManager::changeExclusive(const std::string& group, bool exclusive) {
    if (m_storage && m_storage->setExclusiveForGroup(exclusive, group))
        m_outline->reloadItem(nullptr);
}

// Renames a group or an icon in the storage and shows an alert when the storage refuses the name.
// An unchanged name returns false without an alert, so leaving an edit untouched has no effect.
bool QXIconsStorageManager::rename(const Item& item, const std::string& name) {
    auto old = item.kind == Item::Kind::Group ? item.group : item.icon;
    if (!m_storage || name == old || item.kind == Item::Kind::AddGroup)
        return false;
    // An icon is renamed by its name alone, without its group, which works because icon names are
    // unique across the whole library and not just within a group.
    bool renamed =
        item.kind == Item::Kind::Group ? m_storage->setNameForGroup(name, old) : m_storage->setNameForIcon(name, old);
    if (!renamed) {
        auto alert = std::make_shared<platform::Alert>();
        auto title = platform::localizedString(item.kind == Item::Kind::Group ? "%@ group name cannot be applied."
                                                                              : "%@ icon name cannot be applied.");
        // The alert names the refused new name, not the old one: "Work group name cannot be
        // applied." when "Work" was typed.
        if (auto at = title.find("%@"); at != std::string::npos)
            title.replace(at, 2, name);
        alert->setMessageText(title);
        alert->setInformativeText(platform::localizedString("Names must not be repeated in the library."));
        alert->addButtonWithTitle("OK");
        alert->runModal();
    } else if (item.kind == Item::Kind::Group && m_outline->isItemExpanded(itemFor(Item::Kind::Group, old))) {
        // An Item's identity includes the group's name, so the renamed group is a new item to the
        // outline and would appear collapsed. The old item's expansion is read before the reload,
        // while the outline still holds it.
        m_outline->expandItem(itemFor(Item::Kind::Group, name));
    }
    // Also needed after a refusal, so that the row shows the stored name again.
    reload();
    if (renamed) {
        auto* renamedItem = item.kind == Item::Kind::Group ? itemFor(Item::Kind::Group, name)
                                                           : itemFor(Item::Kind::Icon, item.group, name);
        // The renamed row has a new Item, so the old selection does not carry over and is set
        // again.
        m_outline->selectItems({renamedItem});
    }
    return renamed;
}

// --- Data source and delegate ---

int64_t QXIconsStorageManager::numberOfChildrenOfItem(platform::OutlineView&, platform::OutlineItem item) {
    if (!m_storage)
        return 0;
    // The root has one child more than there are groups, for the add-group row: three groups give
    // four rows.
    if (!item)
        return int64_t(m_storage->customGroups().size()) + 1;
    auto* group =
        asItem(item)->kind == Item::Kind::Group ? m_storage->customGroupForName(asItem(item)->group) : nullptr;
    return group ? int64_t(group->icons.size()) : 0;
}

// Relies on numberOfChildrenOfItem for its range and checks neither the storage nor the group: it
// may be asked only for an index below the count given there.
platform::OutlineItem QXIconsStorageManager::child(platform::OutlineView&, int64_t index, platform::OutlineItem item) {
    auto& groups = m_storage->customGroups();
    if (!item) {
        // The index just past the last group is the add-group row; with three groups, 0 to 2 are
        // groups and 3 is that row.
        if (index >= int64_t(groups.size()))
            return itemFor(Item::Kind::AddGroup, {});
        return itemFor(Item::Kind::Group, groups[size_t(index)].name);
    }
    auto* group = m_storage->customGroupForName(asItem(item)->group);
    return itemFor(Item::Kind::Icon, group->name, group->icons[size_t(index)]);
}

// A group counts as expandable even with no icons in it.
bool QXIconsStorageManager::isItemExpandable(platform::OutlineView&, platform::OutlineItem item) {
    return item && asItem(item)->kind == Item::Kind::Group;
}

platform::PropertyValue QXIconsStorageManager::objectValueForTableColumnByItem(platform::OutlineView&,
                                                                               platform::TableColumn& column,
                                                                               platform::OutlineItem item) {
    auto* row = asItem(item);
    if (column.identifier() == QXInfoColumn)
        return row->kind == Item::Kind::Group && m_storage->isExclusiveGroup(row->group) ? 1 : 0;
    switch (row->kind) {
    case Item::Kind::Group:
        return row->group;
    case Item::Kind::Icon:
        return row->icon;
    case Item::Kind::AddGroup:
        return platform::localizedString("Add Group");
    }
    return {};
}

void QXIconsStorageManager::setObjectValueForTableColumnByItem(platform::OutlineView&,
                                                               const platform::PropertyValue& value,
                                                               platform::TableColumn& column,
                                                               platform::OutlineItem item) {
    // Only names arrive this way. The check box column is not editable, and its clicks are handled
    // in the outline view's mouseDownConsumed.
    if (column.identifier() == QXNameColumn && value.isString())
        rename(*asItem(item), value.stringValue());
}

bool QXIconsStorageManager::writeItems(platform::OutlineView&, const std::vector<platform::OutlineItem>& items,
                                       platform::Pasteboard& pasteboard) {
    // Cleared before anything is refused, so that a drag that does not start leaves no icon from
    // an earlier one behind.
    m_draggedIcon.clear();
    m_draggedGroup.clear();
    if (items.size() != 1 || asItem(items.front())->kind == Item::Kind::AddGroup)
        return false;
    auto* item = asItem(items.front());
    bool icon = item->kind == Item::Kind::Icon;
    m_draggedGroup = item->group;
    // Left empty for a group; validateDrop and acceptDrop read an empty name as nothing to move.
    m_draggedIcon = icon ? item->icon : std::string();
    pasteboard.declareTypes({icon ? QXIconNamePboardType : QXIconGroupPboardType}, nullptr);
    pasteboard.setStringForType(icon ? item->icon : item->group, icon ? QXIconNamePboardType : QXIconGroupPboardType);
    return true;
}

uint64_t QXIconsStorageManager::validateDrop(platform::OutlineView&, platform::DraggingInfo& info,
                                             platform::OutlineItem item, int64_t) {
    // Drops are taken only by groups: neither the root, nor an icon, nor the add-group row accepts
    // one.
    if (!item || asItem(item)->kind != Item::Kind::Group)
        return platform::DragOperationNone;
    auto& pasteboard = info.draggingPasteboard();
    // A drag that began in this outline can only move an icon, while one from elsewhere must bring
    // file names and copies them.
    if (info.draggingSource() == m_outline.get()) {
        if (pasteboard.availableTypeFromArray({QXIconNamePboardType}) && !m_draggedIcon.empty())
            return platform::DragOperationMove;
        return platform::DragOperationNone;
    }
    if (pasteboard.availableTypeFromArray({platform::PasteboardTypeFileNames}))
        return platform::DragOperationCopy;
    return platform::DragOperationNone;
}

bool QXIconsStorageManager::acceptDrop(platform::OutlineView&, platform::DraggingInfo& info, platform::OutlineItem item,
                                       int64_t index) {
    if (!item || asItem(item)->kind != Item::Kind::Group)
        return false;
    auto target = asItem(item)->group;
    auto& pasteboard = info.draggingPasteboard();
    if (info.draggingSource() == m_outline.get()) {
        if (m_draggedIcon.empty() || index < 0)
            return false;
        // The icon's present position is looked up from the name kept at the start of the drag,
        // since the storage moves icons by index.
        auto names = m_storage->namesForGroup(m_draggedGroup).value_or(std::vector<std::string>());
        auto found = std::find(names.begin(), names.end(), m_draggedIcon);
        bool moved = found != names.end() &&
                     m_storage->moveIconFromIndex(long(found - names.begin()), m_draggedGroup, index, target);
        m_draggedIcon.clear();
        reload();
        return moved;
    }
    auto files = pasteboard.propertyListForType(platform::PasteboardTypeFileNames);
    if (!files)
        return false;
    std::vector<std::string> paths;
    for (auto& path : files->arrayValue())
        if (path.isString())
            paths.push_back(path.stringValue());
    // Dropped files go to the front of the group, so two files are given the places 0 and 1.
    // Unlike files from the open panel they skip the size test.
    addImageFiles(paths, target, 0, false);
    return true;
}

// A column's cell is reused from row to row, so everything that depends on the row is set anew
// each time, including the values that switch something off.
void QXIconsStorageManager::willDisplayCell(platform::OutlineView&, platform::Cell& cell, platform::TableColumn&,
                                            platform::OutlineItem item) {
    auto* row = asItem(item);
    if (auto* check = dynamic_cast<GroupCheckCell*>(&cell)) {
        check->shown = row->kind == Item::Kind::Group;
        check->setState(check->shown && m_storage && m_storage->isExclusiveGroup(row->group)
                            ? platform::ControlStateValue::On
                            : platform::ControlStateValue::Off);
        return;
    }
    // Rows that are not icons get an empty image; otherwise they would keep the one of the icon
    // drawn before them.
    cell.setImage(row->kind == Item::Kind::Icon && m_storage ? m_storage->iconForName(row->icon) : std::nullopt);
}

bool QXIconsStorageManager::shouldEditTableColumn(platform::OutlineView&, platform::TableColumn& column,
                                                  platform::OutlineItem item) {
    return column.identifier() == QXNameColumn && asItem(item)->kind != Item::Kind::AddGroup;
}

// Keeping the add-group row out of the selection means that a selected item is a group or an icon,
// which is what updateUI counts on when it enables the buttons.
bool QXIconsStorageManager::shouldSelectItem(platform::OutlineView&, platform::OutlineItem item) {
    return asItem(item)->kind != Item::Kind::AddGroup;
}

void QXIconsStorageManager::outlineViewSelectionDidChange(platform::OutlineView&) {
    updateUI();
}
