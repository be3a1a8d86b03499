#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace platform {
class ScrollView;
class TextView;
} // namespace platform

class QXYellowNoteTool;

// The sticky note of a branch comment: a pale-yellow sheet floating over the visible part of a document view
// (it lives in the view's scroll view, above the clip view, and does not scroll with the document). It shows
// the branch's title as a header over a multi-line plain-text editor, grows with its text up to a height and
// then scrolls, moves when dragged by its header and widens when dragged by its right edge.
class QXYellowNoteView : public platform::View {
public:
    explicit QXYellowNoteView(platform::Rect frame = {0, 0, 100, 100});
    ~QXYellowNoteView() override;

    void setTool(QXYellowNoteTool* tool);
    QXYellowNoteTool* tool() const { return m_tool; }
    platform::TextView* textView() const { return m_textView.get(); }
    platform::ScrollView* scrollView() const { return m_scrollView.get(); }
    double headerHeight() const { return m_header; }
    // Removes the text and scroll views; the note is empty afterwards.
    void cleanUp();

    // Places the note at its anchor: beside the comment indicator of the branch (or at (200, 200) without
    // one), or beside the comment column of the branch's row in an outline.
    void adjustToView();
    // Fits the note to its text after a zero delay; the forced fit also follows a changed text width.
    void adjustFrameView();
    void adjustFrameViewForced(bool forced);

    // One line of a title: trimmed, line endings as spaces.
    static std::string titleFromString(const std::string& text);
    std::string headerText() const;

    // The header strip (moving) and the right edge below it (widening), in bounds coordinates.
    platform::Rect draggingRect() const;
    platform::Rect resizingRect() const;

    void drawRect(const platform::Rect& dirtyRect) override;
    void resetCursorRects() override;
    void mouseDown(const platform::Event& event) override;
    void viewDidMoveToWindow() override;

private:
    void trackMove(const platform::Event& event);
    void trackResize(const platform::Event& event);
    platform::Rect visibleAreaOfSuperview() const;

    QXYellowNoteTool* m_tool = nullptr;
    std::shared_ptr<platform::ScrollView> m_scrollView;
    std::shared_ptr<platform::TextView> m_textView;
    platform::Rect m_cellRect;
    double m_header = 0;
    bool m_needsAdjustFrameView = false;
    bool m_wasInWindow = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
