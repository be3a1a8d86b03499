/*
 * Binds the window's action names to handlers and carries out many of those commands.
 * registerActions stores the handlers; when one runs, it takes a number from its sender where it
 * needs one and calls the method that works on the layout context, the inspectors or the document
 * node. The current layout decides much of the outcome: zooming, for example, takes another path
 * in the outline, Gantt and print layouts. switchToView and togglePrintView share the remembered
 * visibility of the overview and legend, so a change to one affects what the other restores.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "document/QXDocument.h"
#include "media/QXMCMediaController.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/FontPanel.h"
#include "platform/ui/Matrix.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "views/QXDocumentView.h"
#include "window/QXFormatBarManager.h"
#include "window/QXViewsLayoutManager.h"
#include "window/QXWindowController.h"

namespace {

void actionsBeep() {
    platform::Application::shared().beep();
}

// The font panel shows the font of the selection's last node while the map has the keyboard: a branch's title
// font or a floating comment's.
void updateFontPanel(QXWindowController& controller) {
    auto view = controller.documentView();
    auto* context = controller.layoutContext();
    if (!view || !context || !controller.isWindowLoaded() || controller.window()->firstResponder() != view.get() ||
        !platform::FontPanel::sharedFontPanelExists() || !platform::FontPanel::sharedFontPanel().isVisible())
        return;
    auto nodes = controller.selection()->nodes();
    if (nodes.empty())
        return;
    auto style = context->styleForNode(nodes.back().get());
    std::optional<platform::Font> font;
    if (style && nodes.back()->isBranch())
        font = style->branchTextFont();
    else if (style && nodes.back()->isComment())
        font = style->floatingTextFont();
    if (font)
        platform::FontPanel::sharedFontPanel().setPanelFont(*font, false);
}

} // namespace

// Reads the number a command carries. A matrix answers with the tag of its selected cell, or with
// its own tag when no cell is selected; other senders give their own tag. The fallback is used
// only without a sender, so a control whose tag is 0 gives 0 whatever the fallback is.
int64_t QXWindowController::numberFromSender(platform::UserInterfaceItem* sender, int64_t fallback) const {
    if (!sender)
        return fallback;
    if (auto* matrix = dynamic_cast<platform::Matrix*>(sender))
        if (auto cell = matrix->selectedCell())
            return cell->tag();
    return sender->tag();
}

// The handlers hold the controller by raw pointer and must not outlive it. They look up the
// document, the context and the selection when they run, not at registration, so they follow later
// changes.
void QXWindowController::registerActions() {
    auto on = [this](const char* action, std::function<void(platform::UserInterfaceItem*)> handler) {
        setActionHandler(action, std::move(handler));
    };
    on("switchToView:", [this](auto* sender) { switchToView(numberFromSender(sender, 0)); });
    on("togglePrintView:", [this](auto*) { togglePrintView(); });
    on("toggleTextEditor:", [this](auto*) { toggleTextEditor(); });
    on("showTextEditor:", [this](auto*) { showTextEditor(); });
    on("hideTextEditor:", [this](auto*) { hideTextEditor(); });
    on("switchTextEditor:", [this](auto*) { switchTextEditor(); });
    on("editTextNote:", [this](auto* sender) {
        // Tag 1, or a branch without notes, adds a note; the editor then shows the last (tag 1) or the first note.
        QXBranchNode* branch = selectedBranch();
        if (!branch)
            return;
        const bool last = sender && sender->tag() == 1;
        if (last || branch->textnotes().empty())
            branch->addTextnote();
        // The note is added before this action goes out, so a request for the last note can find
        // the new one. The editor is the direct target, and gets the action only if it is also a
        // responder.
        if (auto* editor = dynamic_cast<platform::Responder*>(&textNoteEditor()))
            platform::Application::shared().sendAction(last ? "lastNoteAction:" : "firstNoteAction:", editor,
                                                       nullptr);
        showTextEditor();
        // Also when the pane was already open, the typing goes into the note, not into the branch's title.
        focusTextNote();
    });
    // Select All reaches the layout's view also while a control of the window (a zoom button) has the keyboard.
    on("selectAll:", [this](auto* sender) {
        auto* context = layoutContext();
        if (auto* view = context ? dynamic_cast<platform::View*>(context->view()) : nullptr;
            view && view->respondsToAction("selectAll:"))
            platform::Application::shared().sendAction("selectAll:", view, sender);
    });
    on("toggleFormatBar:", [this](auto*) { toggleFormatBar(); });
    on("toggleFilter:", [this](auto*) { toggleFilter(); });
    on("toggleCompactMap:", [this](auto*) { toggleCompactMap(); });
    on("toggleFocusMode:", [this](auto* sender) { toggleFocusMode(numberFromSender(sender, 0)); });
    on("toggleOverview:", [this](auto*) { toggleOverview(); });
    on("toggleLegend:", [this](auto*) { toggleLegend(); });
    on("toggleCollapser:", [this](auto*) { toggleCollapser(); });
    on("editTitle:", [this](auto*) {
        auto* context = layoutContext();
        auto* branch = selectedBranch();
        if (auto* cell = context && branch ? context->branchCellForNode(branch) : nullptr)
            cell->startTitleEditing();
    });
    on("showFontPanel:", [this](auto*) {
        // The panel comes to the front first because updateFontPanel does nothing while it is
        // hidden.
        platform::FontPanel::sharedFontPanel().orderFrontFontPanel();
        updateFontPanel(*this);
    });
    on("updateFontPanel:", [this](auto*) { updateFontPanel(*this); });
    on("changeLevel:", [this](auto* sender) { changeLevel(numberFromSender(sender, 0)); });
    on("toggleInspector:", [this](platform::UserInterfaceItem* sender) {
        // The toolbar's segmented control asks for the type of its selected segment, a menu item for its tag's;
        // anything else hides the inspector.
        if (auto* segmented = dynamic_cast<platform::SegmentedControl*>(sender))
            toggleInspector(typeForSegment(segmented->selectedSegment()));
        else if (dynamic_cast<platform::MenuItem*>(sender))
            toggleInspector(sender->tag());
        else
            activateInspector(-1);
    });
    on("toggleInspectorPanels:", [this](auto* sender) { toggleInspector(numberFromSender(sender, 0)); });
    on("showMediaLibrary:", [this](auto*) { mediaController().showWindow(); });
    on("fitToScreen:", [this](auto*) { fitToScreen(); });
    on("actualSize:", [this](auto*) { actualSize(); });
    on("zoomIn:", [this](auto*) { zoomIn(); });
    on("zoomOut:", [this](auto*) { zoomOut(); });
    on("switchDocumentNumbering:", [this](auto* sender) { switchDocumentNumbering(numberFromSender(sender, 0)); });
    on("toggleSuggestions:", [](auto* sender) {
        platform::Application::shared().sendAction("toggleSuggestions:", &platform::Application::shared(), sender);
    });
    on("saveAsTemplate:", [this](auto*) {
        if (auto* document = qxDocument())
            document->saveDocumentAsTemplate();
    });
    on("undo:", [this](auto*) {
        // The undo manager is asked first, so without a document or a step to undo the command
        // passes without effect.
        if (auto* document = qxDocument(); document && document->undoManager().canUndo())
            document->undoManager().undo();
    });
    on("redo:", [this](auto*) {
        if (auto* document = qxDocument(); document && document->undoManager().canRedo())
            document->undoManager().redo();
    });
    registerExportActions();
    registerServiceActions();
    on("performClose:", [this](auto*) {
        if (isWindowLoaded())
            window()->performClose();
    });
}

// Changes the layout and puts the overview and legend away in the outline and Gantt layouts. Their
// visibility is saved on the way in and restored on the way out. For example, map to outline saves
// both flags and hides the panels, outline to Gantt leaves the flags alone, and Gantt to map shows
// again whichever panel was open.
void QXWindowController::switchToView(int64_t layout) {
    auto* node = documentNode();
    if (!node)
        return;
    // The Gantt layout is entered with time scale type 6, so a document with another type is
    // changed only after the user agrees. Any answer but the first button leaves both the layout
    // and the scale as they were.
    if (layout == QXLayoutGantt && node->timeScaleType() != 6) {
        auto alert = std::make_shared<platform::Alert>();
        alert->setMessageText(platform::localizedString("Switching to the Gantt view Message"));
        alert->setInformativeText(platform::localizedString("Switching to the Gantt view Description"));
        alert->addButtonWithTitle("OK");
        alert->addButtonWithTitle(platform::localizedString("Cancel"));
        if (alert->runModal() != platform::AlertFirstButtonReturn)
            return;
        node->setTimeScaleType(6);
    }
    const int current = m_documentLayout;
    if (layout != current) {
        auto* overview = overviewInspector();
        auto* legend = legendInspector();
        const bool panelsHidden = current == QXLayoutOutline || current == QXLayoutGantt;
        const bool hidesPanels = layout == QXLayoutOutline || layout == QXLayoutGantt;
        if (panelsHidden && !hidesPanels) {
            setDocumentLayout(int(layout));
            if (m_overviewWasVisible && overview)
                overview->show();
            if (m_legendWasVisible && legend)
                legend->show();
            return;
        }
        // Saving happens only when coming from a layout that shows the panels. Going from outline
        // to Gantt would otherwise replace the saved flags with the state of panels already put
        // away, and they would not return.
        if (hidesPanels && !panelsHidden) {
            m_overviewWasVisible = overview && overview->isVisible();
            m_legendWasVisible = legend && legend->isVisible();
            if (m_overviewWasVisible)
                overview->hide();
            if (m_legendWasVisible)
                legend->hide();
        }
    }
    setDocumentLayout(int(layout));
}

// Enters the print layout, or leaves it for m_printReturnLayout, which must by then hold the
// layout to go back to. The overview, the legend and the note pane are put away on entry, each
// with its own flag, and the second call brings back the ones that were open.
void QXWindowController::togglePrintView() {
    auto* overview = overviewInspector();
    auto* legend = legendInspector();
    if (m_documentLayout != QXLayoutPrint) {
        m_overviewWasVisible = overview && overview->isVisible();
        if (m_overviewWasVisible)
            overview->hide();
        m_legendWasVisible = legend && legend->isVisible();
        if (m_legendWasVisible)
            legend->hide();
        m_textNoteWasVisible = isTextNoteVisible();
        if (m_textNoteWasVisible) {
            setTextNoteVisible(false);
            layoutDocumentViews(true);
        }
        setSelection(nullptr);
        setDocumentLayout(QXLayoutPrint);
        return;
    }
    setDocumentLayout(m_printReturnLayout);
    if (m_textNoteWasVisible) {
        setTextNoteVisible(true);
        layoutDocumentViews(true);
    }
    if (m_overviewWasVisible && overview)
        overview->show();
    if (m_legendWasVisible && legend)
        legend->show();
}

// Flips the note pane and lays the views out again. showTextEditor and hideTextEditor test the
// present state before coming here, so calling either twice changes nothing the second time.
void QXWindowController::toggleTextEditor() {
    setTextNoteVisible(!isTextNoteVisible());
    performLayoutDocumentViews();
}

void QXWindowController::showTextEditor() {
    if (!isTextNoteVisible())
        toggleTextEditor();
}

void QXWindowController::hideTextEditor() {
    if (isTextNoteVisible())
        toggleTextEditor();
}

// One command with three outcomes: a closed pane opens; with a text view holding the keyboard, the
// keys go back to the document view; otherwise the note's text view takes them. The test accepts
// any text view as first responder, not just the one of the note editor.
void QXWindowController::switchTextEditor() {
    if (!isTextNoteVisible()) {
        toggleTextEditor();
        return;
    }
    if (!isWindowLoaded())
        return;
    if (dynamic_cast<platform::TextView*>(window()->firstResponder())) {
        giveKeysToDocumentView();
    } else if (auto* text = textNoteEditor().textView()) {
        window()->makeFirstResponder(text);
    }
}

// Gives the keyboard to the note only when its text view already sits in this window, so callers
// must open the pane and lay out the views before calling.
void QXWindowController::focusTextNote() {
    if (auto* text = textNoteEditor().textView(); text && isWindowLoaded() && text->window() == window().get())
        window()->makeFirstResponder(text);
}

void QXWindowController::toggleFormatBar() {
    m_showFormatBar = !m_showFormatBar;
    layoutDocumentViews();
    // A bar shown for the first time fills with the controls of the present selection.
    if (m_showFormatBar)
        formatBarManager().selectionDidChange();
}

// A second call lifts the filter whatever is selected by then, since the focused branch is tested
// first.
void QXWindowController::toggleFilter() {
    auto* context = layoutContext();
    auto* view = documentViewInterface();
    if (!context)
        return;
    if (context->focusedBranch()) {
        context->setFocusedBranch(nullptr);
        if (view)
            view->fitToScreen();
    } else if (auto* branch = selectedBranch()) {
        context->setFocusedBranch(branch);
        if (view)
            view->scaleToFit();
    }
}

void QXWindowController::toggleCompactMap() {
    auto node = layoutNode();
    auto* context = layoutContext();
    if (!node || !context)
        return;
    const bool compact = !node->style()->documentLayoutCompact();
    node->style()->setDocumentLayoutCompact(compact);
    context->setCompactLayout(compact);
}

// The sign of the tag picks the action: negative leaves focus mode, positive sets it with the tag
// as scale even when it is already on, and 0 toggles. So tag 2 passes scale 2, while tag 0 leaves
// an active mode or starts one with scale 0.
void QXWindowController::toggleFocusMode(int64_t tag) {
    auto* context = layoutContext();
    if (!context)
        return;
    if (tag < 0)
        context->leaveFocusMode();
    else if (tag > 0)
        context->setFocusModeWithScale(int32_t(tag));
    else if (context->focusMode())
        context->leaveFocusMode();
    else
        context->setFocusModeWithScale(0);
    // Posted after the context has changed, so observers that ask it see the new state. It goes
    // out even when the mode was already as requested.
    platform::NotificationCenter::defaultCenter().post(QXFocusModeChangedNotification, this);
}

void QXWindowController::toggleOverview() {
    if (platform::UserDefaults::standardUserDefaults().integerForKey("QXApplicationLayoutMode") == 1) {
        // The shared panel belongs to the application delegate; without one that takes it, a nil target would
        // bring the action straight back here.
        auto* delegate = platform::Application::shared().delegate();
        if (delegate && delegate->respondsToAction("toggleOverview:"))
            platform::Application::shared().sendAction("toggleOverview:", delegate, nullptr);
        else
            actionsBeep();
        return;
    }
    auto* overview = overviewInspector();
    if (overview && overview->isVisible())
        overview->hide();
    else if (m_documentLayout == QXLayoutPrint || !overview)
        actionsBeep();
    else
        overview->show();
}

// Hides the legend panel if it is open. Otherwise the print layout flips the printed legend in the
// document's style, the outline and Gantt layouts beep, and the remaining layouts show the panel.
void QXWindowController::toggleLegend() {
    auto* legend = legendInspector();
    if (legend && legend->isVisible()) {
        legend->hide();
        return;
    }
    // A missing legend panel matters only outside print, because the print layout changes the
    // style and needs no panel. With print and no panel the outer test holds, the inner one does
    // not, and control reaches the print case below.
    if (m_documentLayout == QXLayoutOutline || m_documentLayout == QXLayoutGantt || !legend) {
        if (m_documentLayout != QXLayoutPrint) {
            actionsBeep();
            return;
        }
    }
    if (m_documentLayout == QXLayoutPrint) {
        if (auto* node = documentNode())
            node->style()->setPrintLegendShow(!node->style()->printLegendShow());
        return;
    }
    legend->show();
}

// Only a branch at level 1 or deeper that has children can collapse; a level 0 branch, a leaf or
// an empty selection beeps.
void QXWindowController::toggleCollapser() {
    auto* branch = selectedBranch();
    if (!branch || branch->level() < 1 || branch->branches().empty()) {
        actionsBeep();
        return;
    }
    auto style = branch->style();
    style->setBranchCollapsed(!style->branchCollapsed());
}

void QXWindowController::changeLevel(int64_t level) {
    if (auto* context = layoutContext())
        context->setDetailLevel(level);
}

// Asking for the type already active closes the inspector by storing -1. If 2 and 3 are valid
// types and 2 is active, a request for 2 stores -1 and a request for 3 stores 3. An invalid type
// returns before the layout pass.
void QXWindowController::toggleInspector(int64_t type) {
    auto& manager = inspectorManager();
    if (!manager.isValidInspector(type))
        return;
    manager.setActiveInspectorType(manager.activeInspectorType() == type ? -1 : type);
    layoutDocumentViews();
}

// Zoom by layout: the outline has none; the Gantt chart zooms its time scale but has no actual size; the print
// layout fits or shows its pages at actual size and does not step; the map layouts zoom their scroll view.
QXDocumentView* QXWindowController::zoomingView() {
    // The cast gives null when there is no Gantt view of the right class, which is why callers
    // test the result.
    if (m_documentLayout == QXLayoutGantt)
        return dynamic_cast<QXDocumentView*>(ganttMapView().get());
    return documentViewInterface();
}

void QXWindowController::fitToScreen() {
    if (m_documentLayout == QXLayoutOutline)
        return;
    // Print is handled before zoomingView is asked, since that would return the document view for
    // it.
    if (m_documentLayout == QXLayoutPrint)
        printScaleToFitPages();
    else if (auto* view = zoomingView())
        view->fitToScreen();
}

void QXWindowController::actualSize() {
    if (m_documentLayout == QXLayoutOutline || m_documentLayout == QXLayoutGantt)
        return;
    if (m_documentLayout == QXLayoutPrint)
        printActualSize();
    else if (auto* view = zoomingView())
        view->actualSize();
}

void QXWindowController::zoomIn() {
    if (m_documentLayout == QXLayoutOutline || m_documentLayout == QXLayoutPrint)
        return;
    if (auto* view = zoomingView())
        view->zoomIn();
}

void QXWindowController::zoomOut() {
    if (m_documentLayout == QXLayoutOutline || m_documentLayout == QXLayoutPrint)
        return;
    if (auto* view = zoomingView())
        view->zoomOut();
}

void QXWindowController::switchDocumentNumbering(int64_t numbering) {
    if (auto* node = documentNode())
        node->setDocumentNumbering(numbering);
}

// Made on first use and kept by the controller, so callers get a reference they do not own. The
// document node is handed over here only once, at creation.
QXMCMediaController& QXWindowController::mediaController() {
    if (!m_mediaController) {
        m_mediaController = std::make_shared<QXMCMediaController>();
        m_mediaController->setDocumentNode(documentNode());
    }
    return *m_mediaController;
}
