#pragma once

#include "platform/ui/SplitView.h"
#include "platform/ui/View.h"

namespace platform {
class FrameAnimation;
}

#include <algorithm>
#include <functional>
#include <string>
#include <memory>
#include <vector>

class QXWindowController;

// Arranges one document window's content: the document area showing the current layout's view (or pair of
// views), the inspector sidebar beside it and the text-note pane below it. A relayout queues the steps that
// differ from the wanted state (view, then note pane, then sidebar) and runs them in that order; a request
// that arrives while one runs becomes one follow-up relayout. With animations allowed and the window shown, the
// sidebar slides in and out (0.2 s) and the note pane grows and shrinks (0.25 s) on the window's frames; the
// next step runs when the animation has ended.
class QXViewsLayoutManager : public platform::SplitViewDelegate {
public:
    static constexpr double SidebarWidth = 273.0;
    static constexpr double DefaultTextNoteHeight = 230.0;
    static constexpr double SmallestKeptTextNoteHeight = 60.0;
    static constexpr double ClosedTextNoteHeight = 30.0;
    static constexpr double SmallestUpperPaneHeight = 30.0;
    static constexpr double SmallestGanttTableWidth = 200.0;
    static constexpr double InspectorAnimationDuration = 0.2;
    static constexpr double TextNoteAnimationDuration = 0.25;

    explicit QXViewsLayoutManager(QXWindowController& controller);
    ~QXViewsLayoutManager() override;

    const std::shared_ptr<platform::View>& view() const { return m_root; }
    void relayout(bool force);
    // The holder of a layout's document view(s), filled; null for numbers without a view.
    std::shared_ptr<platform::View> documentViewForLayout(int layout);
    bool isInspectorVisible() const;
    bool isTextNoteVisible() const;
    double textNoteHeight() const { return m_textNoteHeight; }
    void setTextNoteHeight(double height) { m_textNoteHeight = height; }
    bool animationsAllowed() const { return m_animations; }
    void setAnimationsAllowed(bool allowed) { m_animations = allowed; }
    int currentLayout() const { return m_currentLayout; }
    bool isInspectorOnLeftSide() const { return m_leftSide; }
    std::shared_ptr<platform::View> editorView();
    void delayedShowTextNote();
    void delayedHideTextNote();
    void invalidate();

    // The document area, the sidebar, the canvas area and the note pane, for tests and the window.
    const std::shared_ptr<platform::View>& documentArea() const { return m_docPlaceholder; }
    const std::shared_ptr<platform::View>& sidebar() const { return m_inspectorPlaceholder; }
    const std::shared_ptr<platform::View>& canvasArea() const { return m_canvasPlaceholder; }
    const std::shared_ptr<platform::View>& textNotePane() const { return m_textNotePlaceholder; }
    // The split of the canvas area (above) and the note pane (below); its divider stays at the bottom edge
    // while the pane is closed, so that it can be dragged open again.
    const std::shared_ptr<platform::SplitView>& textNoteSplit() const { return m_textNoteSplit; }
    // The steps run by the last relayout, in order ("view", "note", "inspector"), for tests.
    const std::vector<std::string>& lastSteps() const { return m_lastSteps; }
    // Whether a relayout is under way (an animated step included).
    bool isRelayingOut() const { return m_inRelayout; }

    // Divider limits: the upper pane of the note split at least 30 high, the Gantt task table at least 200 wide.
    static double constrainNoteSplitPosition(double position) { return std::max(position, SmallestUpperPaneHeight); }
    static double constrainGanttSplitPosition(double position) {
        return std::max(position, SmallestGanttTableWidth);
    }
    double constrainMinCoordinate(platform::SplitView& split, double proposed, int64_t index) override;
    double constrainMaxCoordinate(platform::SplitView& split, double proposed, int64_t index) override;
    void splitViewDidResizeSubviews(platform::SplitView& split) override;

private:
    void runNext();
    void switchViewForLayout(int layout);
    void switchTextNote(bool show, bool animated);
    void switchInspector(bool show, bool animated);
    // Whether a step may animate: animation asked for and the window on the screen.
    bool canAnimate(bool animated) const;
    // Runs the step for the progress from 0 to 1 over the duration on the window's frames, then the completion.
    void animate(double duration, std::function<void(double)> step, std::function<void()> completion);
    // Places the format bar, the canvas area and the note pane inside the document area.
    void tileDocumentArea();
    std::shared_ptr<platform::View> holderWithView(std::shared_ptr<platform::View>& holder,
                                                   const std::shared_ptr<platform::View>& content);
    std::shared_ptr<platform::SplitView> splitWithViews(std::shared_ptr<platform::SplitView>& split,
                                                        const std::shared_ptr<platform::View>& first,
                                                        const std::shared_ptr<platform::View>& second, double share);

    QXWindowController* m_controller;
    std::shared_ptr<platform::View> m_root, m_docPlaceholder, m_inspectorPlaceholder, m_canvasPlaceholder,
        m_textNotePlaceholder, m_formatBarPlaceholder;
    std::shared_ptr<platform::View> m_mapHolder, m_outlineHolder, m_printHolder;
    std::shared_ptr<platform::SplitView> m_timelineSplit, m_ganttSplit, m_textNoteSplit;
    bool m_animations = true;
    double m_textNoteHeight = DefaultTextNoteHeight;
    bool m_inspectorShown = false, m_leftSide = false, m_textNotesShown = false;
    int m_currentLayout = -1;
    bool m_inRelayout = false, m_needsRelayout = false, m_needsForcedRelayout = false;
    std::vector<std::function<void()>> m_actions;
    std::vector<std::string> m_lastSteps;
    // The first responder when the relayout began, given the keyboard back when the queue is done (an opening
    // note pane puts its text view here); a responder that is not one of the content's views is kept as none.
    bool m_responderRemembered = false;
    std::weak_ptr<platform::View> m_rememberedResponder;
    void rememberFirstResponder();
    void restoreFirstResponder();
    std::shared_ptr<platform::FrameAnimation> m_animation;
    // Held while the manager lives: an animation's steps do nothing once it is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
