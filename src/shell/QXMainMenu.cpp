/*
 * Builds the menu bars of the editor and of the style designer as trees of items. makeEditorMenu
 * and makeStyleMenu create an empty bar and pass it through one function per top-level menu, and
 * those functions fill it with the helpers add, separator and submenu. An item names its command
 * as an action, with a key, modifiers and a tag; nothing is carried out here. Several items share
 * an action and differ in tag or represented object, so those values are part of the command. No
 * state is kept between calls.
 */
#include "shell/QXMainMenu.h"

#include "shell/QXAppController.h"

#include "platform/ui/KeyCodes.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "window/QXShareManager.h"

using platform::Menu;
using platform::MenuItem;

namespace {

constexpr uint64_t Command = platform::CommandKeyMask;
constexpr uint64_t Shift = platform::ShiftKeyMask;
constexpr uint64_t Option = platform::AlternateKeyMask;

// Appends one item and returns it for callers that set more on it, such as a submenu or a
// represented object. The action is plain text, so the compiler does not notice a misspelt name.
// Command is the default modifier even where the key is empty; an item meant for a bare key has to
// pass 0.
std::shared_ptr<MenuItem> add(Menu& menu, const char* title, const char* action, const char* key = "",
                              uint64_t modifiers = Command, int64_t tag = 0) {
    auto item = menu.addItemWithTitle(title, action);
    item->setKeyEquivalent(key);
    item->setKeyEquivalentModifierMask(modifiers);
    item->setTag(tag);
    return item;
}

void separator(Menu& menu) {
    menu.addItem(MenuItem::separatorItem());
}

// Hangs a new menu under parent and returns it still empty; the item shares it, so what the caller
// adds later shows up in the bar. The tag goes on the item in parent, not on the menu, so a search
// by tag has to look through the parent's items.
std::shared_ptr<Menu> submenu(Menu& parent, const char* title, int64_t tag = 0) {
    auto item = parent.addItemWithTitle(title);
    item->setTag(tag);
    auto menu = std::make_shared<Menu>(title);
    item->setSubmenu(menu);
    return menu;
}

void applicationMenu(Menu& main) {
    auto menu = submenu(main, "Plexmora");
    add(*menu, "About ${PRODUCT_NAME}", "orderFrontStandardAboutPanel:");
    add(*menu, "Check for Updates...", "checkAvailaibleUpdate:");
    separator(*menu);
    add(*menu, "Preferences...", "showPreferences:", ",");
    add(*menu, "Reset Interface", "resetInterface:");
    add(*menu, "Reset Media Library...", "resetMediaCatalog:");
    separator(*menu);
    add(*menu, "Quit ${PRODUCT_NAME}", "terminate:", "q");
}

// The export sheet by type (the tag; -1 opens it on the type used last), the direct exports, packing and the
// document's own sheets.
void exportItems(Menu& menu) {
    // Starts with its own separator, so fileMenu adds none before the call and the style menu gets
    // no doubled line.
    separator(menu);
    auto exports = submenu(menu, "Export");
    add(*exports, "Export...", "export:", "e", Command, -1);
    add(*exports, "Quick Export...", "quickExport:", "e", Command | Shift);
    separator(*exports);
    // The second value is the export type and travels as the tag. It is not the position in the
    // list (RTF is third but has 4), so rows can be reordered, while a new number changes the type
    // that is sent.
    const std::pair<const char*, int64_t> types[] = {
        {"Word...", 0}, {"PowerPoint...", 1}, {"RTF...", 4}, {"Picture...", 5}, {"HTML...", 6}};
    for (const auto& [title, type] : types)
        add(*exports, title, "export:", "", Command, type);
    separator(*exports);
    add(*exports, "Project XML...", "exportMSProject:");
    add(*exports, "OPML...", "exportOPML:");
    add(*exports, "Intermediate XML...", "saveIntermediateXML:");
    add(menu, "Pack and Go...", "packAndGo:");
    add(menu, "Package for Windows...", "archiveForWindows:");
    add(menu, "Pack...", "togglePack:");
    separator(menu);
    add(menu, "Document Settings...", "showDocummentSettings:");
    add(menu, "Additional Folders...", "showAdditionalFoldersPanel:");
}

// Fills the File menu for either bar. With style set it leaves out the template chooser, Open,
// Import, the export block and Share, and offers Save as Style in place of Save as Template.
void fileMenu(Menu& main, bool style) {
    auto menu = submenu(main, "File");
    add(*menu, "New", "newDocument:", "n");
    if (!style) {
        add(*menu, "New from Template Chooser...", "newFromTemplate:", "n", Command | Shift);
        add(*menu, "Open...", "openDocument:", "o");
        auto import = submenu(*menu, "Import");
        // Each number is both the import type given to titleForImportType and the tag sent with
        // importDocument:, so title and command come from one value. The joined title is a
        // temporary that lives until add returns.
        for (int64_t type : {8880, 8881, 8882, 8883, 8884, 8885, 8886, 8887, 8888, 8889, 8899})
            add(*import, (QXAppController::titleForImportType(type) + "...").c_str(), "importDocument:", "", Command,
                type);
    }
    separator(*menu);
    add(*menu, "Close", "performClose:", "w");
    add(*menu, "Save", "saveDocument:", "s");
    add(*menu, "Save As...", "saveDocumentAs:", "s", Command | Shift);
    if (!style)
        add(*menu, "Save as Template...", "saveAsTemplate:");
    else
        add(*menu, "Save as Style", "saveAsCustomStyle:");
    add(*menu, "Revert to Saved", "revertDocumentToSaved:");
    if (!style)
        exportItems(*menu);
    separator(*menu);
    add(*menu, "Print...", "printDocument:", "p");
    if (!style) {
        // Its menu is the window's, put there for the window whose bar shows it and when the item is validated.
        auto share = add(*menu, "Share", "shareDocument:", "", Command, QXShareManager::ShareMenuItemTag);
        share->setSubmenu(std::make_shared<Menu>(share->title()));
    }
}

// Fills the Edit menu, the same for both bars. Related commands share a letter and differ in
// modifiers: Command-V sends paste:, adding Shift sends pasteWithoutStyles:, and adding Option
// sends pasteStyles:.
void editMenu(Menu& main) {
    auto menu = submenu(main, "Edit");
    add(*menu, "Undo", "undo:", "z");
    add(*menu, "Redo", "redo:", "z", Command | Shift);
    separator(*menu);
    add(*menu, "Cut", "cut:", "x");
    add(*menu, "Copy", "copy:", "c");
    add(*menu, "Paste", "paste:", "v");
    // Sends the same action as Paste; tag 1 against 0 tells the two apart.
    add(*menu, "Paste as Attachment", "paste:", "", Command, 1);
    add(*menu, "Paste without Styles", "pasteWithoutStyles:", "v", Command | Shift);
    add(*menu, "Copy Styles", "copyStyles:", "c", Command | Option);
    add(*menu, "Paste Styles", "pasteStyles:", "v", Command | Option);
    add(*menu, "Clear Styles", "clearStyles:");
    add(*menu, "Delete", "delete:");
    add(*menu, "Select All", "selectAll:", "a");
    separator(*menu);
    add(*menu, "Edit Title", "editTitle:");
    add(*menu, "Brainstorm Mode", "toggleBrainStorm:", "b", Command | Shift);
    separator(*menu);
    // The three find items share one action, so the tags 1, 2 and 3 carry the choice between them.
    add(*menu, "Find...", "qxFindPanelAction:", "f", Command, 1);
    add(*menu, "Find Next", "qxFindPanelAction:", "g", Command, 2);
    add(*menu, "Find Previous", "qxFindPanelAction:", "g", Command | Shift, 3);
    auto spelling = submenu(*menu, "Spelling");
    add(*spelling, "Show Spelling", "showGuessPanel:", ":");
    add(*spelling, "Check Spelling", "checkSpelling:", ";");
    add(*spelling, "Check Spelling While Typing", "toggleContinuousSpellChecking:");
    auto speech = submenu(*menu, "Speech");
    add(*speech, "Start Speaking", "startSpeaking:");
    add(*speech, "Stop Speaking", "stopSpeaking:");
}

void viewMenu(Menu& main, bool style) {
    auto menu = submenu(main, "View");
    auto layouts = submenu(*menu, "Layout", 88);
    // Rows stand in menu order, while the numbers are the layouts' tags.
    const std::pair<const char*, int64_t> kinds[] = {{"Mind Map", 0},   {"Top-Down", 1},   {"Top-Down Right", 5},
                                                     {"Left-Right", 2}, {"Right-Left", 6}, {"Outline", 3},
                                                     {"Timeline", 4},   {"Gantt", 7}};
    // Numbers the shortcuts by menu position, not by tag: Left-Right has tag 2 but is fourth, so
    // it gets Command-Option-4.
    int key = 1;
    for (const auto& [title, tag] : kinds) {
        // Ends the style designer's list before Outline, leaving the first five layouts with keys
        // 1 to 5. Because this is a break, a row added after Outline is left out there too, while
        // one added before it appears in both menus and shifts the later keys.
        if (style && tag == 3)
            break;
        add(*layouts, title, "switchToView:", std::to_string(key++).c_str(), Command | Option, tag);
    }
    add(*menu, "Show Print View", "togglePrintView:");
    add(*menu, "Show Format Bar", "toggleFormatBar:");
    add(*menu, "Text Notes", "toggleTextEditor:", "t", Command | Option);
    // The inspectors by type, titled by the validation: the map's, and the branches' colours, frames and fonts.
    add(*menu, "Mind Map Inspector", "toggleInspector:", "i", Command | Option, 0);
    add(*menu, "Format Inspector", "toggleInspector:", "", 0, 2);
    add(*menu, "Overview", "toggleOverview:", "o", Command | Shift);
    add(*menu, "Legend", "toggleLegend:", "l", Command | Shift);
    if (!style) {
        add(*menu, "Object List", "toggleObjectList:");
        add(*menu, "Media Library", "showMediaLibrary:", "m", Command | Option);
    }
    add(*menu, "Customize Toolbar…", "runToolbarCustomizationPalette:");
    separator(*menu);
    add(*menu, "Zoom In", "zoomIn:", "=");
    add(*menu, "Zoom Out", "zoomOut:", "-");
    add(*menu, "Actual Size", "actualSize:", "0");
    add(*menu, "Fit to Window", "fitToScreen:", "9");
    separator(*menu);
    add(*menu, "Compact Map", "toggleCompactMap:");
    add(*menu, "Automatic Layout", "autolayoutBranches:");
    add(*menu, "Focus Mode", "toggleFocusMode:", "", Command, 0);
    add(*menu, "Branch Focus", "toggleFilter:");
    add(*menu, "Collapse", "toggleCollapser:");
    // The menu is created empty, and its item keeps it alive after the returned pointer is
    // dropped.
    submenu(*menu, "Branch Information", 777);
    separator(*menu);
    add(*menu, "Full Screen", "toggleFullScreenMode:", "f", Command | Shift);
    if (!style)
        add(*menu, "Presentation", "togglePresentationMode:", "p", Command | Option);
}

void insertMenu(Menu& main) {
    auto menu = submenu(main, "Insert");
    // Return and Tab work here without a modifier, hence the explicit 0; the default would make
    // them Command-Return and Command-Tab.
    add(*menu, "Branch", "addBranch:", "\r", 0);
    add(*menu, "Sub-Branch", "addSubbranch:", "\t", 0);
    add(*menu, "Pre-Branch", "addPrebranch:");
    separator(*menu);
    add(*menu, "Text Note", "editTextNote:", "", Command, 1);
    add(*menu, "Comment", "addComment:");
    add(*menu, "Floating Comment", "addFloatingComment:");
    // Tag 1 sets this item apart from Floating Picture further down, which sends addPicture: with
    // 0.
    add(*menu, "Picture...", "addPicture:", "", Command, 1);
    add(*menu, "Attachment...", "attachFile:");
    add(*menu, "Hyperlink...", "attachHyperlink:");
    add(*menu, "Connection", "makeBranchConnection:");
    add(*menu, "Floating Picture...", "addPicture:", "", Command, 0);
    auto attach = submenu(*menu, "Attach");
    add(*attach, "Text File...", "attachTextFile:");
    add(*attach, "Picture File...", "attachPictureFile:");
    add(*attach, "Sound File...", "attachSoundFile:");
    add(*attach, "Video File...", "attachVideoFile:");
    add(*attach, "Animation File...", "attachFlashFile:");
    // The two screen captures show the desktop-wide capture keys of the preferences (set at launch).
    auto capture = submenu(*menu, "Capture");
    add(*capture, "Screen Region", "captureScreenRegion:");
    add(*capture, "Screen", "captureScreen:");
    add(*capture, "Photo", "addPhoto:");
    add(*capture, "Pasteboard", "capturePasteboard:");
    add(*capture, "Sound Note", "addSoundNote:");
}

void formatMenu(Menu& main) {
    auto menu = submenu(main, "Format");
    auto remove = submenu(*menu, "Remove");
    add(*remove, "Branch", "removeBranch:");
    add(*remove, "Branch Section", "removeBranchSection:");
    add(*remove, "Picture", "removePicture:");
    add(*remove, "All Icons", "removeIcon:", "", Command, -1);
    add(*remove, "Comment", "removeComment:");
    add(*remove, "Floating Objects", "removeFloating:");
    auto detach = submenu(*menu, "Detach");
    add(*detach, "Picture", "detachPicture:");
    add(*detach, "Branch", "detachBranch:");
    add(*detach, "Branch as Document", "detachBranchAsDocument:");
    add(*detach, "Floating Objects", "detachFloatingNode:");
    separator(*menu);
    auto data = submenu(*menu, "Branch Data");
    add(*data, "Show All", "showAllBranchData:");
    add(*data, "Hide All", "hideAllBranchData:");
    add(*data, "Reset", "resetBranchData:");
    separator(*data);
    // These rows all send toggleBranchDataProperty:, so the second text goes along as the
    // represented object and names the property; the first is just the title.
    const std::pair<const char*, const char*> properties[] = {{"Start and End", "startend"},
                                                              {"Duration", "duration"},
                                                              {"Priority", "priority"},
                                                              {"Completion", "completion"},
                                                              {"Resources", "resources"}};
    for (const auto& [title, property] : properties)
        add(*data, title, "toggleBranchDataProperty:")->setRepresentedObject(platform::PropertyValue(property));
    separator(*menu);
    add(*menu, "Show Fonts", "showFontPanel:", "t");
    separator(*menu);
    add(*menu, "Clear All Styles", "clearAllStyles:");
    add(*menu, "Load Style...", "loadCustomStyle:");
    add(*menu, "New Style", "createCustomStyle:");
}

void mapMenu(Menu& main) {
    auto menu = submenu(main, "Map");
    add(*menu, "Indent", "indentItem:", "]", Command);
    add(*menu, "Outdent", "outdentItem:", "[", Command);
    add(*menu, "Move Up", "moveItemUp:");
    add(*menu, "Move Down", "moveItemDown:");
    separator(*menu);
    add(*menu, "Link Tasks", "linkSelectedTask:", "l", Command | Option);
    add(*menu, "Unlink Tasks", "unlinkSelectedTask:");
    add(*menu, "Active Task", "activeTask:");
    add(*menu, "Go to Selected Task", "gotoSelectedTask:");
    add(*menu, "Go to Today", "gotoToday:");
    add(*menu, "Critical Path", "toggleCriticalPath:");
    separator(*menu);
    add(*menu, "Bibliography...", "showBibliography:");
    add(*menu, "Bibliography Sources...", "showBibliographyManager:");
    add(*menu, "Citations...", "showCitations:");
    add(*menu, "Text Note Citations...", "showCitationsTextNote:");
    add(*menu, "Statistics", "showStatistic:", "i", Command | Shift);
}

void toolsMenu(Menu& main) {
    auto menu = submenu(main, "Tools", 999);
    // Both numbering items send the same action; tag 0 stands for none and 1 for the 1, 1.1, 1.1.1
    // form.
    add(*menu, "Numbering: None", "switchDocumentNumbering:", "", Command, 0);
    add(*menu, "Numbering: 1, 1.1, 1.1.1", "switchDocumentNumbering:", "", Command, 1);
    add(*menu, "Word Suggestions", "toggleSuggestions:");
    add(*menu, "Document Warnings", "showDocumentWarningsPanel:");
}

void helpMenu(Menu& main) {
    auto menu = submenu(main, "Help");
    add(*menu, "${PRODUCT_NAME} Help", "showHelp:", "?");
    add(*menu, "Keyboard Shortcuts", "helpByTagFor:", "", Command, 1);
    separator(*menu);
    add(*menu, "Plexmora Home Page", "gotoHomePage:");
    add(*menu, "Online Support", "gotoOnlineSupport:");
    add(*menu, "Request Support...", "requestSupport:");
}

} // namespace

namespace QXMainMenu {

// Each call appends to the bar, so the order of the calls is the order of the menus. The returned
// pointer is the sole owner of a new tree.
std::shared_ptr<Menu> makeEditorMenu() {
    auto menu = std::make_shared<Menu>("Main Menu");
    applicationMenu(*menu);
    fileMenu(*menu, false);
    editMenu(*menu);
    viewMenu(*menu, false);
    insertMenu(*menu);
    formatMenu(*menu);
    mapMenu(*menu);
    toolsMenu(*menu);
    helpMenu(*menu);
    return menu;
}

// Leaves out Insert, Format, Map and Tools, and passes true to the two functions that shorten
// their menus. The items tagged 88 and 777 therefore exist here as well, while a lookup of 999
// finds nothing.
std::shared_ptr<Menu> makeStyleMenu() {
    auto menu = std::make_shared<Menu>("Style Menu");
    applicationMenu(*menu);
    fileMenu(*menu, true);
    editMenu(*menu);
    viewMenu(*menu, true);
    helpMenu(*menu);
    return menu;
}

} // namespace QXMainMenu
