#pragma once

#include "platform/ui/Panel.h"

#include <cstdint>

// A floating panel that lives as a child window of a document window and stays inside its work area: it
// remembers which edges of the work area it touches and keeps touching them when the document window is
// resized, and its size can be limited to a fraction of the work area (a width and height, or an area).
// Frames are in y-up screen coordinates.
class QXSlavePanel : public platform::Panel {
public:
    enum StickyEdge : uint32_t { Top = 1, Bottom = 2, Left = 4, Right = 8, AllEdges = 15 };
    static constexpr double CornerSize = 14;

    QXSlavePanel(platform::Rect contentRect, uint64_t styleMask);
    ~QXSlavePanel() override;

    // Attaches to the parent (slave mode on), or detaches with null.
    void setSlaveParentWindow(platform::Window* parent);
    bool isSlaveMode() const { return m_slaveMode; }
    // The parent's work area: its document window controller's, else its content less the margins, else empty.
    platform::Rect workAreaScreenRect() const;
    // The frame kept inside the work area, within the size limits and against the sticky edges; outside slave
    // mode the frame unchanged.
    platform::Rect slaveFrameForRect(platform::Rect frame, const platform::Rect& area) const;
    void slaveAdjustWindow();
    void slaveSetStickyFlags();
    void slaveWindowDidMove();
    uint32_t flags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    // Fractions of the work area's width and height (0: no limit; else clamped to 0.1 ... 1).
    platform::Size relativeSize() const { return m_relativeSize; }
    void setRelativeSize(platform::Size size);
    float squareSize() const { return m_squareSize; }
    void setSquareSize(float size);
    // The corner a click at a window location starts resizing from (Top|Left ...), or 0.
    uint32_t resizeCornerAtPoint(platform::Point point) const;
    // The frame after dragging a corner by (dx, dy) from the start frame.
    platform::Rect resizedFrame(uint32_t corner, const platform::Rect& start, double dx, double dy) const;

    bool canBecomeKeyWindow() const override { return true; }
    bool canBecomeKeyChildWindow() const override { return true; }
    bool canBecomeMainWindow() const override { return false; }

private:
    platform::Window* m_parent = nullptr; // not owned: the document window, which outlives the attachment
    bool m_slaveMode = false;
    bool m_adjusting = false;
    uint32_t m_flags = 0;
    platform::Size m_relativeSize{0, 0};
    float m_squareSize = 0;
};
