/*
 * Decides for one menu item at a time whether it is enabled, and brings its title, check mark,
 * image or submenu up to date on the way. The layout, selected branch, selection and layout
 * context are read once at the start, and a chain of tests on the action's name then uses them;
 * the first match returns, so order matters. Validation is not free of side effects: in some
 * layouts it hides the overview or legend panel. An action that matches no test is answered by
 * whether the window responds to it.
 */
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "document/QXDocument.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentIconsStorage.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "model/QXReferenceNode.h"
#include "project/QXTaskNode.h"
#include "views/QXOutlineMapView.h"
#include "window/QXClipboard.h"
#include "window/QXExportPanelController.h"
#include "window/QXGanttChartPane.h"
#include "window/QXShareManager.h"
#include "gantt/QXGanttView.h"
#include "inspectors/QXInspectorManager.h"
#include "window/QXWindowController.h"

#include <set>

using platform::ControlStateValue;

namespace {

// Gives only On or Off; the Mixed state is set directly by the one item that uses it.
ControlStateValue stateOf(bool on) {
    return on ? ControlStateValue::On : ControlStateValue::Off;
}

// Compares the whole name, trailing colon included, so "undo" would not match "undo:".
bool isAnyOf(const std::string& action, std::initializer_list<const char*> actions) {
    for (const char* name : actions)
        if (action == name)
            return true;
    return false;
}

} // namespace

// Whether each menu item sending an action to this window is enabled, with its check mark and title kept
// current. Actions not named here are enabled when the window handles them.
bool QXWindowController::validateMenuItem(platform::MenuItem& item) {
    const std::string& action = item.action();
    const int L = m_documentLayout;
    // An item without an action counts as handled, so one that reaches the end of the chain stays
    // enabled.
    const bool implemented = action.empty() || respondsToAction(action);
    auto* node = documentNode();
    auto* branch = selectedBranch();
    // The tests below use the selection without a null check, so selection() has to give an object
    // even when nothing is selected. The branch, node and context may be null and are tested
    // wherever they are used.
    auto current = selection();
    auto* context = layoutContext();
    const bool print = L == QXLayoutPrint;

    // The share item holds the share manager's menu of this window.
    if (item.tag() == QXShareManager::ShareMenuItemTag) {
        if (print)
            return false;
        // The submenu is replaced only when it is not already the manager's menu, so repeated
        // validation leaves an attached menu alone.
        if (auto menu = shareManager().menuShareTo(); item.submenu() != menu)
            item.setSubmenu(menu);
        return implemented;
    }
    // An answer of false ends the validation just as true does; only an empty optional lets the
    // chain go on.
    if (auto answer = validateServiceItem(item))
        return *answer;


    // For these the print layout is the only obstacle, apart from undo and redo, which also need a
    // document whose undo manager has something to undo or redo. Whether the window responds to
    // the action is not asked.
    if (isAnyOf(action, {"undo:", "redo:", "copy:", "copyStyles:", "changeLevel:", "clearAllStyles:",
                         "loadCustomStyle:", "addBranch:", "addSubbranch:", "saveAsTemplate:", "archiveForWindows:",
                         "revertDocumentToSaved:"})) {
        if (action == "undo:" || action == "redo:") {
            auto* document = qxDocument();
            bool can = document && (action == "undo:" ? document->undoManager().canUndo()
                                                      : document->undoManager().canRedo());
            return !print && can;
        }
        return !print;
    }
    // A branch without a parent has no place for a new branch between the two, so a root disables
    // the item.
    if (action == "addPrebranch:")
        return !print && branch && branch->parentBranch() && implemented;
    if (action == "paste:" || action == "pasteWithoutStyles:") {
        auto& pasteboard = platform::Pasteboard::generalPasteboard();
        // The item with tag 1 accepts only references: at least one node restored from the
        // clipboard must be one, besides the selection type being on the pasteboard.
        if (item.tag() == 1) {
            bool reference = false;
            for (const auto& node : QXClipboard::shared().restoreNodes())
                reference = reference || node->isReference();
            return pasteboard.availableTypeFromArray({QXSelectionPboardType}).has_value() && reference &&
                   implemented;
        }
        // The count is tested first, so nodes()[0] is read only when it exists. Pasting needs
        // exactly one target, either the document or a branch.
        bool one = current->count() == 1 && (current->nodes()[0]->isDocument() || current->nodes()[0]->isBranch());
        return one && pasteboard
                          .availableTypeFromArray({"QXSelectionPboardType", "QXAttachmentsPboardType",
                                                   platform::PasteboardTypeTIFF, platform::PasteboardTypeString})
                          .has_value();
    }
    if (action == "pasteStyles:")
        return !print &&
               platform::Pasteboard::generalPasteboard().availableTypeFromArray({"QXStylesPboardType"}).has_value() &&
               !current->isEmpty();
    // The document selected alone has nothing to clear here, but it does not block the item when
    // other nodes are selected with it.
    if (action == "clearStyles:")
        return !print && !current->isEmpty() && !(current->count() == 1 && current->nodes()[0]->isDocument()) &&
               implemented;
    if (action == "removePicture:" || action == "detachPicture:")
        return !print && branch && branch->picture() && implemented;
    if (action == "removeComment:")
        return !print && branch && branch->comment() && implemented;
    if (action == "removeBranchSection:")
        return !print && branch && branch->parentBranch() && !branch->branches().empty() && implemented;
    // The tag is an index into the branch's icons, and -1 is accepted whenever there is any icon.
    // With three icons, tags 0 to 2 and -1 can be enabled, while 3 and -2 cannot.
    if (action == "removeIcon:") {
        // A single icon's item shows that icon.
        if (branch && node && item.tag() >= 0 && item.tag() < int64_t(branch->icons().size()))
            if (auto storage = node->iconStorage())
                if (auto icon = storage->iconForName(branch->icons()[size_t(item.tag())])) {
                    icon->setSize({16, 16});
                    item.setImage(std::move(icon));
                }
        return !print && branch && !branch->icons().empty() &&
               (item.tag() == -1 || (item.tag() >= 0 && item.tag() < int64_t(branch->icons().size()))) &&
               implemented;
    }
    if (action == "detachFloatingNode:") {
        // One floating picture or comment with a target is enough to enable the item; nodes that
        // are not references are passed over by the cast.
        bool attached = false;
        for (const auto& list : {current->allFloatingPictures(), current->allFloatingComments()})
            for (const auto& floating : list)
                if (auto* reference = dynamic_cast<QXReferenceNode*>(floating.get()))
                    attached = attached || reference->floatingTargetNode();
        return !print && attached;
    }
    if (action == "removeFloating:")
        return !print && (!current->allFloatingPictures().empty() || !current->allFloatingComments().empty());
    if (action == "detachBranch:")
        return !print && branch && branch->parentBranch() && implemented;
    if (action == "detachBranchAsDocument:") {
        auto branches = current->allBranches();
        bool allowed = !branches.empty();
        // A branch at level 0 can be detached only while the document has at least two roots. With
        // a single root, selecting it disables the item even if deeper branches are selected too.
        for (const auto& selected : branches)
            if (selected->level() == 0 && node && node->rootBranches().size() < 2)
                allowed = false;
        return !print && allowed && implemented;
    }
    if (action == "toggleCollapser:") {
        // The window is asked for its first responder only once it is loaded. While a text view
        // has the focus the item is disabled, so collapsing cannot interrupt typing.
        bool editing = isWindowLoaded() && dynamic_cast<platform::TextView*>(window()->firstResponder());
        // The title names what the action will do, so a collapsed branch reads "Expand". Without a
        // branch the last title stays.
        if (branch)
            item.setTitle(branch->style()->branchCollapsed() ? "Expand" : "Collapse");
        return !print && branch && branch->level() >= 1 && !branch->branches().empty() && !editing && implemented;
    }
    // Tag 1 works for a branch that has no note yet; with other tags there must be a note to edit.
    if (action == "editTextNote:")
        return branch && (item.tag() == 1 || !branch->textnotes().empty()) && implemented;
    if (action == "addComment:")
        return branch && implemented;
    if (action == "addFloatingComment:")
        return L != QXLayoutOutline && L != QXLayoutGantt && !print;
    if (action == "addPicture:") {
        // The negated test rejects tag 1 without a selected branch: both of its halves are then
        // false. Tag 0 without a branch passes here and is refused below only in the outline and
        // Gantt layouts.
        if (print || !(branch || item.tag() != 1))
            return false;
        if (item.tag() == 0 && (L == QXLayoutOutline || L == QXLayoutGantt))
            return false;
        return implemented;
    }
    if (isAnyOf(action, {"addSoundNote:", "attachFile:", "attachHyperlink:"}))
        return !print && !current->allBranches().empty();
    if (action == "makeBranchConnection:")
        return L != QXLayoutOutline && !print && implemented;
    // The action is passed on because the answer depends on the direction of the move.
    if (isAnyOf(action, {"moveItemUp:", "moveItemDown:", "outdentItem:", "indentItem:"}))
        return canMoveOutlineSelection(action);

    // Views and display.
    if (action == "switchToView:") {
        const int64_t tag = item.tag();
        bool on = tag == L;
        // The left-right and right-left items share one layout value and differ only in the
        // orientation kept in the layout's style. Orientation 0, also assumed without a layout
        // node, checks the first item; any other value checks the second.
        if (L == QXLayoutLeftRight && (tag == QXLayoutLeftRight || tag == QXLayoutRightLeft)) {
            auto layout = layoutNode();
            int64_t orientation = layout ? layout->style()->documentLayoutOrientation() : 0;
            on = tag == QXLayoutLeftRight ? orientation == 0 : orientation != 0;
        }
        item.setState(stateOf(on));
        // An item that already has an image or carries a represented object keeps its look, and
        // the icon is fetched only once.
        if (!item.image() && item.representedObject().isNull())
            item.setImage(menuIconForTag(tag));
        return !print;
    }
    // Stays available in the print layout, since the same action leaves it again.
    if (action == "togglePrintView:") {
        item.setTitle(print ? "Hide Print View" : "Show Print View");
        return implemented;
    }
    if (action == "toggleFormatBar:") {
        item.setTitle(m_showFormatBar ? "Hide Format Bar" : "Show Format Bar");
        return implemented;
    }
    if (action == "toggleTextEditor:") {
        item.setState(stateOf(isTextNoteVisible()));
        return !print;
    }
    if (action == "toggleOverview:" || action == "toggleLegend:") {
        // These panels have no use in the outline, Gantt and print layouts, so validating the item
        // there also hides a panel left open by an earlier layout. The check mark is cleared along
        // with it, keeping menu and screen in step.
        auto* panel = action == "toggleOverview:" ? overviewInspector() : legendInspector();
        if (L == QXLayoutOutline || L == QXLayoutGantt || print) {
            if (panel && panel->isVisible())
                panel->hide();
            item.setState(ControlStateValue::Off);
            return false;
        }
        item.setState(stateOf(panel && panel->isVisible()));
        return implemented;
    }
    if (action == "toggleBrainStorm:") {
        item.setState(stateOf(m_brainStorm));
        return !print && implemented;
    }
    if (action == "toggleCompactMap:") {
        // The mark is set before the layout is tested, so it shows the current state even on a
        // disabled item.
        item.setState(stateOf(context && context->isCompactLayout()));
        return L != QXLayoutOutline && L != QXLayoutTimeline && L != QXLayoutGantt && !print;
    }
    if (action == "toggleFocusMode:") {
        // A negative tag stands for focus mode being off and is checked when there is no context
        // or no focus mode. Other tags are scales: with focus mode on at scale 2, only the item
        // with tag 2 is checked.
        bool on = item.tag() < 0 ? !(context && context->focusMode())
                                 : context && context->focusMode() && context->focusModeScale() == item.tag();
        item.setState(stateOf(on));
        return L != QXLayoutTimeline && !print;
    }
    if (action == "toggleFilter:") {
        item.setState(stateOf(context && context->focusedBranch()));
        // An active focus keeps the item enabled even when no branch is selected, so the filter
        // can still be turned off.
        return !print && ((context && context->focusedBranch()) || branch);
    }
    if (action == "toggleTextNoteInOutline:") {
        // Outside the outline and timeline layouts there is no single state to show, hence Mixed.
        // Inside them the mark follows the active outline view, and stays unchanged if there is
        // none.
        if (L != QXLayoutOutline && L != QXLayoutTimeline)
            item.setState(ControlStateValue::Mixed);
        else if (auto* outline = activeOutlineView())
            item.setState(stateOf(outline->isTextNotesShown()));
        return L == QXLayoutOutline || L == QXLayoutTimeline || implemented;
    }
    if (action == "selectAll:") {
        // The layout's view decides for itself. With no context, or a view that is not a platform
        // view, the item is disabled.
        auto* view = context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
        return view && view->respondsToAction(action) && view->validateMenuItem(item);
    }
    if (action == "fitToScreen:")
        return L != QXLayoutOutline;
    if (action == "zoomIn:" || action == "zoomOut:")
        return L != QXLayoutOutline && !print;
    if (action == "actualSize:")
        return L != QXLayoutOutline && L != QXLayoutGantt;
    if (action == "switchRootShape:")
        return !print;
    if (action == "toggleBranchDataProperty:") {
        if (item.representedObject().isString()) {
            const std::string property = item.representedObject().stringValue();
            // -1 means no setting of its own, so the document's style is asked next. A branch
            // value of 0 is final: it gives Off even when the document shows the property. If both
            // give -1, the state is Off as well.
            int64_t shown = branch ? branch->showInfoForProperty(property) : -1;
            if (shown == -1 && node)
                shown = node->style()->documentShowInfoForProperty(property);
            item.setState(stateOf(shown != 0 && shown != -1));
        }
        return implemented;
    }

    // Bibliography.
    if (isAnyOf(action, {"showCitations:", "showBibliographyManager:", "showBibliography:", "showCitationsTextNote:"})) {
        auto* key = platform::Application::shared().keyWindow();
        // A sheet holding the keyboard focus blocks these commands, except the one for the text
        // note, which instead requires the note to be visible.
        const bool sheetKey = key && key->isSheet();
        const bool sources = node && !node->bibliographySources().empty();
        if (action == "showBibliography:")
            return !print && !sheetKey && implemented;
        if (action == "showBibliographyManager:")
            return !print && sources && !sheetKey && implemented;
        if (action == "showCitationsTextNote:")
            return isTextNoteVisible() && sources && branch && (item.tag() == 1 || !branch->textnotes().empty()) &&
                   implemented;
        // Citations can belong to branches, floating comments, floating pictures or pictures, so
        // one selected object of any of these kinds is enough.
        return !print && !sheetKey && sources &&
               (!current->allBranches().empty() || !current->allFloatingComments().empty() ||
                !current->allFloatingPictures().empty() || !current->allPictures().empty());
    }

    // Inspectors and documents.
    if (action == "toggleInspectorPanels:" || action == "toggleInspector:") {
        auto& manager = inspectorManager();
        // The tag is the inspector's type, which gives the title, the check mark and the final
        // answer.
        item.setTitle(QXInspectorManager::titleForInspectorType(item.tag()));
        item.setState(stateOf(item.tag() == manager.activeInspectorType()));
        return manager.isValidInspector(item.tag());
    }
    if (action == "resetInspectors:")
        return false;
    if (action == "togglePack:") {
        auto* document = qxDocument();
        item.setTitle(document && document->isDocumentPacked() ? "Unpack..." : "Pack...");
        return implemented;
    }
    // A negative tag names no particular format and skips the format check; other tags must be
    // allowed for this window.
    if (action == "export:")
        return !print && node && !node->rootBranches().empty() &&
               (item.tag() < 0 || QXExportPanelController::isAllowedExportType(item.tag(), this)) && implemented;
    if (action == "quickExport:" || action == "saveIntermediateXML:")
        return !print && node && !node->rootBranches().empty() && implemented;
    if (action == "exportMSProject:")
        return !print && node && node->timeScaleType() == 6 && !node->rootBranches().empty() && implemented;

    // Project commands.
    if (isAnyOf(action, {"showProjectCalendars:", "showProjectResources:", "showProjectSettings:", "gotoToday:"}))
        return L == QXLayoutGantt;
    if (isAnyOf(action, {"showTaskResourcesList:", "showTaskInfo:", "gotoSelectedTask:", "activeTask:"}))
        return L == QXLayoutGantt && !current->allBranches().empty();
    // A link joins two tasks, so at least two branches must be selected.
    if (action == "linkSelectedTask:")
        return L == QXLayoutGantt && current->allBranches().size() >= 2;
    if (isAnyOf(action, {"unlinkSelectedTask:", "toggleCriticalPath:", "toggleToday:", "toggleTaskName:",
                         "toggleResourceName:", "toggleGanttHorizontalLine:", "toggleGanttVerticalLine:"})) {
        // The Gantt view sets the marks of these items, but its answer is ignored: the layout
        // alone enables them, and unlinking also needs a link. Outside the Gantt layout the marks
        // are cleared.
        if (L != QXLayoutGantt)
            item.setState(ControlStateValue::Off);
        else if (auto* pane = dynamic_cast<QXGanttChartPane*>(ganttMapView().get()))
            pane->ganttView().validateMenuItem(item);
        if (action == "unlinkSelectedTask:") {
            bool linked = false;
            // Links count in both directions, so a task that is only the target or only the source
            // of one can be unlinked. Branches without a stored task of this type are skipped.
            for (const auto& selected : current->allBranches())
                if (auto task = std::dynamic_pointer_cast<QXTaskNode>(selected->storedTask()))
                    linked = linked || !task->relations().empty() || !task->successors().empty();
            return L == QXLayoutGantt && linked;
        }
        return L == QXLayoutGantt;
    }
    return implemented;
}
