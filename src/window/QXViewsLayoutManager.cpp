/*
 * Keeps a window's content in step with its controller: the view in the canvas area, the note
 * pane, the sidebar and the format bar. A relayout compares the wanted state with the present one
 * and queues closures; each step calls runNext when it is done, at once or from its animation's
 * completion, so a slide ends before the next change starts. When the queue is empty the area is
 * tiled and the keyboard handed back. In the other direction, divider drags arrive through the
 * split delegate methods and ask the controller to show or hide the note.
 */
#include "window/QXViewsLayoutManager.h"

#include "canvas/QXLayoutContext.h"
#include "inspectors/QXInspectorSections.h"
#include "model/QXDocumentNode.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/FrameAnimation.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "views/QXDocumentView.h"
#include "window/QXFormatBarManager.h"
#include "window/QXWindowController.h"

#include <cmath>

using platform::Rect;
using platform::View;

namespace {

// Looks for the stored object first, so that a stored false is told apart from a key never set,
// which gives the fallback.
bool userDefault(const std::string& key, bool fallback) {
    auto value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
    return value.isNull() ? fallback : platform::UserDefaults::standardUserDefaults().boolForKey(key);
}

// Interpolates origin and size separately and linearly: progress 0 gives from, 1 gives to, and a
// width going from 1000 to 727 is 931.75 at 0.25.
Rect between(const Rect& from, const Rect& to, double progress) {
    auto at = [progress](double a, double b) { return a + (b - a) * progress; };
    return {at(from.minX(), to.minX()), at(from.minY(), to.minY()), at(from.width(), to.width()),
            at(from.height(), to.height())};
}

std::shared_ptr<View> makeView(uint64_t mask = View::WidthSizable | View::HeightSizable) {
    auto view = std::make_shared<View>(Rect{0, 0, 100, 100});
    view->setAutoresizingMask(mask);
    return view;
}

} // namespace

QXViewsLayoutManager::QXViewsLayoutManager(QXWindowController& controller) : m_controller(&controller) {
    // Read once; afterwards setAnimationsAllowed decides. The sidebar's side, by contrast, is read
    // again at each relayout.
    m_animations = userDefault("QXUIDocumentAnimation", true);
    m_leftSide = userDefault("QXLeftSideInspector", false);
    m_root = makeView();
    m_docPlaceholder = makeView();
    m_inspectorPlaceholder = makeView(View::HeightSizable);
    m_canvasPlaceholder = makeView();
    m_textNotePlaceholder = makeView(View::WidthSizable);
    m_formatBarPlaceholder = makeView(View::WidthSizable);
    m_textNoteSplit = std::make_shared<platform::SplitView>(Rect{0, 0, 100, 100});
    m_textNoteSplit->setDelegate(this);
    m_root->addSubview(m_docPlaceholder);
    m_docPlaceholder->addSubview(m_textNoteSplit);
    // The canvas area goes in before the note pane, so divider 0, the index the constrain methods
    // test for, lies between the two.
    m_textNoteSplit->addSubview(m_canvasPlaceholder);
    m_textNoteSplit->addSubview(m_textNotePlaceholder);
    m_docPlaceholder->addSubview(m_formatBarPlaceholder);
    m_docPlaceholder->setFrame(m_root->bounds());
    // Parked just outside the root view, at x -273 on the left or at the right edge, until the
    // sidebar is first shown.
    m_inspectorPlaceholder->setFrame({m_leftSide ? -SidebarWidth : m_root->bounds().maxX(), 0, SidebarWidth,
                                      m_root->bounds().height()});
    m_inspectorPlaceholder->setHidden(true);
    m_textNotePlaceholder->setHidden(true);
    m_formatBarPlaceholder->setHidden(true);
    // tileDocumentArea sets these frames itself. If the subviews' own resizing masks also acted on
    // a size change, two mechanisms would move the same panes.
    m_docPlaceholder->setAutoresizesSubviews(false);
    // The document area tiles its panes itself, also when the window grows (maximised) or shrinks.
    m_docPlaceholder->setPostsFrameChangedNotifications(true);
    // The block captures this, so the observer has to be removed before the manager goes; both
    // invalidate and the destructor do so.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::ViewFrameDidChangeNotification, m_docPlaceholder.get(),
        [this](const platform::Notification&) { tileDocumentArea(); });
    // The format bar follows the desktop's interface font, which may be read only after the window was made.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::controlLook::AppearanceDidChangeNotification, nullptr,
        [this](const platform::Notification&) { tileDocumentArea(); });
    tileDocumentArea();
}

// m_alive goes first: finishing the animation then finds the weak pointer expired and runs neither
// its step nor its completion, which would otherwise go on with the queue on an object being
// destroyed.
QXViewsLayoutManager::~QXViewsLayoutManager() {
    m_alive.reset();
    if (m_animation)
        m_animation->finish();
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Cuts the ties to the controller and takes the views out of their superviews. The local copy of
// m_animation is needed because the completion run by finish() resets the member while the
// animation is still executing.
void QXViewsLayoutManager::invalidate() {
    // An animation under way ends in its final state first.
    if (auto animation = m_animation)
        animation->finish();
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // From here on relayout, documentViewForLayout and the split notifications return early, and
    // editorView gives null. The animation was finished above while the controller could still be
    // reached.
    m_controller = nullptr;
    if (m_timelineSplit)
        m_timelineSplit->setDelegate(nullptr);
    if (m_ganttSplit)
        m_ganttSplit->setDelegate(nullptr);
    // This split exists from the constructor on, so it needs no null test; the other two are built
    // when their layout is first asked for.
    m_textNoteSplit->setDelegate(nullptr);
    m_docPlaceholder->removeFromSuperview();
    m_inspectorPlaceholder->removeFromSuperview();
    m_root->removeFromSuperview();
}

// Both conditions matter during a slide out: m_inspectorShown is cleared when the slide begins,
// while the placeholder is hidden only at its end, so a closing sidebar already counts as not
// visible.
bool QXViewsLayoutManager::isInspectorVisible() const {
    return !m_inspectorPlaceholder->isHidden() && m_inspectorShown;
}

// The height counts too: a pane dragged down to 20 is reported closed although it is not hidden
// yet.
bool QXViewsLayoutManager::isTextNoteVisible() const {
    return !m_textNotePlaceholder->isHidden() && m_textNotesShown &&
           m_textNotePlaceholder->frame().height() > ClosedTextNoteHeight;
}

std::shared_ptr<View> QXViewsLayoutManager::editorView() {
    return m_controller ? m_controller->textNoteEditor().inspectorView() : nullptr;
}

// Cancelling first makes the last request win: a hide followed within its 0.1 s by a show leaves
// only the show. The controller is tested when the block runs, since invalidate may have cleared
// it by then.
void QXViewsLayoutManager::delayedShowTextNote() {
    auto& loop = platform::RunLoop::main();
    loop.cancelPreviousPerformRequests(this);
    loop.performAfterDelay(this, [this] { if (m_controller) m_controller->showTextEditor(); }, 0.05);
}

void QXViewsLayoutManager::delayedHideTextNote() {
    auto& loop = platform::RunLoop::main();
    loop.cancelPreviousPerformRequests(this);
    loop.performAfterDelay(this, [this] { if (m_controller) m_controller->hideTextEditor(); }, 0.1);
}

void QXViewsLayoutManager::relayout(bool force) {
    // Taken before any step runs, because the steps remove views from the window and the view with
    // the keyboard may be among them.
    rememberFirstResponder();
    const bool immediate = force || !m_animations;
    // Requests made during a run are merged. If one plain and one forced request arrive during a
    // slide, a single forced relayout follows, since the forced flag, once set, stays until
    // runNext consumes it.
    if (m_inRelayout) {
        m_needsRelayout = true;
        m_needsForcedRelayout = m_needsForcedRelayout || immediate;
        return;
    }
    if (!m_controller || !m_controller->documentNode())
        return;
    m_inRelayout = true;
    m_lastSteps.clear();
    const bool inspectorWanted = m_controller->inspectorManager().activeInspectorType() != -1;
    // A changed side queues the sidebar step even if its visibility stays the same. When that step
    // is not queued the selection is reloaded directly, because the step would have done the
    // reload itself.
    const bool side = userDefault("QXLeftSideInspector", false);
    const bool noteWanted = m_controller->isTextNoteVisible();
    const int layout = m_controller->documentLayout();
    // Steps are queued last-first: the view switches first, then the note pane, then the sidebar.
    if (immediate || isInspectorVisible() != inspectorWanted || side != m_leftSide)
        m_actions.push_back([this, inspectorWanted, immediate] { switchInspector(inspectorWanted, !immediate); });
    else
        m_controller->inspectorManager().reloadSelection();
    // Compares with the pane's real state, height included, so a pane the user has already dragged
    // open past 30 points, and which is marked shown, needs no step.
    if (immediate || isTextNoteVisible() != noteWanted)
        m_actions.push_back([this, noteWanted, immediate] { switchTextNote(noteWanted, !immediate); });
    if (immediate || layout != m_currentLayout)
        m_actions.push_back([this, layout] { switchViewForLayout(layout); });
    runNext();
}

// Runs one queued step, or closes the relayout when none is left. The step is moved out and popped
// before it is called, because it may call runNext again from inside itself and change the vector
// while its own closure is still running.
void QXViewsLayoutManager::runNext() {
    if (!m_actions.empty()) {
        auto step = std::move(m_actions.back());
        m_actions.pop_back();
        step();
        return;
    }
    // Cleared before the follow-up, which would otherwise see a run under way and only set the
    // flags again. The pending flags are reset for the same reason: left set, they would start one
    // relayout after another.
    m_inRelayout = false;
    if (m_needsRelayout) {
        bool force = m_needsForcedRelayout;
        m_needsRelayout = m_needsForcedRelayout = false;
        relayout(force);
        return;
    }
    // Reached only when no follow-up is waiting, so the keyboard is given back once, after the
    // last relayout of a series.
    tileDocumentArea();
    restoreFirstResponder();
}

// The first call of a series counts. Later ones return at once, so a follow-up relayout does not
// replace the remembered view with whatever holds the keyboard halfway through.
void QXViewsLayoutManager::rememberFirstResponder() {
    if (m_responderRemembered)
        return;
    auto* window = m_root->window();
    if (!window)
        return;
    m_responderRemembered = true;
    auto* view = dynamic_cast<View*>(window->firstResponder());
    // Held weakly, so remembering a view does not keep it alive; if it is destroyed meanwhile, the
    // lock in restoreFirstResponder yields null and the document view gets the keys.
    m_rememberedResponder = view ? view->weak_from_this() : std::weak_ptr<View>();
}

void QXViewsLayoutManager::restoreFirstResponder() {
    auto remembered = m_rememberedResponder.lock();
    // Forgotten before anything is handed back, so that the next relayout records a fresh
    // responder.
    m_rememberedResponder.reset();
    m_responderRemembered = false;
    auto* window = m_root->window();
    // Still one of the content's shown views: it keeps the keyboard.
    if (remembered && window && remembered->window() == window && remembered->isDescendantOf(m_root.get()) &&
        !remembered->isHiddenOrHasHiddenAncestor()) {
        if (window->firstResponder() != remembered.get())
            window->makeFirstResponder(remembered.get());
        return;
    }
    if (m_controller)
        m_controller->giveKeysToDocumentView();
}

// The holder is a reference to the member, so one made here stays for later calls. Content already
// inside is left alone, frame included; null content returns the holder as it stands.
std::shared_ptr<View> QXViewsLayoutManager::holderWithView(std::shared_ptr<View>& holder,
                                                           const std::shared_ptr<View>& content) {
    if (!holder)
        holder = makeView();
    if (content && content->superview() != holder.get()) {
        // Iterates over a copy, because removeFromSuperview changes the list being walked.
        for (auto subview : std::vector<std::shared_ptr<View>>(holder->subviews()))
            subview->removeFromSuperview();
        content->setFrame(holder->bounds());
        content->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
        holder->addSubview(content);
    }
    return holder;
}

// The share applies only when the panes are put in; on later calls they are found in place and the
// divider stays where it was dragged. If either view is null, the split comes back unfilled or
// unchanged.
std::shared_ptr<platform::SplitView> QXViewsLayoutManager::splitWithViews(std::shared_ptr<platform::SplitView>& split,
                                                                          const std::shared_ptr<View>& first,
                                                                          const std::shared_ptr<View>& second,
                                                                          double share) {
    if (!split) {
        split = std::make_shared<platform::SplitView>(Rect{0, 0, 1000, 1000});
        split->setVertical(true);
        split->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
        split->setDelegate(this);
    }
    bool placed = first && second && first->superview() == split.get() && second->superview() == split.get();
    if (!placed && first && second) {
        for (auto subview : std::vector<std::shared_ptr<View>>(split->subviews()))
            subview->removeFromSuperview();
        split->setFrame(m_canvasPlaceholder->bounds());
        const double width = split->bounds().width(), height = split->bounds().height();
        const double divider = split->dividerThickness();
        // Rounded to whole points, with the second pane taking the remainder. A width of 1001 with
        // a divider of 1 and a share of 0.25 gives 250, then 750 starting at 251.
        const double left = std::round(width * share);
        first->setFrame({0, 0, left, height});
        second->setFrame({left + divider, 0, width - left - divider, height});
        split->addSubview(first);
        split->addSubview(second);
    }
    return split;
}

std::shared_ptr<View> QXViewsLayoutManager::documentViewForLayout(int layout) {
    if (!m_controller)
        return nullptr;
    using Kind = QXWindowController::ViewKind;
    switch (layout) {
    case QXLayoutMindMap:
    case QXLayoutTopDown:
    case QXLayoutLeftRight:
    case QXLayoutTopDownRight:
    case QXLayoutRightLeft:
        // The five map layouts share one holder and one document view, so a change among them
        // cannot be seen from the holder alone.
        return holderWithView(m_mapHolder, m_controller->documentView());
    case QXLayoutOutline:
        return holderWithView(m_outlineHolder, m_controller->outlineMapView());
    case QXLayoutTimeline:
        return splitWithViews(m_timelineSplit, m_controller->viewOfKind(Kind::TimeOutline),
                              m_controller->viewOfKind(Kind::Timeline), 0.25);
    case QXLayoutGantt:
        return splitWithViews(m_ganttSplit, m_controller->viewOfKind(Kind::GanttOutline),
                              m_controller->viewOfKind(Kind::GanttChart), 0.5);
    case QXLayoutPrint:
        return holderWithView(m_printHolder, m_controller->printLayoutView());
    default:
        return nullptr;
    }
}

// Puts the layout's holder into the canvas area. Without a holder the canvas area and
// m_currentLayout stay as they are, but the queue still goes on.
void QXViewsLayoutManager::switchViewForLayout(int layout) {
    m_lastSteps.push_back("view");
    auto holder = documentViewForLayout(layout);
    // The layout number is compared as well as the superview because the map layouts share a
    // holder. A forced relayout of the same layout skips this block and so leaves the zoom alone.
    if (holder && (holder->superview() != m_canvasPlaceholder.get() || layout != m_currentLayout)) {
        for (auto subview : std::vector<std::shared_ptr<View>>(m_canvasPlaceholder->subviews()))
            subview->removeFromSuperview();
        holder->setFrame(m_canvasPlaceholder->bounds());
        m_canvasPlaceholder->addSubview(holder);
        if (auto* split = dynamic_cast<platform::SplitView*>(holder.get()))
            split->adjustSubviews();
        m_currentLayout = layout;
        // Map layouts are fitted to the screen when a branch is focused and otherwise go through
        // scaleToFitIfBig; the timeline returns to actual size; outline, Gantt and print keep the
        // zoom.
        if (auto* view = m_controller->documentViewInterface()) {
            if (layout == QXLayoutTimeline)
                view->actualSize();
            else if (layout != QXLayoutOutline && layout != QXLayoutGantt && layout != QXLayoutPrint) {
                auto* context = view->layoutContext();
                if (context && context->focusedBranch())
                    view->fitToScreen();
                else
                    view->scaleToFitIfBig();
            }
        }
    }
    if (m_root->window())
        m_root->window()->recalculateKeyViewLoop();
    if (holder)
        holder->setNeedsDisplay(true);
    runNext();
}

// Hands out the height from the top: the format bar first, the rest to the split. In the document
// area the bar sits at the high end of y, while inside the split y starts at 0 with the canvas
// area and grows towards the note pane.
void QXViewsLayoutManager::tileDocumentArea() {
    const Rect area = m_docPlaceholder->bounds();
    double top = area.maxY();
    const bool bar = m_controller && m_controller->isFormatBarShown();
    m_formatBarPlaceholder->setHidden(!bar);
    if (bar) {
        const double height = QXInspectorSections::barHeight();
        top -= height;
        m_formatBarPlaceholder->setFrame({area.minX(), top, area.width(), height});
        if (auto target = m_controller->formatBarManager().targetView()) {
            // Compared before the frame is set, since afterwards the sizes would match. Only a
            // target already in place that changes size has its views reloaded.
            const bool resized = target->frame().size != m_formatBarPlaceholder->bounds().size;
            target->setFrame(m_formatBarPlaceholder->bounds());
            if (target->superview() != m_formatBarPlaceholder.get())
                m_formatBarPlaceholder->addSubview(target);
            else if (resized)
                m_controller->formatBarManager().reloadViews();
        }
    }
    // The pane keeps its height while the window changes size; the canvas area takes the change.
    const bool shown = m_textNotesShown && !m_textNotePlaceholder->isHidden();
    // Read before the split gets its new frame, so that nothing the split does to its panes on
    // resizing can alter the height to be kept.
    const double wanted = m_textNotePlaceholder->frame().height();
    m_textNoteSplit->setFrame({area.minX(), area.minY(), area.width(), std::max(0.0, top - area.minY())});
    const double width = m_textNoteSplit->bounds().width(), height = m_textNoteSplit->bounds().height();
    const double divider = m_textNoteSplit->dividerThickness();
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // With a height of 200 and a divider of 1, a wanted 230 becomes 169 and leaves 30 for the
    // canvas area. A closed pane gets 0, which puts the divider at the far edge.
    const double pane =
        shown ? std::clamp(wanted, 0.0, std::max(0.0, height - divider - SmallestUpperPaneHeight)) : 0.0;
    const double upper = std::max(0.0, height - pane - divider);
    m_canvasPlaceholder->setFrame({0, 0, width, upper});
    m_textNotePlaceholder->setFrame({0, upper + divider, width, pane});
    m_textNoteSplit->setNeedsDisplay(true);
}

// m_animations is tested again here although relayout has looked at it, because
// setAnimationsAllowed may be called between the queueing of a step and its run.
bool QXViewsLayoutManager::canAnimate(bool animated) const {
    auto* window = m_root->window();
    return animated && m_animations && window && window->isVisible();
}

// Both callbacks check the weak m_alive before touching the manager, as the animation can be
// finished from the destructor.
void QXViewsLayoutManager::animate(double duration, std::function<void(double)> step, std::function<void()> completion) {
    std::weak_ptr<int> alive = m_alive;
    m_animation = platform::FrameAnimation::make(
        duration,
        [alive, step = std::move(step)](double progress) {
            if (!alive.expired())
                step(progress);
        },
        [this, alive, completion = std::move(completion)] {
            if (alive.expired())
                return;
            // Reset before the completion, not after: the completion calls runNext, whose next
            // step may store a new animation in m_animation, and a later reset would drop it.
            m_animation.reset();
            completion();
        });
    // A second owner, since the completion clears the member and may do so while the call below is
    // still running. Without a window there are no frames to run on, so the animation is finished
    // at once.
    auto animation = m_animation;
    if (auto* window = m_root->window())
        animation->startInWindow(*window);
    else
        animation->finish();
}

// Opens or closes the note pane. Both directions put their final state into a closure, shown or
// hidden, which is called directly when nothing animates and serves as the completion otherwise.
void QXViewsLayoutManager::switchTextNote(bool show, bool animated) {
    m_lastSteps.push_back("note");
    const double width = m_textNotePlaceholder->frame().width();
    if (show) {
        // A remembered height too small to be useful is replaced: a pane closed at 45 reopens at
        // 230, one closed at 60 at 60.
        if (m_textNoteHeight < SmallestKeptTextNoteHeight)
            m_textNoteHeight = DefaultTextNoteHeight;
        const double height = m_textNoteHeight;
        auto editor = editorView();
        if (editor && editor->superview() != m_textNotePlaceholder.get()) {
            editor->removeFromSuperview();
            editor->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
            m_textNotePlaceholder->addSubview(editor);
        }
        // A pane dragged open by its divider is where the user put it: only a closed one grows.
        const bool grow = canAnimate(animated) && (m_textNotePlaceholder->isHidden() || !m_textNotesShown);
        // Both flags are set before any tiling, because tileDocumentArea gives the pane no height
        // unless it is marked shown and not hidden. grow is worked out above, from the old values.
        m_textNotePlaceholder->setHidden(false);
        m_textNotesShown = true;
        // Opened the animated way (a command of the user's), the pane takes the keyboard so that typing goes
        // into the note, from the start of its growth on so that no key typed meanwhile reaches the map; opened
        // at once (the window's state restored), the keyboard stays where it was.
        if (canAnimate(animated) && m_responderRemembered && m_controller)
            if (auto* text = m_controller->textNoteEditor().textView()) {
                m_rememberedResponder = text->weak_from_this();
                if (auto* window = m_root->window())
                    window->makeFirstResponder(text);
            }
        // The size goes in before the tiling, which reads the pane's present height as the wanted
        // one and may reduce it in a small window. The editor is therefore fitted to the bounds
        // that result, not to height.
        auto shown = [this, height, editor] {
            m_textNotePlaceholder->setFrameSize({m_textNotePlaceholder->frame().width(), height});
            tileDocumentArea();
            if (editor)
                editor->setFrame(m_textNotePlaceholder->bounds());
            if (m_controller)
                m_controller->textNoteEditor().updateControls();
            runNext();
        };
        if (!grow) {
            shown();
            return;
        }
        m_textNotePlaceholder->setFrameSize({width, 0});
        tileDocumentArea();
        if (editor)
            editor->setFrame({0, 0, m_textNotePlaceholder->bounds().width(), height});
        if (m_controller)
            m_controller->textNoteEditor().updateControls();
        // Each frame sets the pane's height and tiles again, so the canvas area gives up what the
        // pane gains: for 230 points, 115 at half time.
        animate(
            TextNoteAnimationDuration,
            [this, height](double progress) {
                m_textNotePlaceholder->setFrameSize({m_textNotePlaceholder->frame().width(), height * progress});
                tileDocumentArea();
            },
            shown);
        return;
    }
    // If the note's text view still has the keyboard, its text is saved before the pane goes.
    if (m_controller) {
        auto* window = m_root->window();
        auto* text = m_controller->textNoteEditor().textView();
        if (window && text && window->firstResponder() == text)
            m_controller->textNoteEditor().save();
    }
    const double from = m_textNotePlaceholder->isHidden() ? 0.0 : m_textNotePlaceholder->frame().height();
    // Kept for the next opening. A pane already hidden is passed over, as its height of 0 would
    // overwrite the remembered one.
    if (!m_textNotePlaceholder->isHidden())
        m_textNoteHeight = from;
    auto hidden = [this] {
        m_textNotePlaceholder->setHidden(true);
        m_textNotesShown = false;
        tileDocumentArea();
        runNext();
    };
    // A pane dragged shut by its divider closes at once.
    if (!canAnimate(animated) || !m_textNotesShown || from <= ClosedTextNoteHeight) {
        hidden();
        return;
    }
    // m_textNotesShown stays true while the pane shrinks; cleared earlier, it would make the
    // tiling drop the height to 0 on the first frame.
    animate(
        TextNoteAnimationDuration,
        [this, from](double progress) {
            m_textNotePlaceholder->setFrameSize({m_textNotePlaceholder->frame().width(), from * (1 - progress)});
            tileDocumentArea();
        },
        hidden);
}

// Shows or hides the sidebar on the side currently set. In a root 1000 wide, a right sidebar
// occupies 727 to 1000 and the document area 0 to 727; on the left they occupy 0 to 273 and 273 to
// 1000.
void QXViewsLayoutManager::switchInspector(bool show, bool animated) {
    m_lastSteps.push_back("inspector");
    const bool left = userDefault("QXLeftSideInspector", false);
    const Rect root = m_root->bounds();
    // Just outside the root view on the sidebar's side.
    const Rect outside{left ? root.minX() - SidebarWidth : root.maxX(), root.minY(), SidebarWidth, root.height()};
    // Worked out before m_leftSide and m_inspectorShown change below. A sidebar open on the other
    // side does not count, so it slides in anew on its new side.
    const bool wasShown = !m_inspectorPlaceholder->isHidden() && m_inspectorShown && m_leftSide == left;
    const bool animates = canAnimate(animated);
    // Deferred with a delay of 0, so the reload runs from the run loop after the present call has
    // set its frames. The controller is tested again then, because it may be gone.
    auto reload = [this] {
        if (m_controller)
            platform::RunLoop::main().performAfterDelay(
                this, [this] { if (m_controller) m_controller->inspectorManager().reloadSelection(); }, 0);
    };
    m_docPlaceholder->setAutoresizingMask(View::WidthSizable | View::HeightSizable);
    if (show) {
        Rect slice = left ? Rect{root.minX(), root.minY(), SidebarWidth, root.height()}
                          : Rect{root.maxX() - SidebarWidth, root.minY(), SidebarWidth, root.height()};
        Rect rest = left ? Rect{root.minX() + SidebarWidth, root.minY(), root.width() - SidebarWidth, root.height()}
                         : Rect{root.minX(), root.minY(), root.width() - SidebarWidth, root.height()};
        if (m_inspectorPlaceholder->superview() != m_root.get())
            m_root->addSubview(m_inspectorPlaceholder);
        // The width is fixed and the margin facing the document is flexible, so the sidebar stays
        // at its edge when the window is resized.
        m_inspectorPlaceholder->setAutoresizingMask(uint64_t(View::HeightSizable) |
                                                    uint64_t(left ? View::MaxXMargin : View::MinXMargin));
        // Sized before the sidebar goes in, so that the sidebar is not stretched a second time.
        m_inspectorPlaceholder->setFrame(slice);
        if (m_controller)
            if (auto target = m_controller->inspectorManager().targetView();
                target && target->superview() != m_inspectorPlaceholder.get()) {
                target->removeFromSuperview();
                target->setAutoresizingMask(left ? uint64_t(View::HeightSizable) : uint64_t(View::HeightSizable | View::MinXMargin));
                // On the right the target starts 1 point in, which leaves a narrow strip free on
                // the side of the document area.
                target->setFrame({left ? 0.0 : 1.0, 0, target->frame().width(), slice.height()});
                m_inspectorPlaceholder->addSubview(target);
            }
        m_leftSide = left;
        m_inspectorShown = true;
        // A sidebar already open on this side only has its frames and selection refreshed; sliding
        // it in again would make it jump out first.
        if (!animates || wasShown) {
            m_inspectorPlaceholder->setHidden(false);
            m_docPlaceholder->setFrame(rest);
            m_inspectorPlaceholder->setFrame(slice);
            tileDocumentArea();
            reload();
            runNext();
            return;
        }
        // The sidebar comes in from outside the window's edge while the document area gives way.
        m_inspectorPlaceholder->setFrame(outside);
        // Unhidden only once it lies outside the root view, so it does not appear at its final
        // place before the slide.
        m_inspectorPlaceholder->setHidden(false);
        m_docPlaceholder->setFrame(root);
        reload();
        // Both frames use the same progress and stay edge to edge: halfway, a right sidebar in a
        // root 1000 wide starts at 863.5, where the document area ends. Setting the document
        // area's frame posts the notification that tiles its panes, so the step does not call
        // tileDocumentArea.
        animate(
            InspectorAnimationDuration,
            [this, slice, rest, outside, root](double progress) {
                m_inspectorPlaceholder->setFrame(between(outside, slice, progress));
                m_docPlaceholder->setFrame(between(root, rest, progress));
            },
            [this] {
                tileDocumentArea();
                runNext();
            });
        return;
    }
    // Set before the slide, so that isInspectorVisible answers false from its start.
    m_leftSide = left;
    m_inspectorShown = false;
    auto hidden = [this, root, reload] {
        m_docPlaceholder->setFrame(root);
        m_inspectorPlaceholder->setHidden(true);
        tileDocumentArea();
        reload();
        runNext();
    };
    if (!animates || m_inspectorPlaceholder->isHidden()) {
        hidden();
        return;
    }
    // The slide starts from the frames as they are now, not from computed ones, so nothing jumps
    // on the first frame.
    const Rect sidebarFrom = m_inspectorPlaceholder->frame(), documentFrom = m_docPlaceholder->frame();
    animate(
        InspectorAnimationDuration,
        [this, sidebarFrom, documentFrom, outside, root](double progress) {
            m_inspectorPlaceholder->setFrame(between(sidebarFrom, outside, progress));
            m_docPlaceholder->setFrame(between(documentFrom, root, progress));
        },
        hidden);
}

// Limits only divider 0 of the Gantt and note splits: a proposed 150 becomes 200 in the Gantt
// split, and 12 becomes 30 in the note split. The timeline split has no minimum of its own.
double QXViewsLayoutManager::constrainMinCoordinate(platform::SplitView& split, double proposed, int64_t index) {
    if (&split == m_ganttSplit.get() && index == 0)
        return constrainGanttSplitPosition(proposed);
    if (&split == m_textNoteSplit.get() && index == 0)
        return constrainNoteSplitPosition(proposed);
    return proposed;
}

// In a split 600 high with a divider of 1 the limit is 599, which leaves the note pane a height of
// 0.
double QXViewsLayoutManager::constrainMaxCoordinate(platform::SplitView& split, double proposed, int64_t index) {
    // The note divider goes down to the bottom edge, closing the pane.
    if (&split == m_textNoteSplit.get() && index == 0)
        return split.bounds().height() - split.dividerThickness();
    return proposed;
}

void QXViewsLayoutManager::splitViewDidResizeSubviews(platform::SplitView& split) {
    // A split being filled has fewer than two panes for a moment, and the code below reads
    // subviews 0 and 1.
    if (!m_controller || split.subviews().size() < 2)
        return;
    if (&split == m_textNoteSplit.get()) {
        // Only the user's drag of the divider opens or closes the pane.
        auto* window = m_root->window();
        const auto& event = window ? window->currentEvent() : std::nullopt;
        // tileDocumentArea moves the same panes, also on each frame of an animation; without the
        // test for a drag, those moves would show or hide the editor and overwrite the remembered
        // height.
        if (!split.isDraggingDivider() || !event ||
            (event->type() != platform::EventType::LeftMouseDragged &&
             event->type() != platform::EventType::LeftMouseUp))
            return;
        const double height = m_textNotePlaceholder->frame().height();
        // Crossing 30 points is what switches the state: at 45 the height is remembered and the
        // editor shown if it was not, at 30 or less it is hidden. The visibility tests keep the
        // controller from being called on each mouse move.
        if (height > ClosedTextNoteHeight) {
            // The pane opens, and later reopens, at the height the drag gives it.
            m_textNoteHeight = height;
            if (!m_controller->isTextNoteVisible())
                m_controller->showTextEditor();
        } else if (m_controller->isTextNoteVisible()) {
            m_controller->hideTextEditor();
        }
        // Let go of at 30 points or less, the pane shuts whole; its divider stays at the bottom edge.
        if (event->type() == platform::EventType::LeftMouseUp && height <= ClosedTextNoteHeight &&
            !m_textNotePlaceholder->isHidden()) {
            // Both flags change before the tiling, which then gives the pane 0 and the canvas area
            // the rest.
            m_textNotePlaceholder->setHidden(true);
            m_textNotesShown = false;
            tileDocumentArea();
        }
        m_controller->textNoteEditor().updateControls();
        return;
    }
    // Only the split of the layout in use is recorded, so resizing the other one does not
    // overwrite its stored frames.
    const int layout = m_controller->documentLayout();
    if (!((&split == m_timelineSplit.get() && layout == QXLayoutTimeline) ||
          (&split == m_ganttSplit.get() && layout == QXLayoutGantt)))
        return;
    auto* node = m_controller->documentNode();
    if (!node)
        return;
    auto& options = node->userInterfaceOptions();
    // The layout number is part of the key, so the timeline and Gantt splits keep separate pairs
    // of frames in the document's options.
    options[std::to_string(layout) + "_SplitFrame1"] = platform::stringFromRect(split.subviews()[0]->frame());
    options[std::to_string(layout) + "_SplitFrame2"] = platform::stringFromRect(split.subviews()[1]->frame());
}
