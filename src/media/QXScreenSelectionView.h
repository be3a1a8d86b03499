#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/ui/View.h"

#include <string>

class QXScreenSelectionViewDelegate {
public:
    virtual ~QXScreenSelectionViewDelegate() = default;
    virtual void screenSelectionWillStart() = 0;
    // The selected rectangle in screen coordinates; the zero rectangle when the selection was discarded.
    virtual void screenSelectionDidFinish(const platform::Rect& rect) = 0;
    virtual void selectionDidChange() = 0;
};

// The content of the region panel: a cross-hair marker at the pointer with its coordinates, and while the
// user drags, the shaded and outlined selection with its size. Points are whole screen coordinates.
class QXScreenSelectionView : public platform::View {
public:
    explicit QXScreenSelectionView(platform::Rect frame = {});

    void reset();
    platform::Point currentPoint() const { return m_currentPoint; }
    // Whole numbers (floor); a change tells the delegate.
    void setCurrentPoint(platform::Point point);
    platform::Point startPoint() const { return m_startPoint; }
    void setStartPoint(platform::Point point) { m_startPoint = {std::floor(point.x), std::floor(point.y)}; }
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }
    bool resizing() const { return m_dragging; }
    bool hideUI() const { return m_hideUI; }
    void setHideUI(bool hide) { m_hideUI = hide; }
    QXScreenSelectionViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(QXScreenSelectionViewDelegate* delegate) { m_delegate = delegate; }

    void discardSelection();
    // Ends a drag at a point: the spanned rectangle goes to the delegate, drawn without the marks.
    void finishDragAtPoint(platform::Point point);
    // The label beside the marker: the pointer's coordinates, or the selection's size while dragging.
    std::string labelText() const;
    // The marker's rectangle around a screen point, in view coordinates.
    platform::Rect markerRect(platform::Point screenPoint) const;

    bool acceptsFirstResponder() const override { return true; }
    // The panel is never activated first: the press that starts a selection counts.
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    void mouseDown(const platform::Event& event) override;
    void rightMouseUp(const platform::Event& event) override;
    void keyDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    platform::Point screenPointOfEvent(const platform::Event& event) const;

    platform::Point m_currentPoint;
    bool m_dragging = false;
    bool m_hideUI = false;
    QXScreenSelectionViewDelegate* m_delegate = nullptr;
    platform::Point m_startPoint;
};
