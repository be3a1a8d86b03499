/*
 * Runs a presentation on the window's map: it hides the side panels and zoom strips, collapses the
 * map to a chosen depth, and opens branches as the selection walks through them. Entering records
 * the window in a PresentationState, and each later method needs that state or returns at once.
 * Each collapse or expand goes through setCollapsed, which notes it as a step. Selecting a branch
 * opens what it needs and closes what earlier selections opened. Restarting undoes the noted steps
 * before collapsing afresh, and leaving undoes them and puts the window back.
 */
#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/ui/Application.h"
#include "platform/ui/FullScreen.h"
#include "platform/ui/Window.h"
#include "views/QXDocumentView.h"
#include "views/QXScalingScrollView.h"
#include "window/QXWindowController.h"

#include <algorithm>
#include <set>

// What a presentation changed and how the window was before it. The presentation's own collapse and expand
// steps are kept here, outside the document's undo history, so that leaving undoes exactly those and keeps
// every edit made while presenting.
struct QXWindowController::PresentationState {
    // One collapse change. The weak pointer lets a branch deleted while presenting go away;
    // undoSteps then fails to lock it and passes over its step.
    struct Step {
        std::weak_ptr<QXBranchNode> branch;
        bool before;
        bool after;
    };
    bool focusMode = false;
    bool overviewVisible = false;
    bool textnoteVisible = false;
    // The sidebar's inspector type before (-1: none shown).
    int64_t inspectorType = -1;
    std::vector<Step> steps;
    // Branches the presentation expanded and has not collapsed again.
    std::vector<std::weak_ptr<QXBranchNode>> autoexpanded;
};

namespace {

// A branch without a style counts as expanded, which matches setCollapsed leaving such branches
// alone.
bool isCollapsed(QXBranchNode& branch) {
    auto style = branch.style();
    return style && style->branchCollapsed();
}

// The map alone fills the screen while presenting (full screen leaves out the menu bar and the toolbar): the zoom
// strips of the views go, and come back.
void showZoomStrips(QXWindowController& controller, bool shows) {
    for (size_t kind = 0; kind < QXWindowController::ViewKindCount; ++kind) {
        const auto viewKind = QXWindowController::ViewKind(kind);
        if (!controller.hasViewOfKind(viewKind))
            continue;
        if (auto* scroll = dynamic_cast<QXScalingScrollView*>(controller.viewOfKind(viewKind).get()))
            scroll->setHiddenZoomControl(!shows);
    }
}

// Turns a raw tree pointer into a shared one through shared_from_this, so the branch must already
// be owned by a shared_ptr. Null gives null.
std::shared_ptr<QXBranchNode> sharedBranch(QXBranchNode* branch) {
    return branch ? std::static_pointer_cast<QXBranchNode>(branch->shared_from_this()) : nullptr;
}

// Sets a branch's collapse state (and its subtree's) without the document's undo, noting each change.
void setCollapsed(QXDocumentNode& document, const std::vector<QXBranchNode*>& branches, bool collapsed,
                  std::vector<QXWindowController::PresentationState::Step>& steps) {
    // Undo is off only for this loop; each path through it must reach enableUndo, or later edits
    // would be missing from the history.
    document.disableUndo();
    for (QXBranchNode* branch : branches) {
        auto style = branch->style();
        // Only real changes become steps. A branch the user had collapsed beforehand is therefore
        // not noted, and undoing does not expand it.
        if (!style || style->branchCollapsed() == collapsed)
            continue;
        // A branch that gets here was in the opposite state, so before is simply !collapsed:
        // collapsing notes before=false, after=true.
        steps.push_back({sharedBranch(branch), !collapsed, collapsed});
        style->setBranchCollapsed(collapsed);
    }
    document.enableUndo();
}

// Undoes the steps, latest first, where the branch still shows what the step left.
void undoSteps(QXDocumentNode& document, std::vector<QXWindowController::PresentationState::Step>& steps) {
    document.disableUndo();
    // The order matters when a branch has several steps. Collapsed and then opened, it has
    // false→true and true→false and is now expanded. Backwards, the second step sets true and the
    // first sets false, its original state. Forwards, the first would not match and the second
    // would leave it collapsed.
    for (auto step = steps.rbegin(); step != steps.rend(); ++step)
        if (auto branch = step->branch.lock(); branch && branch->documentNode() == &document && branch->style() &&
                                               branch->style()->branchCollapsed() == step->after)
            branch->style()->setBranchCollapsed(step->before);
    document.enableUndo();
    steps.clear();
}

} // namespace

QXWindowController::PresentationSettings& QXWindowController::presentationSettings() {
    // One static instance serves all windows, and callers get a reference to it. The zoom and
    // collapse settings are read in restartPresentationMode, so a change to them shows after a
    // restart; expandLevels is read at each selection and branchUpToLevel also at each step.
    static PresentationSettings settings;
    return settings;
}

// The branch-map layouts and the timeline qualify; the outline, Gantt and other layouts answer
// false.
bool QXWindowController::canPresentLayout(int layout) {
    return layout == QXLayoutMindMap || layout == QXLayoutTopDown || layout == QXLayoutLeftRight ||
           layout == QXLayoutTimeline || layout == QXLayoutTopDownRight || layout == QXLayoutRightLeft;
}

void QXWindowController::togglePresentationMode() {
    auto& application = platform::Application::shared();
    // Nothing is switched here: the application delegate receives the action and decides whether
    // to enter or leave.
    application.sendAction("togglePresentationMode:", application.delegate(), nullptr);
}

// Records first, hides second: each visible flag must be read before its panel is closed, or
// leaving would restore the hidden state. Call it only when no presentation is running, since it
// replaces the state and with it the noted steps.
void QXWindowController::enterPresentationMode() {
    auto* context = layoutContext();
    m_presentation = std::make_shared<PresentationState>();
    m_presentation->focusMode = context && context->focusMode();
    m_presentation->overviewVisible = overviewInspector() && overviewInspector()->isVisible();
    m_presentation->textnoteVisible = isTextNoteVisible();
    if (isWindowLoaded())
        m_presentationFrame = window()->frame();
    if (auto* view = documentViewInterface())
        m_presentationScale = view->scaleFactor();
    if (m_presentation->overviewVisible)
        overviewInspector()->hide();
    if (m_presentation->textnoteVisible)
        hideTextEditor();
    m_presentation->inspectorType = inspectorManager().activeInspectorType();
    if (m_presentation->inspectorType != -1)
        inspectorManager().setActiveInspectorType(-1);
    showZoomStrips(*this, false);
    restartPresentationMode();
}

void QXWindowController::restartPresentationMode() {
    auto* node = documentNode();
    if (!m_presentation || !node)
        return;
    // Returns the map to its state before the presentation, so that repeated restarts do not build
    // on each other's collapses. The list of opened branches is void after that and is cleared.
    undoSteps(*node, m_presentation->steps);
    m_presentation->autoexpanded.clear();

    const auto& roots = node->rootBranches();
    setSelection(roots.empty() ? nullptr : QXSelection::selectionWithNode(roots.front()));
    const auto& settings = presentationSettings();
    if (auto* context = layoutContext()) {
        // A positive zoom level is handed to toggleFocusMode; otherwise focus mode is switched off
        // if it is on, using -1.
        if (settings.zoomLevel > 0)
            toggleFocusMode(settings.zoomLevel);
        else if (context->focusMode())
            toggleFocusMode(-1);
    }
    // An autocollapse level of 0 or less falls back to the up-to level, so by default branches
    // deeper than the walk reaches start out collapsed. If that is below 1 too, nothing is
    // collapsed.
    const int32_t level = settings.autocollapseLevel > 0 ? settings.autocollapseLevel : settings.branchUpToLevel;
    if (level < 1)
        return;
    // The descendants `level` levels below each root are collapsed with their subtrees.
    std::vector<QXBranchNode*> collapsed;
    for (const auto& root : roots) {
        // Each entry pairs a branch with the levels still to go down. With level 2, the root is
        // pending at 2, its children go in at 1, and the grandchildren are then collected because
        // their parent's depth is 1.
        std::vector<std::pair<QXBranchNode*, int32_t>> pending{{root.get(), level}};
        while (!pending.empty()) {
            auto [branch, depth] = pending.back();
            pending.pop_back();
            for (const auto& child : branch->branches()) {
                if (depth == 1) {
                    // The whole subtree is collected too, so that opening this branch later
                    // reveals one level instead of everything below.
                    collapsed.push_back(child.get());
                    for (const auto& below : child->allSubbranches())
                        collapsed.push_back(below.get());
                } else {
                    pending.emplace_back(child.get(), depth - 1);
                }
            }
        }
    }
    setCollapsed(*node, collapsed, true, m_presentation->steps);
}

void QXWindowController::presentationSelectBranch(QXBranchNode* branch) {
    auto* node = documentNode();
    if (!m_presentation || !node || !branch)
        return;
    const int32_t expand = presentationSettings().expandLevels;
    std::set<QXBranchNode*> expanded;
    std::vector<QXBranchNode*> opening;
    // Opens each collapsed ancestor, whatever expandLevels says, since the branch would stay
    // hidden otherwise. The walk stops at level 0, so the root is not touched.
    for (QXBranchNode* up = branch->parentBranch(); up && up->level() > 0; up = up->parentBranch())
        if (isCollapsed(*up)) {
            opening.push_back(up);
            expanded.insert(up);
        }
    // With expandLevels 0 only the ancestors open, with 1 the branch opens as well, and with 2 or
    // more its direct children do too. Higher values go no deeper.
    if (expand >= 1 && isCollapsed(*branch)) {
        opening.push_back(branch);
        expanded.insert(branch);
    }
    if (expand >= 2)
        for (const auto& child : branch->branches())
            if (isCollapsed(*child)) {
                opening.push_back(child.get());
                expanded.insert(child.get());
            }
    setCollapsed(*node, opening, false, m_presentation->steps);

    std::vector<QXBranchNode*> closing;
    std::vector<std::weak_ptr<QXBranchNode>> kept;
    for (const auto& weak : m_presentation->autoexpanded) {
        auto x = weak.lock();
        // Branches deleted or moved to another document since they were opened drop out of the
        // list.
        if (!x || x->documentNode() != node)
            continue;
        // An earlier opened branch stays open if it was just opened again, is an ancestor of the
        // new branch, is that branch itself with expandLevels above 0, or is its child with 2 or
        // more. The rest are collapsed, so moving to a sibling closes the one just left.
        const bool keep = expanded.contains(x.get()) || branch->isSubbranchOf(x.get()) ||
                          (x.get() == branch && expand > 0) || (expand >= 2 && x->parentBranch() == branch);
        if (keep)
            kept.push_back(x);
        else
            closing.push_back(x.get());
    }
    setCollapsed(*node, closing, true, m_presentation->steps);
    // Adds the newly opened branches. One may already be in the list, if it was opened earlier and
    // collapsed by other means since, so duplicates are filtered out.
    for (QXBranchNode* x : expanded)
        if (std::none_of(kept.begin(), kept.end(), [x](const auto& weak) { return weak.lock().get() == x; }))
            kept.push_back(sharedBranch(x));
    m_presentation->autoexpanded = std::move(kept);
    // Selection comes last, when the ancestors are already open.
    setSelection(QXSelection::selectionWithNode(sharedBranch(branch)));
}

void QXWindowController::presentationGoNext() {
    presentationStep(true);
}

void QXWindowController::presentationGoPrev() {
    presentationStep(false);
}

// Walks in reading order to the next (previous) branch of the up-to level or above. Past the end, the root
// after the current branch's root, round to the first; before the start, the last such branch of the root
// before it, round to the last root, so that Previous retraces Next.
void QXWindowController::presentationStep(bool forward) {
    auto* node = documentNode();
    if (!m_presentation || !node || node->rootBranches().empty())
        return;
    const auto& roots = node->rootBranches();
    const int32_t upTo = presentationSettings().branchUpToLevel;
    // Tests the starting branch too, then moves on until the level fits. With an up-to level of 2,
    // a level 3 branch is passed over. Null means the walk ran out.
    auto walk = [&](std::shared_ptr<QXBranchNode> from) -> std::shared_ptr<QXBranchNode> {
        for (; from; from = forward ? from->nextBranch() : from->previousBranch())
            if (from->level() <= upTo)
                return from;
        return nullptr;
    };
    // Follows the last child down to the final branch in reading order, at whatever depth it lies.
    auto lastOf = [](std::shared_ptr<QXBranchNode> root) {
        while (!root->branches().empty())
            root = root->branches().back();
        return root;
    };
    auto current = selection() ? selection()->topmostBranchNode() : nullptr;
    // With no usable selection, Next starts at the first root and Previous at the last.
    if (!current || current->documentNode() != node) {
        presentationSelectBranch(forward ? roots.front().get() : roots.back().get());
        return;
    }
    if (auto next = walk(forward ? current->nextBranch() : current->previousBranch())) {
        presentationSelectBranch(next.get());
        return;
    }
    auto root = std::find(roots.begin(), roots.end(), sharedBranch(current->rootBranch()));
    if (forward) {
        // The end check must come before root + 1. With three roots, the step after the third goes
        // to the first; a root not found in the list also leads to the first.
        root = root == roots.end() || root + 1 == roots.end() ? roots.begin() : root + 1;
        presentationSelectBranch(root->get());
        return;
    }
    root = root == roots.end() || root == roots.begin() ? roots.end() - 1 : root - 1;
    // The last branch may be deeper than the up-to level, so walk goes back from it until one
    // fits. If none does, the null is ignored by presentationSelectBranch.
    presentationSelectBranch(walk(lastOf(*root)).get());
}

void QXWindowController::leavePresentationMode() {
    if (!m_presentation)
        return;
    // This copy keeps the state alive through the calls below; m_presentation itself stays set
    // until the last line.
    auto state = m_presentation;
    showZoomStrips(*this, true);
    if (state->inspectorType != -1)
        inspectorManager().setActiveInspectorType(state->inspectorType);
    if (m_presentationScale)
        if (auto* view = documentViewInterface())
            view->setScaleFactor(*m_presentationScale);
    // The saved frame belongs to an ordinary window, so it is not applied while the window is
    // still full screen.
    if (isWindowLoaded() && !m_presentationFrame.isEmpty() && !platform::isFullScreen(*window()))
        window()->setFrame(m_presentationFrame, false);
    if (auto* overview = overviewInspector(); overview && overview->isVisible() != state->overviewVisible)
        state->overviewVisible ? overview->show() : overview->hide();
    // The text editor and focus mode are switched by toggles, so each is compared with the saved
    // value first; an unconditional call would flip a state that is already right.
    if (isTextNoteVisible() != state->textnoteVisible)
        toggleTextEditor();
    if (auto* context = layoutContext(); context && context->focusMode() != state->focusMode)
        toggleFocusMode(state->focusMode ? context->focusModeScale() : -1);
    // Undo the presentation's own steps; the document's history keeps what the user did meanwhile.
    if (auto* node = documentNode())
        undoSteps(*node, state->steps);
    m_presentation.reset();
}
