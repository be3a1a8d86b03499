#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "utilities/HSToolbarItem.h"
#include "window/QXToolbar.h"
#include "window/QXWindowController.h"

#include <algorithm>

namespace {

struct ItemRow {
    const char* identifier;
    const char* action;
    bool targeted; // sent to the window controller, else along the responder chain
    std::optional<int64_t> tag;
};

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

const ItemRow* rowForIdentifier(const std::string& identifier) {
    for (const auto& row : itemTable())
        if (identifier == row.identifier)
            return &row;
    return nullptr;
}

constexpr const char* Separator = "NSToolbarSeparatorItem";
constexpr const char* FlexibleSpace = "NSToolbarFlexibleSpaceItem";
constexpr const char* Space = "NSToolbarSpaceItem";

} // namespace

std::vector<std::string> QXWindowController::toolbarDefaultItemIdentifiers(bool styleTemplate) {
    if (styleTemplate)
        return {"QXViews",     "QXRootShapes",  "QXBranchShape", "QXStyles",   "QXBackgrounds", "QXColorStyles",
                Separator,     "QXFitToScreen", Separator,       FlexibleSpace, "QXInspector"};
    return {"QXViews",       "QXAddBranch",    "QXAddSubBranch", FlexibleSpace,  "QXTextEditor",
            "QXAddPicture",  "QXIcons",        "QXBranchCnct",   "QXSuggestions", "QXCaptureItem",
            FlexibleSpace,   "QXNarration",    "QXShareDocument", "QXFocusMode",  "QXFitToScreen",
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

std::vector<std::string> QXWindowController::toolbarSelectableItemIdentifiers(bool styleTemplate) {
    if (styleTemplate)
        return {};
    return {"QXPrintPreview", "QXBranchCnct"};
}

std::vector<std::pair<std::string, int>> QXWindowController::viewsTypes(bool styleTemplate) {
    static const std::vector<std::pair<std::string, int>> all{
        {"mapview_mindmap", 0},     {"mapview_topdown", 1}, {"mapview_topdownright", 5}, {"mapview_leftright", 2},
        {"mapview_rightleft", 6},   {"mapview_outline", 3}, {"mapview_timeline", 4},     {"mapview_gantt", 7}};
    if (!styleTemplate)
        return all;
    return {all.begin(), all.begin() + 4};
}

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

std::optional<platform::Image> QXWindowController::menuIconForTag(int64_t tag) {
    static const int tags[] = {0, 1, 5, 2, 6, 3, 4, 7};
    auto types = viewsTypes(isStyleTemplate());
    for (size_t position = 0; position < std::size(tags); ++position)
        if (tags[position] == tag) {
            if (position >= types.size())
                return std::nullopt;
            return HSToolbarItem::imageForName("toolbar_" + types[position].first);
        }
    return std::nullopt;
}

void QXWindowController::setupToolbar() {
    const bool style = isStyleTemplate();
    auto toolbar = std::make_shared<QXToolbar>(style ? "QXToolbarStyle" : "QXToolbar");
    toolbar->setDisplayMode(platform::Toolbar::DisplayMode::IconAndLabel);
    for (const auto& identifier : toolbarDefaultItemIdentifiers(style))
        if (auto item = toolbarItemForIdentifier(identifier, true))
            toolbar->insertItem(item, int64_t(toolbar->items().size()));
    m_toolbar = toolbar;
    if (isWindowLoaded())
        window()->setToolbar(toolbar);
    toolbar->validateVisibleItems();
}

platform::Toolbar* QXWindowController::toolbar() {
    if (!m_toolbar)
        setupToolbar();
    return m_toolbar.get();
}

std::shared_ptr<platform::ToolbarItem> QXWindowController::toolbarItemForIdentifier(const std::string& identifier,
                                                                                    bool) {
    const ItemRow* row = rowForIdentifier(identifier);
    if (!row)
        return nullptr;
    std::weak_ptr<platform::Responder> target;
    if (row->targeted)
        target = std::static_pointer_cast<platform::Responder>(shared_from_this());
    auto item = HSToolbarItem::qxToolbarItemWithIdentifier(identifier, target, row->action);
    if (row->tag)
        item->setTag(*row->tag);
    if (item->label().empty() || item->label() == identifier + "Caption")
        item->setLabel(identifier.substr(2));
    return item;
}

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
        if (action == "toggleCompactMap:")
            if (auto image = HSToolbarItem::imageForName(context && context->isCompactLayout()
                                                             ? "QXCompactMapImage_On"
                                                             : "QXCompactMapImage_Off"))
                item.setImage(image);
        return L != QXLayoutOutline && L != QXLayoutTimeline && L != QXLayoutGantt && !print;
    }
    if (action == "showDocumentStyles:")
        return L != QXLayoutTimeline && !print;
    if (action == "showRootShape:") {
        if (L == QXLayoutGantt) {
            label("Summary", "Summary Shape");
            return !selected || !branches.front()->branches().empty();
        }
        label("Root", "Root Shape");
        return L != QXLayoutOutline && L != QXLayoutTimeline && !print;
    }
    if (action == "showBranchShapes:") {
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
        const bool focused = context && context->focusedBranch();
        item.setToolTip(focused ? "Clear Branch Focus" : "Apply Branch Focus");
        if (auto image = HSToolbarItem::imageForName(focused ? "QXFilterImage_Off" : "QXFilterImage_On"))
            item.setImage(image);
        if (focused)
            return !print || selectedBranch();
        return !print;
    }
    if (action == "toggleFocusMode:") {
        if (auto image = HSToolbarItem::imageForName(context && context->focusMode() ? "QXFocusModeImage_On"
                                                                                      : "QXFocusModeImage_Off"))
            item.setImage(image);
        return L != QXLayoutTimeline && L != QXLayoutGantt && !print;
    }
    if (action == "toggleInspector:") {
        if (auto* control = dynamic_cast<platform::SegmentedControl*>(item.view().get())) {
            auto& manager = inspectorManager();
            int64_t segment = segmentForType(manager.activeInspectorType());
            if (control->selectedSegment() != segment && segment >= 0)
                control->setSelectedForSegment(true, segment);
            for (int64_t i = 0; i < control->segmentCount(); ++i)
                control->setEnabledForSegment(manager.isValidInspector(typeForSegment(i)), i);
        }
        return true;
    }
    if (action == "togglePrintView:")
        return true;
    if (action == "toggleSuggestions:") {
        bool on = platform::UserDefaults::standardUserDefaults().boolForKey("QXActiveSuggestions");
        if (auto image = HSToolbarItem::imageForName(on ? "QXSuggestionsImage_On" : "QXSuggestionsImage_Off"))
            item.setImage(image);
        return !print;
    }
    if (action == "makeBranchConnection:")
        return L != QXLayoutOutline && L != QXLayoutTimeline && L != QXLayoutGantt && !print;
    if (action == "showIcons:" || action == "addPicture:")
        return selected;
    if (action == "moveItemUp:" || action == "moveItemDown:" || action == "outdentItem:" || action == "indentItem:")
        return false; // the outline views answer once they exist
    if (action == "startSpeaking:")
        return !print && !selection()->isEmpty();
    if (action == "toggleLegend:") {
        auto* node = documentNode();
        return L != QXLayoutGantt && L != QXLayoutOutline && (!print || (node && !node->legend().empty()));
    }
    if (action == "addBranch:") {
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
    return true;
}
