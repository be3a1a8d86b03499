/*
 * Ties one document to one window: views are built lazily by kind, one layout is shown at a time,
 * and selection, undo and closing are handled around it. setQXDocument() is the main path in: it
 * stops observing the old document, drops what was built for it, stores the new one, then restores
 * its state and queues the opening selection. setDocumentLayout() is the other: m_documentLayout
 * decides which view documentView() gives and which context layoutContext() gives, and selection()
 * and layoutNode() follow from that. Views and panels come from makers shared by the whole
 * process, so these must be registered before a view is first asked for. Work put off to the run
 * loop is queued under the controller, so cleanup() can cancel it.
 */
#include "window/QXWindowController.h"

#include "canvas/QXLayoutContext.h"
#include "canvas/QXToolManager.h"
#include "document/QXDocument.h"
#include "media/QXMCMediaController.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXFilterNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ItemValidation.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuDelegate.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ScreenOrigin.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "views/QXDocumentPrintView.h"
#include "views/QXDocumentView.h"
#include "views/QXPrintLayoutView.h"
#include "views/QXPrintingView.h"
#include "window/QXCanvasView.h"
#include "window/QXFormatBarManager.h"
#include "window/QXHTMLExportPane.h"
#include "window/QXViewsLayoutManager.h"
#include "window/QXWindowViews.h"

#include <algorithm>

namespace {

// Factories shared by all controllers of the process. An entry may stay empty: viewOfKind(),
// inspectorManager() and textNoteEditor() then use a plain substitute, while legendInspector() and
// overviewInspector() answer null.
struct Makers {
    std::array<QXWindowController::ViewMaker, QXWindowController::ViewKindCount> views;
    QXWindowController::InspectorManagerMaker inspectorManager;
    QXWindowController::TextNoteEditorMaker textNoteEditor;
    QXWindowController::PanelMaker legend, overview;
};

// A static inside the function is built at the first call, so a maker can be registered from
// another file's static initialisation without depending on the order of files.
Makers& makers() {
    static Makers registered;
    return registered;
}

// The sidebar until the inspectors are built: an empty view of the sidebar's width.
class EmptyInspectorManager : public QXInspectorManaging {
public:
    std::shared_ptr<platform::View> targetView() override {
        if (!m_view)
            m_view = std::make_shared<platform::View>(platform::Rect{0, 0, 273, 100});
        return m_view;
    }
    int64_t activeInspectorType() const override { return m_type; }
    // Any type that isValidInspector() refuses becomes -1, the value setShowInspector() takes to
    // mean that no inspector is shown.
    void setActiveInspectorType(int64_t type) override { m_type = isValidInspector(type) ? type : -1; }

private:
    std::shared_ptr<platform::View> m_view;
    int64_t m_type = -1;
};

// Used when no text note maker is registered or when the maker returns null. The view is made at
// the first request and kept, so repeated calls give the same object.
class EmptyTextNoteEditor : public QXTextNoteEditing {
public:
    std::shared_ptr<platform::View> inspectorView() override {
        if (!m_view)
            m_view = std::make_shared<platform::View>(platform::Rect{0, 0, 100, 100});
        return m_view;
    }

private:
    std::shared_ptr<platform::View> m_view;
};

// The layout a document view of each layout number is, and the view that holds its layout context.
QXWindowController::ViewKind documentViewKind(int layout) {
    using Kind = QXWindowController::ViewKind;
    // Two cases differ from a plain one-to-one mapping. The Gantt layout gives its outline pane,
    // while the chart beside it is reached through workAreaView() and layoutContext(). A number
    // without a case of its own, such as a layout not yet chosen, gives MindMap, so callers that
    // must tell these apart test showsDocumentView() first.
    switch (layout) {
    case QXLayoutTopDown:
        return Kind::TopDown;
    case QXLayoutLeftRight:
        return Kind::LeftRight;
    case QXLayoutOutline:
        return Kind::Outline;
    case QXLayoutTimeline:
        return Kind::Timeline;
    case QXLayoutTopDownRight:
        return Kind::TopDownRight;
    case QXLayoutRightLeft:
        return Kind::RightLeft;
    case QXLayoutGantt:
        return Kind::GanttOutline;
    case QXLayoutPrint:
        return Kind::PrintLayout;
    default:
        return Kind::MindMap;
    }
}

// The range test relies on the layout numbers from QXLayoutMindMap to QXLayoutGantt being
// contiguous. A layout added outside that range needs its own test here, as print has, and the
// same range is tested in layoutNameForLayout() and setDocumentLayout().
bool showsDocumentView(int layout) {
    return (layout >= QXLayoutMindMap && layout <= QXLayoutGantt) || layout == QXLayoutPrint;
}

} // namespace

// Replaces any maker registered earlier for the kind. Views already built are not touched, because
// viewOfKind() returns the stored view without asking the maker again.
void QXWindowController::setViewMaker(ViewKind kind, ViewMaker maker) {
    makers().views[size_t(kind)] = std::move(maker);
}
void QXWindowController::setInspectorManagerMaker(InspectorManagerMaker maker) {
    makers().inspectorManager = std::move(maker);
}
void QXWindowController::setTextNoteEditorMaker(TextNoteEditorMaker maker) {
    makers().textNoteEditor = std::move(maker);
}
void QXWindowController::setLegendMaker(PanelMaker maker) {
    makers().legend = std::move(maker);
}
void QXWindowController::setOverviewMaker(PanelMaker maker) {
    makers().overview = std::move(maker);
}

// The view makers are registered before anything can ask for a view. Were a view asked for first,
// viewOfKind() would build a plain QXCanvasView and keep it until the next cleanup().
QXWindowController::QXWindowController() {
    QXWindowViews::registerViewMakers();
    QXHTMLExportPane::registerPane();
    registerActions();
    registerBranchActions();
    registerEditingActions();
    registerCaptureActions();
    registerMapViewMakers();
    registerGanttActions();
}

// The window is given the toolbar too and may keep it longer than this object lives, so the
// toolbar's pointer back is cleared first. Observers go before cleanup(), so that no notification
// reaches a controller whose views are half taken down.
QXWindowController::~QXWindowController() {
    if (m_toolbar)
        m_toolbar->setDelegate(nullptr);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    stopObservingDocument();
    cleanup();
}

// Empty for print and for a layout not yet chosen. layoutNode() depends on this: an empty name
// makes it return null instead of looking up a layout in the document.
std::string QXWindowController::layoutNameForLayout(int layout) {
    if (layout < QXLayoutMindMap || layout > QXLayoutGantt)
        return {};
    return QXDocumentNode::layoutNameForLayout(layout);
}

// Gives a name for the map-like layouts and an empty string for outline, Gantt and print.
// QXLayoutRightLeft, for example, becomes ViewKind::RightLeft and then "rightleft". A number
// unknown to documentViewKind() comes out as "mindmap".
std::string QXWindowController::mapLayoutNameForDocumentLayout(int layout) {
    switch (const ViewKind kind = documentViewKind(layout)) {
    case ViewKind::MindMap:
    case ViewKind::TopDown:
    case ViewKind::TopDownRight:
    case ViewKind::LeftRight:
    case ViewKind::RightLeft:
    case ViewKind::Timeline:
        return layoutNameForViewKind(kind);
    default:
        return {};
    }
}

std::string QXWindowController::layoutNameForViewKind(ViewKind kind) {
    switch (kind) {
    case ViewKind::MindMap:
        return "mindmap";
    case ViewKind::TopDown:
        return "topdown";
    case ViewKind::TopDownRight:
        return "topdownright";
    case ViewKind::LeftRight:
        return "leftright";
    case ViewKind::RightLeft:
        return "rightleft";
    case ViewKind::Outline:
        return "outline";
    case ViewKind::Timeline:
    // Both panes of the timeline layout share one name. Of the Gantt pair, the outline is the kind
    // that carries the name "gantt".
    case ViewKind::TimeOutline:
        return "timeline";
    case ViewKind::GanttOutline:
        return "gantt";
    default:
        return {};
    }
}

// ---- Window ----

std::shared_ptr<platform::Window> QXWindowController::makeWindow() {
    auto window = std::make_shared<platform::Window>(
        platform::Rect{100, 100, 1100, 760}, platform::Window::Titled | platform::Window::Closable |
                                                 platform::Window::Miniaturizable | platform::Window::Resizable);
    window->setDelegate(this);
    window->setMinSize({480, 320});
    return window;
}

void QXWindowController::windowDidLoad() {
    setupToolbar();
    window()->setAcceptsMouseMovedEvents(true);
    window()->setShowsMainMenu(true);
    window()->setToolbar(m_toolbar);
    // Starting from "not chosen" lets the first setDocumentLayout() pass its test for an unchanged
    // layout, and tells it that no earlier layout has to be committed or counted as a change.
    m_documentLayout = QXLayoutNotChosen;
    if (documentNode()) {
        viewsManager();
        restoreUIState();
    }
}

// The controller refers to the document weakly, and the temporary lock ends with this call. The
// pointer is therefore good for immediate use; code that needs the document to stay alive, such as
// windowShouldClose(), locks m_qxDocument itself.
QXDocument* QXWindowController::qxDocument() const {
    return m_qxDocument.lock().get();
}

QXDocumentNode* QXWindowController::documentNode() const {
    auto* document = qxDocument();
    return document ? document->documentNode().get() : nullptr;
}

// Expects stopObservingDocument() to have run, since the tokens stored here overwrite the earlier
// ones. The callbacks capture a bare this, which is why both tokens have to be removed before the
// controller goes away.
void QXWindowController::observeDocument(QXDocument* document) {
    auto& center = platform::NotificationCenter::defaultCenter();
    m_observedUndoManager = &document->undoManager();
    m_openGroupToken = center.addObserver(this, platform::UndoManager::DidOpenUndoGroupNotification,
                                          m_observedUndoManager,
                                          [this](const platform::Notification&) { undoDidOpenGroup(); });
    m_closeGroupToken = center.addObserver(this, platform::UndoManager::WillCloseUndoGroupNotification,
                                           m_observedUndoManager,
                                           [this](const platform::Notification&) { undoWillCloseGroup(); });
    if (auto* node = document->documentNode().get()) {
        // The pointer shares the controller's reference count but points at its HSObserver base.
        // This needs the controller itself to be owned by a shared_ptr, so it cannot be done from
        // the constructor.
        node->addObserver(std::shared_ptr<HSObserver>(shared_from_this(), static_cast<HSObserver*>(this)));
        m_observingNode = true;
    }
}

// Has to run while m_qxDocument still names the old document, because the node to leave is found
// through documentNode(). The tokens and the flag are reset, so a second call, as in the
// destructor after setQXDocument(nullptr), does nothing.
void QXWindowController::stopObservingDocument() {
    auto& center = platform::NotificationCenter::defaultCenter();
    if (m_openGroupToken)
        center.removeObserverWithToken(m_openGroupToken);
    if (m_closeGroupToken)
        center.removeObserverWithToken(m_closeGroupToken);
    m_openGroupToken = m_closeGroupToken = 0;
    m_observedUndoManager = nullptr;
    if (m_observingNode)
        if (auto* node = documentNode())
            node->removeObserver(this);
    m_observingNode = false;
}

void QXWindowController::setQXDocument(const std::shared_ptr<QXDocument>& document) {
    if (document.get() == qxDocument())
        return;
    if (documentNode())
        platform::RunLoop::main().cancelPreviousPerformRequests(this);
    stopObservingDocument();
    if (qxDocument())
        setSelection(nullptr);
    // Listeners to the "will change" notification still find the old document and its views. Those
    // told of the change afterwards find the new document, but its views are not yet set up: these
    // are made further down or when first asked for.
    platform::NotificationCenter::defaultCenter().post(QXDocumentWillChangeNotification, this);
    cleanup();
    m_qxDocument = document;
    setDocument(document);
    platform::NotificationCenter::defaultCenter().post(QXDocumentDidChangeNotification, this);
    if (!document)
        return;
    setShowInspector(true);
    window();
    // cleanup() dropped the previous manager, and windowDidLoad() builds one only if it runs while
    // a document is set. A window that was already loaded therefore gets its manager here.
    if (!hasViewsManager())
        viewsManager();
    restoreUIState();
    setShouldCloseDocument(true);
    observeDocument(document.get());
    // A null selection becomes the document node itself. documentOpenDelayed() takes a selection
    // that is still the document as the sign that the user has picked nothing yet.
    setSelection(nullptr);
    // Chosen as the document opens: a branch the user adds before the delayed opening runs is never selected by it.
    auto* opened = documentNode();
    m_openingSelection.reset();
    // The focused branch wins. Without one, a document that has no file yet gets its first root
    // branch, and a document from a file keeps the document selected. The reference is weak, so a
    // branch deleted before the delay ends is not kept alive by it.
    if (auto* focused = dynamic_cast<QXBranchNode*>(opened->focusedBranch()))
        m_openingSelection = std::static_pointer_cast<QXBranchNode>(focused->shared_from_this());
    else if (document->fileURL().empty() && !opened->rootBranches().empty())
        m_openingSelection = opened->rootBranches().front();
    platform::RunLoop::main().performAfterDelay(this, [this] { documentOpenDelayed(); }, 0.1);
    layoutDocumentViews();
    synchronizeWindowTitleWithDocumentName();
}

void QXWindowController::documentOpenDelayed() {
    auto* node = documentNode();
    if (!node)
        return;
    // The focused branch, or a new map's central topic so that the first typed text names it. A selection the user
    // made in the meantime stands, so the next command goes where the user left it.
    auto opening = m_openingSelection.lock();
    m_openingSelection.reset();
    const auto& roots = node->rootBranches();
    // A branch taken out of the map can still be alive, for example in an undo step, so a
    // successful lock is not enough. Its root must also be among the document's present roots.
    const bool inDocument = opening && std::any_of(roots.begin(), roots.end(), [&](const auto& root) {
                                return root.get() == opening->rootBranch();
                            });
    if (inDocument && m_documentLayout != QXLayoutPrint && selection()->isDocument())
        setSelection(QXSelection::selectionWithNode(opening));
    if (node->warnings().empty() || !isWindowLoaded())
        return;
    auto alert = std::make_shared<platform::Alert>();
    alert->setMessageText("Some warnings occurred. Would you like to review them now?");
    alert->setInformativeText(
        "You can review warnings at any time by choosing\nView > Show Document Warnings.");
    alert->addButtonWithTitle("Review");
    alert->addButtonWithTitle("Don't Review");
    alert->beginSheetModalForWindow(*window(), [](int64_t code) {
        if (code == platform::AlertFirstButtonReturn)
            platform::Application::shared().sendAction("showDocumentWarningsPanel:", nullptr, nullptr);
    });
}

// Takes down all that was built for the current document and is used both on a change of document
// and in the destructor. The views manager is invalidated first, before the views are removed.
// Panels may be held elsewhere as well, so their pointer to this controller is cleared before they
// are released. The media controller is not part of this: windowWillClose() closes it.
void QXWindowController::cleanup() {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (m_viewsManager) {
        m_viewsManager->invalidate();
        m_viewsManager.reset();
    }
    for (auto& view : m_views) {
        if (auto* documentView = dynamic_cast<QXDocumentView*>(view.get()))
            documentView->detachFromController();
        if (view)
            view->removeFromSuperview();
        view.reset();
    }
    if (m_inspectorManager)
        m_inspectorManager->setController(nullptr);
    if (m_textNoteEditor)
        m_textNoteEditor->setController(nullptr);
    if (m_formatBarManager)
        m_formatBarManager->setController(nullptr);
    m_inspectorManager.reset();
    m_textNoteEditor.reset();
    m_legend.reset();
    m_overview.reset();
    m_formatBarManager.reset();
    m_printFocus.reset();
    m_printFilter.reset();
    m_printLogoImage.reset();
    if (m_printingView)
        m_printingView->setController(nullptr);
    m_printingView.reset();
    m_documentPrintView.reset();
    dropPickers();
    m_documentLayout = QXLayoutNotChosen;
}

// Drops the chart and leaves the Gantt outline alone. The next viewOfKind(ViewKind::GanttChart)
// builds a new chart, so pointers to the old one or its context must not be kept across this call.
void QXWindowController::cleanupGanttView() {
    auto& view = m_views[size_t(ViewKind::GanttChart)];
    if (auto* documentView = dynamic_cast<QXDocumentView*>(view.get()))
        documentView->detachFromController();
    if (view)
        view->removeFromSuperview();
    view.reset();
}

// ---- Views ----

std::shared_ptr<platform::View> QXWindowController::viewOfKind(ViewKind kind) {
    auto& view = m_views[size_t(kind)];
    // A view already built is returned as it is. Without a document nothing is built and the
    // result is null, which callers have to expect.
    if (view || !documentNode())
        return view;
    if (const auto& maker = makers().views[size_t(kind)])
        view = maker(*this, kind);
    if (!view)
        view = std::make_shared<QXCanvasView>(*this, kind);
    view->setFrame({0, 0, 100, 100});
    return view;
}

// Asking for the list builds each view that does not exist yet. The position in the list is the
// ViewKind number, and with no document the entries not yet built are null.
std::vector<std::shared_ptr<platform::View>> QXWindowController::documentViews() {
    std::vector<std::shared_ptr<platform::View>> views;
    for (size_t kind = 0; kind < ViewKindCount; ++kind)
        views.push_back(viewOfKind(ViewKind(kind)));
    return views;
}

std::shared_ptr<platform::View> QXWindowController::documentView() {
    // Without this test a layout not yet chosen would reach the default case of documentViewKind()
    // and build a mind map.
    if (!showsDocumentView(m_documentLayout))
        return nullptr;
    return viewOfKind(documentViewKind(m_documentLayout));
}

bool QXWindowController::giveKeysToDocumentView() {
    auto view = documentView();
    if (!view || !view->window())
        return false;
    // A map sits in a scroll view: the map itself takes the keyboard.
    platform::View* target = view.get();
    if (auto* scroll = dynamic_cast<platform::ScrollView*>(target); scroll && scroll->documentView())
        target = scroll->documentView();
    return view->window()->makeFirstResponder(target);
}

std::shared_ptr<platform::View> QXWindowController::workAreaView() {
    // The Gantt layout shows two views. Its work area is the chart, whereas documentView() answers
    // with the outline.
    if (m_documentLayout == QXLayoutGantt)
        return viewOfKind(ViewKind::GanttChart);
    return documentView();
}

QXDocumentView* QXWindowController::documentViewInterface() {
    return dynamic_cast<QXDocumentView*>(documentView().get());
}

// In the Gantt layout this is the chart's context, while documentViewInterface() gives the
// outline, so the two must not be taken as a pair there. The call may build the view. It is null
// when no layout is shown or the view is not a QXDocumentView.
QXLayoutContext* QXWindowController::layoutContext() {
    auto view = m_documentLayout == QXLayoutGantt ? viewOfKind(ViewKind::GanttChart) : documentView();
    auto* documentView = dynamic_cast<QXDocumentView*>(view.get());
    return documentView ? documentView->layoutContext() : nullptr;
}

std::shared_ptr<QXLayoutNode> QXWindowController::layoutNode() {
    // The node the visible context works with comes first. The lookup by name serves views that
    // have no context or no layout node yet.
    if (auto* context = layoutContext(); context && context->layoutNode())
        return std::static_pointer_cast<QXLayoutNode>(context->layoutNode()->shared_from_this());
    auto* node = documentNode();
    std::string name = layoutNameForLayout(m_documentLayout);
    if (!node || name.empty())
        return nullptr;
    return node->layoutForName(name);
}

std::shared_ptr<QXLayoutNode> QXWindowController::printedLayoutNode() {
    auto view = m_documentLayout == 9 ? qxPrintingView() : nullptr;
    auto* layout = view ? view->layoutNode() : nullptr;
    return layout ? std::static_pointer_cast<QXLayoutNode>(layout->shared_from_this()) : nullptr;
}

namespace {

// Layouts whose views select branches: the maps and the outline.
bool showsBranches(int layout) {
    return layout == QXLayoutMindMap || layout == QXLayoutTopDown || layout == QXLayoutLeftRight ||
           layout == QXLayoutOutline || layout == QXLayoutTopDownRight || layout == QXLayoutRightLeft;
}

} // namespace

// The pointer to the context left is only compared, never followed, so it may already be stale.
// Branches that no longer belong to the document are left out: of three carried branches with one
// removed meanwhile, two are selected, and if none is left the document itself is.
void QXWindowController::carrySelection(QXLayoutContext* left, const QXSelection::Nodes& branches) {
    auto* context = layoutContext();
    auto* node = documentNode();
    if (!context || context == left || !node)
        return;
    QXSelection::Nodes kept;
    for (const auto& branch : branches)
        if (branch->documentNode() == node)
            kept.push_back(branch);
    context->setSelection(kept.empty() ? QXSelection::selectionWithNode(node->shared_from_this())
                                       : QXSelection::selectionWithArray(kept));
}

void QXWindowController::setDocumentLayout(int layout) {
    // Comes before m_documentLayout is read, because viewsManager() asks for the window, and
    // windowDidLoad(), should it run, sets the layout itself.
    viewsManager();
    if (layout == m_documentLayout)
        return;
    auto* node = documentNode();
    const int previous = m_documentLayout;
    // What is being typed in the layout left is recorded before the document takes the new layout.
    if (previous != QXLayoutNotChosen)
        if (auto* document = qxDocument())
            document->commitEditing(platform::EditingCommit::End);
    // The branches selected in the layout left stay selected in the one shown: the keys typed next act on them.
    auto* left = layoutContext();
    // The branches are copied as shared pointers now, since after the switch layoutContext()
    // answers for the new layout. Both layouts must show branches: going from outline to mind map
    // carries the selection, going from outline to timeline does not.
    QXSelection::Nodes carried;
    const bool carries = left && showsBranches(previous) && showsBranches(layout);
    if (carries)
        for (const auto& branch : left->selection()->allBranches())
            carried.push_back(branch);
    if (layout >= QXLayoutMindMap && layout <= QXLayoutGantt) {
        // Set before anything else in this case, because layoutNode(), layoutContext() and
        // layoutDocumentViews() all go by m_documentLayout.
        m_documentLayout = layout;
        if (layout == QXLayoutLeftRight || layout == QXLayoutRightLeft)
            if (auto layoutNode = this->layoutNode()) {
                // Part of showing the layout: no edit to undo.
                int64_t orientation = layout == QXLayoutLeftRight ? 0 : 1;
                auto* document = qxDocument();
                if (document)
                    document->undoManager().disableUndoRegistration();
                if (layoutNode->style()->documentLayoutOrientation() != orientation)
                    layoutNode->style()->setDocumentLayoutOrientation(orientation);
                if (document)
                    document->undoManager().enableUndoRegistration();
            }
        // Leaving print undoes what entering it saved: the focused branch, the filter and the
        // inspector shown. m_documentLayout is already the new layout, so layoutContext() is the
        // map's and not the preview's.
        if (previous == QXLayoutPrint) {
            if (m_documentPrintView) {
                m_documentPrintView->setNeededForPrinting(false);
                m_documentPrintView->setFilter(nullptr);
            }
            if (auto* context = layoutContext()) {
                context->setFocusedBranch(m_printFocus.get());
                if (m_printFilter)
                    context->setFilter(m_printFilter);
            }
            inspectorManager().setActiveInspectorType(m_printInspectorType);
            m_printFocus.reset();
            m_printFilter.reset();
        }
        layoutDocumentViews();
        if (carries)
            carrySelection(left, carried);
    } else if (layout == QXLayoutPrint) {
        // Focus and filter must be read before m_documentLayout becomes print, since
        // layoutContext() would then answer for the preview. The inspector type is likewise saved
        // before the switch to type 3 below.
        auto* context = layoutContext();
        m_printFocus = context && context->focusedBranch()
                           ? std::static_pointer_cast<QXBranchNode>(context->focusedBranch()->shared_from_this())
                           : nullptr;
        m_printFilter = context && context->filter()
                            ? std::static_pointer_cast<QXFilterNode>(context->filter()->shared_from_this())
                            : nullptr;
        m_printInspectorType = inspectorManager().activeInspectorType();
        // The layout to go back to must be one that can be shown by itself. Entering print from
        // the outline keeps the outline; entering it with no layout chosen gives the mind map.
        m_printReturnLayout = previous >= QXLayoutMindMap && previous <= QXLayoutGantt ? previous : QXLayoutMindMap;
        m_documentLayout = QXLayoutPrint;
        qxPrintingView();
        if (auto* print = documentPrintView()) {
            // The map is printed as it was shown: limited to the filter carried over until the user widens it.
            print->setFilter(m_printFilter);
            print->resetPrintImage();
            print->setNeededForPrinting(true);
        }
        if (auto* preview = dynamic_cast<QXPrintLayoutView*>(printLayoutView().get())) {
            preview->setFocusedBranch(m_printFocus);
            preview->setFilter(m_printFilter);
            preview->setInspectorType(m_printInspectorType);
        }
        if (inspectorManager().activeInspectorType() != 3)
            inspectorManager().setActiveInspectorType(3);
        if (auto* printContext = layoutContext())
            printContext->setFocusedBranch(m_printFocus.get());
        layoutDocumentViews();
    }
    // The style holds the compact setting and the context has its own copy. They are compared for
    // the layout now shown, and everything is invalidated only if they differ.
    if (auto* context = layoutContext())
        if (auto layoutNode = this->layoutNode(); layoutNode && layoutNode->style()->documentLayoutCompact() !=
                                                                    context->isCompactLayout()) {
            context->setCompactLayout(layoutNode->style()->documentLayoutCompact());
            context->invalidateAll();
        }
    updateMainMenu();
    // Print is a way of showing the document and is never written into it. A number that neither
    // case above accepted left m_documentLayout alone, so it ends here too.
    if (layout == QXLayoutPrint || layout != m_documentLayout || !node)
        return;
    // Sent in a later turn of the run loop, once the present layout pass is over. It is queued
    // under this controller, so cleanup() cancels it if the document goes first.
    if (layout == QXLayoutGantt)
        platform::RunLoop::main().performAfterDelay(
            this, [this] { platform::Application::shared().sendAction("gotoSelectedTask:", this, nullptr); }, 0);
    // A document that already records this layout is left untouched. Otherwise the change is made
    // with undo switched off, and the change count moves only if another layout was shown before,
    // so the first layout shown after opening does not mark the document as changed.
    if (node->documentLayout() == layout)
        return;
    auto* document = qxDocument();
    if (document)
        document->undoManager().disableUndoRegistration();
    node->setDocumentLayout(layout);
    if (document)
        document->undoManager().enableUndoRegistration();
    // Showing another layout changes the document, but no edit to undo.
    if (previous != QXLayoutNotChosen && document)
        document->updateChangeCount(platform::DocumentChangeType::Discardable);
}

void QXWindowController::layoutDocumentViews(bool force) {
    // Does nothing without a manager and does not create one, so a late call after cleanup()
    // brings no views back.
    if (!documentNode() || !m_viewsManager)
        return;
    m_viewsManager->relayout(force);
}

void QXWindowController::performLayoutDocumentViews() {
    // Queued under this controller, so cleanup() and windowWillClose() drop a layout pass that has
    // not run yet. The pass is never forced.
    platform::RunLoop::main().performAfterDelay(this, [this] { layoutDocumentViews(); }, 0);
}

namespace {

// The submenu of the main menu's "Gantt" item, shown in the Gantt layout.
std::shared_ptr<platform::Menu> ganttMainMenu() {
    auto menu = std::make_shared<platform::Menu>(platform::localizedString("Gantt"));
    for (const auto& [title, action] : std::vector<std::pair<const char*, const char*>>{
             {"Go to Selected Task", "gotoSelectedTask:"},
             {"Go to Today", "gotoToday:"},
             {"Show Critical Path", "toggleCriticalPath:"},
             {"Show Today", "toggleToday:"},
             {"Show Task Names", "toggleTaskName:"},
             {"Show Resource Names", "toggleResourceName:"},
             {"Horizontal Lines", "toggleGanttHorizontalLine:"},
             {"Vertical Lines", "toggleGanttVerticalLine:"}})
        menu->addItemWithTitle(platform::localizedString(title), action);
    return menu;
}

} // namespace

void QXWindowController::updateMainMenu() {
    auto& application = platform::Application::shared();
    // The main menu belongs to the whole application, so only the controller of the main window
    // may change it. Others catch up in windowDidBecomeMain(). Testing isWindowLoaded() first
    // keeps window() from being asked for too early.
    if (!isWindowLoaded() || application.mainWindow() != window().get())
        return;
    // Layouts and modes change what the menus and the toolbar offer.
    platform::setNeedsItemValidation();
    auto menu = application.mainMenu();
    if (!menu)
        return;
    // The item is found again by the tag it is given below, which does not depend on the language
    // of its title. Adding also checks the title, so a menu that already has a Gantt item does not
    // get a second one.
    if (m_documentLayout != QXLayoutGantt) {
        if (auto index = menu->indexOfItemWithTag(88888); index >= 0)
            menu->removeItemAtIndex(index);
    } else if (menu->indexOfItemWithTitle(platform::localizedString("Gantt")) < 0 &&
               menu->indexOfItemWithTag(88888) < 0) {
        auto gantt = std::make_shared<platform::MenuItem>(platform::localizedString("Gantt"));
        gantt->setTag(88888);
        gantt->setSubmenu(ganttMainMenu());
        // The item goes right after Tools: with Tools at index 5 it is inserted at 6. If the
        // English title is not found, the tag is tried, and failing that the item goes to the end.
        int64_t tools = menu->indexOfItemWithTitle("Tools");
        if (tools < 0)
            tools = menu->indexOfItemWithTag(999);
        menu->insertItemAtIndex(gantt, tools < 0 ? menu->numberOfItems() : tools + 1);
    }
    // The layout items sit in a submenu (View > Layout).
    if (auto views = platform::itemWithTagInSubmenus(*menu, 88); views && views->hasSubmenu()) {
        // Unlike the Gantt menu, this entry stays when another layout is shown, since it is a way
        // into the Gantt layout. Tag and action are both compared, because a tag alone could
        // belong to an unrelated item.
        bool found = false;
        for (const auto& item : views->submenu()->itemArray())
            found = found || (item->tag() == QXLayoutGantt && item->action() == "switchToView:");
        if (!found) {
            auto item = views->submenu()->addItemWithTitle(platform::localizedString("Gantt"), "switchToView:");
            item->setTag(QXLayoutGantt);
            item->setKeyEquivalent("8");
            item->setKeyEquivalentModifierMask(platform::CommandKeyMask | platform::AlternateKeyMask);
        }
    }
}


platform::Rect QXWindowController::workAreaScreenRect() {
    auto view = workAreaView();
    // With no view in a window the whole window frame is used, and with no window loaded an empty
    // rectangle. Otherwise the visible part of the view is converted to window coordinates and its
    // origin to the screen; the size is carried over unchanged.
    if (!view || !view->window())
        return isWindowLoaded() ? window()->frame() : platform::Rect{};
    platform::takeScreenOrigin(*window());
    platform::Rect visible = view->convertRectToView(view->visibleRect(), nullptr);
    return {window()->convertPointToScreen(visible.origin), visible.size};
}

// ---- Selection ----

QXSelection::Ptr QXWindowController::selection() {
    auto* context = layoutContext();
    // Callers such as selectedBranch() and undoDidOpenGroup() use the result without a null test,
    // so a selection object is returned even when no layout is shown.
    return context ? context->selection() : QXSelection::selection();
}

// Gives the selected branch with the smallest level, the first one winning a tie: for levels 2, 1,
// 1 it is the second branch. Null when no branch is selected.
QXBranchNode* QXWindowController::selectedBranch() {
    auto current = selection();
    auto branches = current->allBranches();
    QXBranchNode* top = nullptr;
    for (const auto& branch : branches)
        if (!top || branch->level() < top->level())
            top = branch.get();
    return top;
}

void QXWindowController::setSelection(QXSelection::Ptr selection) {
    // While a text view has the keyboard the request is dropped, so that a change of selection
    // cannot disturb what is being typed. This also holds for selections brought back by undo.
    if (isWindowLoaded() && dynamic_cast<platform::TextView*>(window()->firstResponder()))
        return;
    auto* node = documentNode();
    // The document and branches are not selected together: a selection of the document and one
    // branch becomes that branch alone. The test for more than one node lets the document stand by
    // itself, which is also what an empty or null selection turns into.
    if (selection && selection->count() > 1 && node && selection->containsNode(node))
        selection = QXSelection::selectionByRemovingNode(selection, node);
    if ((!selection || selection->isEmpty()) && node)
        selection = QXSelection::selectionWithNode(node->shared_from_this());
    if (auto* context = layoutContext())
        context->setSelection(selection ? selection : QXSelection::selection());
}

void QXWindowController::notifiedOfLayoutContextDidChangeSelection(QXLayoutContext* context,
                                                                   const QXSelection& selection) {
    if (!m_selectionChangePending) {
        m_selectionChangePending = true;
        platform::RunLoop::main().performAfterDelay(this, [this] { notifySelectionChange(); }, 0);
    }
    // The timeline and Gantt layouts show two views with a context each, so a selection made in
    // the main one is copied to its partner. If the partner reports its change back here, both
    // contexts are skipped, one as the sender and the other as the current one, and the exchange
    // ends.
    std::vector<ViewKind> partners;
    if (m_documentLayout == QXLayoutTimeline)
        partners = {ViewKind::TimeOutline, ViewKind::Timeline};
    else if (m_documentLayout == QXLayoutGantt)
        partners = {ViewKind::GanttOutline, ViewKind::GanttChart};
    auto* current = layoutContext();
    for (auto kind : partners) {
        auto* view = dynamic_cast<QXDocumentView*>(viewOfKind(kind).get());
        auto* partner = view ? view->layoutContext() : nullptr;
        if (partner && partner != current && partner != context)
            partner->setSelection(QXSelection::selectionWithArray(selection.nodes()));
    }
}

void QXWindowController::notifySelectionChange() {
    // Cleared before posting, so that a selection change made by a listener queues a notification
    // of its own.
    m_selectionChangePending = false;
    platform::NotificationCenter::defaultCenter().post(QXSelectionChangedNotification, this);
}

// Undoing an edit brings back the selection of its time. The step only selects: it never reverts the model,
// so a mode that undoes its own steps cannot take the user's edits with them.
void QXWindowController::undoDidOpenGroup() {
    auto* document = qxDocument();
    if (!document || !layoutContext())
        return;
    // The nodes are copied as the group opens, before the edit changes anything. Undo runs the
    // steps of a group in reverse, so this first step comes last, when the model has its old
    // branches back. The step refers to the controller weakly, so the undo stack does not keep it
    // alive.
    auto nodes = selection()->nodes();
    std::weak_ptr<QXWindowController> self =
        std::static_pointer_cast<QXWindowController>(shared_from_this());
    document->undoManager().registerUndo(this, [self, nodes] {
        if (auto controller = self.lock())
            controller->setSelection(QXSelection::selectionWithArray(nodes));
    });
}

// A count of one normally means that just the step from undoDidOpenGroup() is there. Removal goes
// by target, so if no selection step was registered, a single step with another target stays in
// the group.
void QXWindowController::undoWillCloseGroup() {
    m_cachedPreview.clear();
    // A group holding nothing but the selection step is no edit.
    if (auto* document = qxDocument(); document && document->undoManager().openGroupStepCount() == 1)
        document->undoManager().removeOpenGroupStepsWithTarget(this);
}

// ---- Owned objects ----

QXViewsLayoutManager& QXWindowController::viewsManager() {
    // The manager is stored before window() is asked for. Should windowDidLoad() run from there
    // and call this method again, it finds the same manager instead of building a second one.
    if (!m_viewsManager) {
        m_viewsManager = std::make_shared<QXViewsLayoutManager>(*this);
        auto content = window()->contentView();
        m_viewsManager->view()->setFrame(content->bounds());
        content->addSubview(m_viewsManager->view());
    }
    return *m_viewsManager;
}

// Asks the registered maker once and uses the empty manager if there is none or it returns null,
// so callers always get an object. The reference holds until cleanup(), after which the next call
// builds a new manager.
QXInspectorManaging& QXWindowController::inspectorManager() {
    if (!m_inspectorManager) {
        if (makers().inspectorManager)
            m_inspectorManager = makers().inspectorManager(*this);
        if (!m_inspectorManager)
            m_inspectorManager = std::make_shared<EmptyInspectorManager>();
        m_inspectorManager->setController(this);
    }
    return *m_inspectorManager;
}

QXTextNoteEditing& QXWindowController::textNoteEditor() {
    if (!m_textNoteEditor) {
        if (makers().textNoteEditor)
            m_textNoteEditor = makers().textNoteEditor(*this);
        if (!m_textNoteEditor)
            m_textNoteEditor = std::make_shared<EmptyTextNoteEditor>();
        m_textNoteEditor->setController(this);
    }
    return *m_textNoteEditor;
}

// There is no substitute here: the result is null without a maker, and callers must test it. A
// maker that returned null is asked again at the next call.
QXWindowPanel* QXWindowController::legendInspector() {
    if (!m_legend && makers().legend)
        m_legend = makers().legend(*this);
    return m_legend.get();
}

QXWindowPanel* QXWindowController::overviewInspector() {
    if (!m_overview && makers().overview)
        m_overview = makers().overview(*this);
    return m_overview.get();
}

QXFormatBarManager& QXWindowController::formatBarManager() {
    if (!m_formatBarManager) {
        m_formatBarManager = std::make_shared<QXFormatBarManager>();
        m_formatBarManager->setController(this);
        auto bar = std::make_shared<platform::View>(platform::Rect{0, 0, 100, 27});
        bar->setAutoresizingMask(platform::View::WidthSizable);
        m_formatBarManager->setTargetView(bar);
    }
    return *m_formatBarManager;
}

void QXWindowController::setShowInspector(bool show) {
    auto& manager = inspectorManager();
    // An inspector already shown keeps its type: with type 3 active, showing changes nothing,
    // while -1 becomes 0. Hiding sets -1 and does not remember the type, so showing again starts
    // from 0.
    if (show && manager.activeInspectorType() < 0)
        manager.setActiveInspectorType(0);
    else if (!show)
        manager.setActiveInspectorType(-1);
}

platform::PrintInfo* QXWindowController::documentPrintInfo() {
    auto* document = qxDocument();
    return document ? &document->printInfo() : nullptr;
}

bool QXWindowController::isStyleTemplate() const {
    auto* node = documentNode();
    return node && node->isStyleTemplate();
}

// Outline, timeline and Gantt have a key each. All other layouts share "0", so anything stored
// under the key is common to the maps.
std::string QXWindowController::keyForDocumentLayout(int layout) {
    if (layout == QXLayoutOutline || layout == QXLayoutTimeline || layout == QXLayoutGantt)
        return std::to_string(layout);
    return "0";
}

std::shared_ptr<platform::Menu> QXWindowController::branchInfoMenu() {
    if (m_documentLayout == QXLayoutGantt)
        return nullptr;
    // The fixed items are built once. Each call copies them and adds the branch properties,
    // because these depend on the time scale of the document and can differ from one call to the
    // next.
    if (!m_branchInfoBaseMenu) {
        m_branchInfoBaseMenu = std::make_shared<platform::Menu>(platform::localizedString("Branch Information"));
        for (const auto& [title, action] : std::vector<std::pair<const char*, const char*>>{
                 {"Show All", "showAllBranchData:"}, {"Hide All", "hideAllBranchData:"}, {"Reset", "resetBranchData:"}})
            m_branchInfoBaseMenu->addItemWithTitle(platform::localizedString(title), action);
        m_branchInfoBaseMenu->addItem(platform::MenuItem::separatorItem());
    }
    auto menu = m_branchInfoBaseMenu->copy();
    if (auto* node = documentNode()) {
        auto self = std::static_pointer_cast<platform::Responder>(shared_from_this());
        for (const auto& property : QXStyleNode::infoPropertiesForTimeScale(node->timeScaleType())) {
            auto item = menu->addItemWithTitle(platform::localizedString(property, "branch_info"),
                                               "toggleBranchDataProperty:");
            item->setTarget(self);
            item->setRepresentedObject(platform::PropertyValue(property));
        }
    }
    // Compares what a user or an action could notice: title, action, represented object and
    // target, item by item. When all agree, the menu handed out before is returned again, so
    // holders keep the same object; otherwise the new one replaces it.
    auto same = [](const platform::Menu& a, const platform::Menu& b) {
        if (a.numberOfItems() != b.numberOfItems())
            return false;
        for (int64_t index = 0; index < a.numberOfItems(); ++index) {
            auto x = a.itemAtIndex(index), y = b.itemAtIndex(index);
            if (x->title() != y->title() || x->action() != y->action() ||
                x->representedObject() != y->representedObject() || x->target() != y->target())
                return false;
        }
        return true;
    };
    if (!m_branchInfoMenu || !same(*m_branchInfoMenu, *menu))
        m_branchInfoMenu = menu;
    return m_branchInfoMenu;
}

// ---- Window delegate ----

std::string QXWindowController::windowTitleForDocumentDisplayName(const std::string& displayName) {
    auto* document = qxDocument();
    // The style template mark takes precedence over the packed one, so at most one suffix is
    // added: a packed document "Plan" is shown as "Plan [Packed]".
    if (isStyleTemplate())
        return displayName + " [Style Designer]";
    if (document && document->isDocumentPacked())
        return displayName + " [Packed]";
    return displayName;
}

bool QXWindowController::windowShouldClose(platform::Window& window) {
    // Closing a presenting window only ends the presentation.
    if (isPresentationMode() && !m_askingToClose) {
        togglePresentationMode();
        return false;
    }
    // Taking the keyboard from a text view ends its editing. With the commit and the dropped tool
    // that follow, pending input is in the document before canCloseDocument() looks for unsaved
    // changes.
    if (dynamic_cast<platform::TextView*>(window.firstResponder()))
        window.makeFirstResponder(nullptr);
    commitEditing(platform::EditingCommit::End);
    QXToolManager::sharedManager().discardCurrentTool();
    auto document = m_qxDocument.lock();
    // No question is asked when one is already under way, when there is no document, when the
    // window does not close its document, or when the document is being reviewed. The flag set
    // below makes a nested call during the question return true here instead of asking twice.
    if (m_askingToClose || !document || !shouldCloseDocument() || document->isReviewingClose())
        return true;
    // The window closes its document: unsaved changes are asked about first.
    m_askingToClose = true;
    const bool closes = document->canCloseDocument();
    m_askingToClose = false;
    return closes;
}

void QXWindowController::windowWillClose(platform::Window&) {
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (m_mediaController) {
        m_mediaController->setDocumentNode(nullptr);
        m_mediaController->close();
        m_mediaController.reset();
    }
    auto document = m_qxDocument.lock();
    if (!document || !shouldCloseDocument() || m_askingToClose)
        return;
    m_askingToClose = true;
    // Queued under the document and not under this controller, so the cancel calls made here and
    // in the destructor do not drop it. The captured pointer keeps the document alive until it has
    // closed. m_askingToClose stays set, so if close() comes back to windowShouldClose(), the
    // question is not put again.
    platform::RunLoop::main().performAfterDelay(
        document.get(),
        [document] {
            document->close();
            platform::NotificationCenter::defaultCenter().post("QXDocumentDidClose", document.get());
        },
        0);
}

void QXWindowController::windowDidBecomeMain(platform::Window&) {
    // The window that was main before may have left the shared menu set up for another layout, so
    // the Gantt items are brought in line with this one.
    updateMainMenu();
    if (auto view = documentView())
        view->setNeedsDisplay(true);
}

void QXWindowController::windowDidBecomeKey(platform::Window&) {
    if (auto view = documentView())
        view->setNeedsDisplay(true);
}

void QXWindowController::windowDidResignKey(platform::Window&) {
    if (auto view = documentView())
        view->setNeedsDisplay(true);
}

void QXWindowController::notifiedOfDocumentNodeDidChangeProperty(QXDocumentNode*, const std::string& property) {
    auto* document = qxDocument();
    if (!document)
        return;
    // Changes to these two properties are counted as edits here; other properties are left to
    // whoever changes them. A new time scale other than 6 drops an existing Gantt chart, so that
    // the next request builds one for that scale.
    if (property == "textnote" || property == "externalResource")
        document->updateChangeCount(platform::DocumentChangeType::Done);
    else if (property == "timeScaleType" && documentNode()->timeScaleType() != 6 &&
             hasViewOfKind(ViewKind::GanttChart))
        cleanupGanttView();
}
