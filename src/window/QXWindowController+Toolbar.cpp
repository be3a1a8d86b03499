/*
 * Builds the window's toolbar and keeps its items up to date. A fixed table links each item
 * identifier to its action, target and tag; an item is made from its row, and five kinds can also
 * get a pop-up menu. The toolbar asks for identifier lists and items through the delegate methods,
 * which pass its identifier or the request on to the general versions. Validation then works from
 * the item's action, the current layout and the selection, and besides enabling items it changes
 * their labels, tool tips, images and pressed state.
 */
#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "utilities/HSToolbarItem.h"
#include "utilities/NSImageEx.h"
#include "views/QXConnectionTool.h"
#include "window/QXShareManager.h"
#include "window/QXToolbar.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <map>

namespace {

// One toolbar item's fixed data. The identifier is also the key for the pop-up kind, and its first
// two characters are cut off when it has to serve as a label.
struct ItemRow {
    const char* identifier;
    const char* action;
    bool targeted; // sent to the window controller, else along the responder chain
    // Empty means that no tag is set on the item. That differs from 0, which is a real tag, as in
    // the row for QXLevel0.
    std::optional<int64_t> tag;
};

// An identifier has to have a row here before toolbarItemForIdentifier can make an item for it.
// Listing it as allowed or default is not enough. Several rows may share an action, as the
// changeLevel: rows do, and then differ by tag.
const std::vector<ItemRow>& itemTable() {
    static const std::vector<ItemRow> rows{
        {"QXInspector", "toggleInspector:", true, {}},
        {"QXAddBranch", "addBranch:", true, {}},
        {"QXAddRootBranch", "addRootBranch:", true, 1},
        {"QXAddPreBranch", "addPrebranch:", true, {}},
        {"QXAddSubBranch", "addSubbranch:", true, {}},
        {"QXOverview", "toggleOverview:", true, {}},
        {"QXTextEditor", "toggleTextEditor:", true, {}},
        {"QXLevels", "changeLevel:", true, {}},
        {"QXLevel1", "changeLevel:", true, 1},
        {"QXLevel2", "changeLevel:", true, 2},
        {"QXLevel3", "changeLevel:", true, 3},
        {"QXLevel4", "changeLevel:", true, 4},
        {"QXLevel0", "changeLevel:", true, 0},
        {"QXFilter", "toggleFilter:", true, {}},
        {"QXShareDocument", "shareDocument:", false, {}},
        {"QXNumbering", "switchDocumentNumbering:", false, {}},
        {"QXCaptureItem", "showCaptureTools:", true, {}},
        {"QXAttachItem", "showAttachTools:", true, {}},
        {"QXSuggestions", "toggleSuggestions:", true, {}},
        {"QXViews", "switchToView:", true, {}},
        {"QXFitToScreen", "fitToScreen:", true, {}},
        {"QXCompactMap", "toggleCompactMap:", true, {}},
        {"QXFocusMode", "toggleFocusMode:", true, 0},
        {"QXPresentationMode", "togglePresentationMode:", false, {}},
        {"QXPrintPreview", "togglePrintView:", true, 9},
        {"QXFullScreen", "toggleFullScreenMode:", false, {}},
        {"QXRootShapes", "showRootShape:", true, {}},
        {"QXStyles", "showDocumentStyles:", true, -1},
        {"QXBranchCnct", "makeBranchConnection:", true, {}},
        {"QXBackgrounds", "fillBackgroundPattern:", true, {}},
        {"QXIcons", "showIcons:", true, {}},
        {"QXColorStyles", "showColorStyles:", true, {}},
        {"QXBranchShape", "showBranchShapes:", true, {}},
        {"QXNarration", "startSpeaking:", true, {}},
        {"QXLegend", "toggleLegend:", true, {}},
        {"QXBibliography", "showBibliography:", true, {}},
        {"QXIndentItem", "indentItem:", true, {}},
        {"QXOutdentItem", "outdentItem:", true, {}},
        {"QXMoveupItem", "moveItemUp:", true, {}},
        {"QXMovedownItem", "moveItemDown:", true, {}},
        {"QXAddPicture", "addPicture:", true, 1},
    };
    return rows;
}

// The match is exact. The result points into the static table, so it stays valid and must not be
// deleted; an unknown identifier gives null.
const ItemRow* rowForIdentifier(const std::string& identifier) {
    for (const auto& row : itemTable())
        if (identifier == row.identifier)
            return &row;
    return nullptr;
}

constexpr const char* Separator = platform::Toolbar::SeparatorItemIdentifier;
constexpr const char* FlexibleSpace = platform::Toolbar::FlexibleSpaceItemIdentifier;
constexpr const char* Space = platform::Toolbar::SpaceItemIdentifier;

// These are the two names setupToolbar gives its toolbars. The delegate methods use this check to
// leave a toolbar of another name alone.
bool isToolbarIdentifier(const std::string& identifier) {
    return identifier == "QXToolbar" || identifier == "QXToolbarStyle";
}

// The eight numbering schemes of the numbering pop-up; the tag is the position.
constexpr const char* NumberingTitles[] = {"No numbering scheme",
                                           "1, 1.1, 1.1.1, ...",
                                           "i, i.i, i.i.i, ...",
                                           "I, I.I, I.I.I, ...",
                                           "a, a.a, a.a.a, ...",
                                           "A, A.A, A.A.A, ...",
                                           "1, 1.a, 1.a.i, 1.a.i.1, ...",
                                           "I, I.A, I.A.1, I.A.1.a, I.A.1.a.1, ..."};

} // namespace

// A style template gets a shorter set without the items for adding branches, attaching, narrating
// or sharing.
std::vector<std::string> QXWindowController::toolbarDefaultItemIdentifiers(bool styleTemplate) {
    if (styleTemplate)
        return {"QXViews",     "QXRootShapes",  "QXBranchShape", "QXStyles",   "QXBackgrounds", "QXColorStyles",
                Separator,     "QXFitToScreen", Separator,       FlexibleSpace, "QXInspector"};
    return {"QXViews",       Separator,        "QXAddBranch",    "QXAddSubBranch", FlexibleSpace,  "QXTextEditor",
            "QXAddPicture",  "QXIcons",        "QXBranchCnct",   "QXSuggestions", "QXCaptureItem",
            "QXAttachItem",  FlexibleSpace,   "QXNarration",    "QXShareDocument", "QXFocusMode",  "QXFitToScreen",
            "QXFilter",      "QXNumbering",    "QXLevels",       FlexibleSpace,  "QXInspector"};
}

std::vector<std::string> QXWindowController::toolbarAllowedItemIdentifiers(bool styleTemplate) {
    if (styleTemplate)
        return {Separator, FlexibleSpace, Space, "QXRootShapes", "QXBranchShape", "QXStyles", "QXColorStyles",
                "QXViews", "QXOverview", "QXFitToScreen", "QXInspector"};
    return {Separator,       FlexibleSpace,   Space,          "QXBranchCnct",   "QXRootShapes",  "QXBranchShape",
            "QXStyles",      "QXColorStyles", "QXAddPicture", "QXNumbering",    "QXIcons",       "QXSuggestions",
            "QXCaptureItem", "QXAttachItem",  "QXNarration",  "QXPrintPreview", "QXViews",       "QXOverview",
            "QXFitToScreen", "QXCompactMap",  "QXInspector",  "QXTextEditor",   "QXFocusMode",   "QXFilter",
            "QXShareDocument", "QXLegend",    "QXBibliography", "QXIndentItem", "QXOutdentItem", "QXMoveupItem",
            "QXMovedownItem", "QXLevels",     "QXAddBranch",  "QXAddRootBranch", "QXAddPreBranch", "QXAddSubBranch",
            "QXPresentationMode"};
}

// Matches the two items that validateToolbarItem shows as pressed, the print view and the
// connection tool. A style template has none.
std::vector<std::string> QXWindowController::toolbarSelectableItemIdentifiers(bool styleTemplate) {
    if (styleTemplate)
        return {};
    return {"QXPrintPreview", "QXBranchCnct"};
}

// The order carries meaning: a style template gets the first four entries, with tags 0, 1, 5 and
// 2, and menuIconForTag relies on the same positions. The number is the entry's tag in the pop-up,
// not its place in the list.
std::vector<std::pair<std::string, int>> QXWindowController::viewsTypes(bool styleTemplate) {
    static const std::vector<std::pair<std::string, int>> all{
        {"mapview_mindmap", 0},     {"mapview_topdown", 1}, {"mapview_topdownright", 5}, {"mapview_leftright", 2},
        {"mapview_rightleft", 6},   {"mapview_outline", 3}, {"mapview_timeline", 4},     {"mapview_gantt", 7}};
    if (!styleTemplate)
        return all;
    return {all.begin(), all.begin() + 4};
}

// Turns a segment's position in the inspector control into an inspector type: 0, 1, 2, 3 become 0,
// 2, 3, 1. Other positions give 0. The mapping has to stay the reverse of segmentForType, or
// validation would press one segment and enable another.
int64_t QXWindowController::typeForSegment(int64_t segment) {
    switch (segment) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 0;
    }
}

// Reverse of typeForSegment for types 0 to 3, so type 3 gives segment 2 and that segment gives
// type 3 again. Another type gives -1, which callers must treat as no segment.
int64_t QXWindowController::segmentForType(int64_t type) {
    switch (type) {
    case 0:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 1:
        return 3;
    default:
        return -1;
    }
}

// Finds the tag's position and takes the image named after the view at that place. Tag 5 is at
// position 2 and leads to "toolbar_mapview_topdownright". An unknown tag gives no image.
std::optional<platform::Image> QXWindowController::menuIconForTag(int64_t tag) {
    // Must list the tags in the same order as viewsTypes, since a position found here is used as
    // an index there.
    static const int tags[] = {0, 1, 5, 2, 6, 3, 4, 7};
    auto types = viewsTypes(isStyleTemplate());
    for (size_t position = 0; position < std::size(tags); ++position)
        if (tags[position] == tag) {
            // A style template has only four views. Tag 6 is at position 4, so it has no icon
            // there and must not be used as an index.
            if (position >= types.size())
                return std::nullopt;
            return HSToolbarItem::imageForName("toolbar_" + types[position].first);
        }
    return std::nullopt;
}

std::string QXWindowController::viewNameForType(const std::string& type) {
    // Passed as the value to return for a missing key, so that a missing title can be told from a
    // real one. The caller then gets an empty string instead of a placeholder.
    static const std::string missing("\x1f");
    std::string title = platform::Bundle::main().localizedString(type + "_title", missing);
    return title == missing ? std::string() : title;
}

// The delegate is set before the configuration is loaded, because the toolbar gets its items and
// identifier lists from it. The two toolbar names keep the saved layout of a style template apart
// from that of a normal document.
void QXWindowController::setupToolbar() {
    const bool style = isStyleTemplate();
    auto toolbar = std::make_shared<QXToolbar>(style ? "QXToolbarStyle" : "QXToolbar");
    toolbar->setAllowsUserCustomization(true);
    toolbar->setAutosavesConfiguration(true);
    toolbar->setDisplayMode(platform::Toolbar::DisplayMode::IconAndLabel);
    toolbar->setDelegate(this);
    // Stored before loading, so a call to toolbar() made during the load finds this toolbar
    // instead of starting another setup.
    m_toolbar = toolbar;
    toolbar->loadConfiguration();
    if (isWindowLoaded())
        window()->setToolbar(toolbar);
    toolbar->validateVisibleItems();
}

// Creates the toolbar on first use, even when the window is not loaded yet; setupToolbar attaches
// it only to a loaded window.
platform::Toolbar* QXWindowController::toolbar() {
    if (!m_toolbar)
        setupToolbar();
    return m_toolbar.get();
}

std::shared_ptr<platform::ToolbarItem>
QXWindowController::toolbarItemForItemIdentifier(platform::Toolbar& toolbar, const std::string& identifier,
                                                 bool willBeInserted) {
    if (!isToolbarIdentifier(toolbar.identifier()))
        return nullptr;
    return toolbarItemForIdentifier(identifier, willBeInserted);
}

std::vector<std::string> QXWindowController::toolbarDefaultItemIdentifiers(platform::Toolbar& toolbar) {
    if (!isToolbarIdentifier(toolbar.identifier()))
        return {};
    return toolbarDefaultItemIdentifiers(toolbar.identifier() == "QXToolbarStyle");
}

std::vector<std::string> QXWindowController::toolbarAllowedItemIdentifiers(platform::Toolbar& toolbar) {
    if (!isToolbarIdentifier(toolbar.identifier()))
        return {};
    return toolbarAllowedItemIdentifiers(toolbar.identifier() == "QXToolbarStyle");
}

std::vector<std::string> QXWindowController::toolbarSelectableItemIdentifiers(platform::Toolbar& toolbar) {
    return toolbarSelectableItemIdentifiers(toolbar.identifier() == "QXToolbarStyle");
}

// Makes the item from its table row, then fits it out by kind. With willBeInserted true a pop-up
// gets its full menu and its button is remembered; with false it gets just an image. An unknown
// identifier gives null.
std::shared_ptr<platform::ToolbarItem> QXWindowController::toolbarItemForIdentifier(const std::string& identifier,
                                                                                    bool willBeInserted) {
    const ItemRow* row = rowForIdentifier(identifier);
    if (!row)
        return nullptr;
    // Stays empty for an untargeted row, so that the action travels along the responder chain. For
    // the others the controller must already be owned by a shared pointer, as shared_from_this()
    // requires.
    std::weak_ptr<platform::Responder> target;
    if (row->targeted)
        target = std::static_pointer_cast<platform::Responder>(shared_from_this());
    auto item = HSToolbarItem::qxToolbarItemWithIdentifier(identifier, target, row->action);
    if (row->tag)
        item->setTag(*row->tag);
    // Covers an item without a usable caption: "QXLegendCaption" as the label of QXLegend is
    // replaced by "Legend". Cutting two characters is possible because each identifier in the
    // table starts with "QX".
    if (item->label().empty() || item->label() == identifier + "Caption")
        item->setLabel(identifier.substr(2));
    if (identifier == "QXInspector") {
        // The text-only form: one entry per segment, tagged with its inspector type.
        if (auto form = item->menuFormRepresentation(); form && form->submenu())
            for (int64_t i = 0; i < form->submenu()->numberOfItems(); ++i)
                form->submenu()->itemAtIndex(i)->setTag(typeForSegment(i));
        return item;
    }
    static const std::map<std::string, ToolbarPopUp> popUps{{"QXViews", ToolbarPopUp::MapView},
                                                            {"QXLevels", ToolbarPopUp::Levels},
                                                            {"QXFocusMode", ToolbarPopUp::FocusMode},
                                                            {"QXNumbering", ToolbarPopUp::Numbering},
                                                            {"QXShareDocument", ToolbarPopUp::Share}};
    auto popUp = popUps.find(identifier);
    // An item that is not one of the five kinds, or whose view is no pop-up button, is finished at
    // this point.
    auto button = std::dynamic_pointer_cast<platform::PopUpButton>(item->view());
    if (popUp == popUps.end() || !button)
        return item;
    // Only the button that goes into the toolbar is remembered. A copy made for the customization
    // sheet must not replace it in the members. Share has no member, so kept stays null for it.
    if (willBeInserted) {
        std::shared_ptr<platform::PopUpButton>* kept = nullptr;
        switch (popUp->second) {
        case ToolbarPopUp::MapView:
            kept = &m_toolbarMapViewPopUpButton;
            break;
        case ToolbarPopUp::Levels:
            kept = &m_toolbarLevelsPopUpButton;
            break;
        case ToolbarPopUp::FocusMode:
            kept = &m_toolbarFocusModePopUpButton;
            break;
        case ToolbarPopUp::Numbering:
            kept = &m_toolbarNumberingPopUpButton;
            break;
        case ToolbarPopUp::Share:
            break;
        }
        if (kept)
            *kept = button;
        setupToolbarPopUp(popUp->second, *button, *item);
        return item;
    }
    // Only for the customization sheet: the item's image alone.
    button->removeAllItems();
    button->addItemWithTitle("");
    button->itemAtIndex(0)->setImage(HSToolbarItem::imageForIdentifier(identifier));
    // For these two kinds the action is cleared on both the item and its button; setupToolbarPopUp
    // sets the item's action when the item is really inserted.
    if (popUp->second == ToolbarPopUp::Share || popUp->second == ToolbarPopUp::Numbering) {
        item->setAction({});
        button->setAction({});
    }
    return item;
}

// Fills the button in three stages: the image entry, the entries for the kind, and a submenu that
// repeats them for the toolbar's text-only form. The entries differ by kind, but all of them get
// this controller as their target.
void QXWindowController::setupToolbarPopUp(ToolbarPopUp kind, platform::PopUpButton& button,
                                           platform::ToolbarItem& item) {
    // Tag -1 marks a button that has been filled already, so a second call leaves its menu alone.
    // The mark is set further down, once the entries are in.
    if (button.tag() == -1)
        return;
    const std::string& identifier = item.itemIdentifier();
    std::optional<platform::Image> face = kind == ToolbarPopUp::Levels || kind == ToolbarPopUp::Share
                                              ? HSToolbarItem::imageForIdentifier(identifier)
                                              : item.image();
    button.removeAllItems();
    // The first entry has no title and holds only the image. The real entries follow it, so entry
    // i in the list below is item i + 1 of the button.
    button.addItemWithTitle("");
    button.itemAtIndex(0)->setImage(face);
    // A menu entry in waiting. The tag tells the action handler which choice was made; represented
    // is filled only for share services, whose handler needs a name.
    struct Entry {
        std::string title;
        int64_t tag;
        platform::PropertyValue represented;
        std::optional<platform::Image> image;
    };
    std::vector<Entry> entries;
    std::string action;
    const platform::PropertyValue none;
    switch (kind) {
    case ToolbarPopUp::MapView:
        action = "switchToView:";
        for (const auto& [type, tag] : viewsTypes(isStyleTemplate()))
            entries.push_back({viewNameForType(type), tag, none, {}});
        break;
    case ToolbarPopUp::Levels:
        action = "changeLevel:";
        // Gives tags 0, 1, 2, 3, 4, and the line after the loop adds 0 once more. The button thus
        // has six entries, of which the text-only form repeats five.
        for (int level = 0; level <= 4; ++level)
            entries.push_back({HSToolbarItem::captionForIdentifier("QXLevel" + std::to_string(level)), level, none, {}});
        entries.push_back({HSToolbarItem::captionForIdentifier("QXLevel0"), 0, none, {}});
        break;
    case ToolbarPopUp::Share: {
        action = "shareDocument:";
        // The service name in the represented object is what the shareDocument: handler reads; the
        // tag only counts the position from 0.
        int64_t position = 0;
        for (const auto& service : shareManager().services())
            entries.push_back({QXShareManager::titleForService(service), position++, platform::PropertyValue(service),
                               {}});
        break;
    }
    case ToolbarPopUp::Numbering:
        action = "switchDocumentNumbering:";
        // The tag is the index into the titles, so changing their order would change which scheme
        // an entry selects.
        for (size_t i = 0; i < std::size(NumberingTitles); ++i)
            entries.push_back({platform::localizedString(NumberingTitles[i]), int64_t(i), none, {}});
        break;
    case ToolbarPopUp::FocusMode:
        action = "toggleFocusMode:";
        // The tag of an enlarged mode is its percentage. Off uses -1.
        for (auto [title, tag] : std::initializer_list<std::pair<const char*, int64_t>>{
                 {"Off", -1}, {"100%", 100}, {"200%", 200}, {"400%", 400}})
            entries.push_back({platform::localizedString(title), tag, none, {}});
        break;
    }
    // Entries have an explicit target and so reach this controller even where the item itself
    // works along the responder chain.
    auto target = std::static_pointer_cast<platform::Responder>(shared_from_this());
    auto submenu = std::make_shared<platform::Menu>(item.label());
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        auto added = button.menu()->addItemWithTitle(entry.title, action);
        added->setTag(entry.tag);
        added->setTarget(target);
        added->setRepresentedObject(entry.represented);
        // The text-only form repeats the entries (the levels pop-up's last repeat aside).
        if (kind == ToolbarPopUp::Levels && i == entries.size() - 1)
            continue;
        auto repeated = submenu->addItemWithTitle(entry.title, action);
        repeated->setTag(entry.tag);
        repeated->setTarget(target);
    }
    // Set after the entries are added; from here on the guard at the top stops a second filling.
    button.setTag(-1);
    auto form = std::make_shared<platform::MenuItem>(item.label());
    if (auto image = item.image())
        form->setImage(imageWithSize(*image, {16, 16}));
    form->setSubmenu(submenu);
    // Only an HSToolbarItem takes the form here; for another item type it is dropped when the
    // method returns.
    if (auto* hsItem = dynamic_cast<HSToolbarItem*>(&item))
        hsItem->setMenuFormRepresentation(form);
    // validateToolbarItem recognizes the numbering item by this action, so it has to be set again
    // for an item that goes into the toolbar.
    if (kind == ToolbarPopUp::Share || kind == ToolbarPopUp::Numbering)
        item.setAction(action);
    // The button becomes the item's view unless it is that already.
    if (item.view().get() != &button)
        item.setView(button.shared_from_this());
}

// Returns whether the item is enabled. The first matching test decides, so the order matters where
// an action appears in more than one place. Images, labels and tool tips are updated before the
// return, which keeps them right on a disabled item as well.
bool QXWindowController::validateToolbarItem(platform::ToolbarItem& item) {
    const int L = m_documentLayout;
    const bool print = L == QXLayoutPrint;
    auto branches = selection()->allBranches();
    const bool selected = !branches.empty();
    auto* context = layoutContext();
    auto label = [&](const char* text, const char* tip) {
        item.setLabel(text);
        item.setToolTip(tip);
    };
    // Tested by identifier rather than by action, so the result does not depend on the action,
    // which can be empty for this item.
    if (item.itemIdentifier() == "QXShareDocument")
        return !print;
    const std::string& action = item.action();
    if (action == "switchDocumentNumbering:" || action == "fitToScreen:")
        return L != QXLayoutOutline && !print;
    if (action == "showCaptureTools:" || action == "showBibliography:" || action == "toggleTextEditor:" ||
        action == "switchToView:" || action == "addRootBranch:")
        return !print;
    if (action == "showAttachTools:")
        return !print && selected;
    if (action == "switchDocumentStyle:" || action == "fillBackgroundPattern:" || action == "showColorStyles:" ||
        action == "toggleCompactMap:") {
        // The image shows the present state of the layout; without a layout context the map counts
        // as not compact.
        if (action == "toggleCompactMap:")
            HSToolbarItem::setImageForName(item, context && context->isCompactLayout() ? "QXCompactMapImage_On"
                                                                                        : "QXCompactMapImage_Off");
        return L != QXLayoutOutline && L != QXLayoutTimeline && L != QXLayoutGantt && !print;
    }
    if (action == "showDocumentStyles:")
        return L != QXLayoutTimeline && !print;
    if (action == "showRootShape:") {
        // In the gantt layout the item stands for summary tasks. It is enabled when nothing is
        // selected or when the first selected branch has branches of its own.
        if (L == QXLayoutGantt) {
            label("Summary", "Summary Shape");
            return !selected || !branches.front()->branches().empty();
        }
        label("Root", "Root Shape");
        return L != QXLayoutOutline && L != QXLayoutTimeline && !print;
    }
    if (action == "showBranchShapes:") {
        // Counterpart of the summary test above. With a selection, just one of the two items is
        // enabled, depending on whether the first branch has children; without a selection both
        // are.
        if (L == QXLayoutGantt) {
            label("Standard", "Standard Shape");
            return !selected || branches.front()->branches().empty();
        }
        label("Branch", "Branch Shape");
        return selected;
    }
    if (action == "toggleOverview:")
        return L != QXLayoutOutline && L != QXLayoutGantt && !print;
    if (action == "changeLevel:")
        return !print && L != QXLayoutTimeline;
    if (action == "toggleFilter:") {
        // Image and tool tip tell what a click will do: with a branch in focus the item offers to
        // clear the focus. In the print layout it is enabled only while a focus is set and a
        // branch is selected.
        const bool focused = context && context->focusedBranch();
        item.setToolTip(focused ? "Clear Branch Focus" : "Apply Branch Focus");
        HSToolbarItem::setImageForName(item, focused ? "QXFilterImage_Off" : "QXFilterImage_On");
        if (focused)
            return !print || selectedBranch();
        return !print;
    }
    if (action == "toggleFocusMode:") {
        HSToolbarItem::setImageForName(item, context && context->focusMode() ? "QXFocusModeImage_On"
                                                                             : "QXFocusModeImage_Off");
        return L != QXLayoutTimeline && L != QXLayoutGantt && !print;
    }
    if (action == "toggleInspector:") {
        if (auto* control = dynamic_cast<platform::SegmentedControl*>(item.view().get())) {
            auto& manager = inspectorManager();
            // An active type without a segment gives -1, and the control keeps its selection. Type
            // 2 gives segment 1, which is pressed only if it is not pressed already. Each segment
            // is then enabled according to the inspector type it stands for.
            int64_t segment = segmentForType(manager.activeInspectorType());
            if (control->selectedSegment() != segment && segment >= 0)
                control->setSelectedForSegment(true, segment);
            for (int64_t i = 0; i < control->segmentCount(); ++i)
                control->setEnabledForSegment(manager.isValidInspector(typeForSegment(i)), i);
        }
        return true;
    }
    // The print view and the connection tool show their item pressed while they are on.
    auto select = [&](bool on) {
        // The toolbar has a single selected identifier, shared by both items. An item that is off
        // clears it only if it is its own; otherwise validating one item would release the other.
        if (auto* bar = item.toolbar()) {
            if (on)
                bar->setSelectedItemIdentifier(item.itemIdentifier());
            else if (bar->selectedItemIdentifier() == item.itemIdentifier())
                bar->setSelectedItemIdentifier({});
        }
    };
    if (action == "togglePrintView:") {
        // The item stays enabled in the print layout, so the same item can be used to leave it.
        select(print);
        return true;
    }
    if (action == "toggleSuggestions:") {
        // The state comes from the user defaults and not from the window, so windows show the same
        // image once they are validated.
        bool on = platform::UserDefaults::standardUserDefaults().boolForKey("QXActiveSuggestions");
        HSToolbarItem::setImageForName(item, on ? "QXSuggestionsImage_On" : "QXSuggestionsImage_Off");
        return !print;
    }
    if (action == "makeBranchConnection:") {
        select(dynamic_cast<QXConnectionTool*>(QXToolManager::sharedManager().currentTool()) != nullptr);
        return L != QXLayoutOutline && L != QXLayoutTimeline && L != QXLayoutGantt && !print;
    }
    if (action == "showIcons:" || action == "addPicture:")
        return selected;
    // Whether the selection can move depends on the direction, so the action itself is passed on.
    if (action == "moveItemUp:" || action == "moveItemDown:" || action == "outdentItem:" || action == "indentItem:")
        return canMoveOutlineSelection(action);
    if (action == "startSpeaking:")
        return !print && !selection()->isEmpty();
    if (action == "toggleLegend:") {
        auto* node = documentNode();
        // In the print layout the legend can be switched only if the document has one that is not
        // empty. Outline and gantt layouts rule it out in any case.
        return L != QXLayoutGantt && L != QXLayoutOutline && (!print || (node && !node->legend().empty()));
    }
    if (action == "addBranch:") {
        // The gantt layout speaks of tasks instead of branches. The label is set on each
        // validation, so it changes back when the layout does.
        L == QXLayoutGantt ? label("Task", "Add Task") : label("Branch", "Add Branch");
        return !print;
    }
    if (action == "addPrebranch:") {
        L == QXLayoutGantt ? label("Summary-Task", "Add Summary-Task") : label("Pre-Branch", "Add Pre-Branch");
        return !print;
    }
    if (action == "addSubbranch:") {
        L == QXLayoutGantt ? label("Sub-Task", "Add Sub-Task") : label("Sub-Branch", "Add Sub-Branch");
        return !print;
    }
    // Actions not tested above stay enabled, such as togglePresentationMode: and
    // toggleFullScreenMode:.
    return true;
}
