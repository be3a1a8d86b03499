#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <optional>

class QXOverviewInspector;

// The embedded navigator's picture of the map: the map shrunk into the view's bounds inset by 4 points across
// and 6 up and down, the part the document window shows marked and the rest tinted. A click centres the map on
// the clicked point, a drag of the marked part scrolls the map, any other drag moves the navigator inside its
// host, and the navigator sticks to the host edges it touches.
class QXOverviewFramedView : public platform::View {
public:
    enum StickyBorder : int32_t { Top = 1, Right = 2, Left = 4, Bottom = 8 };
    static constexpr double InsetX = 4, InsetY = 6;
    // The navigator's maximum size, which measures its picture (the window itself may grow past it with the
    // size factor).
    static constexpr platform::Size MaximumSize{150, 150};

    explicit QXOverviewFramedView(platform::Rect frame = {0, 0, 40, 40});
    void setInspector(QXOverviewInspector* inspector) { m_inspector = inspector; }

    const platform::Rect& visibleFrame() const { return m_visibleFrame; }
    void setVisibleFrame(const platform::Rect& frame);
    const platform::Rect& documentFrame() const { return m_documentFrame; }
    void setDocumentFrame(const platform::Rect& frame);
    const std::optional<platform::Image>& documentPreview() const { return m_documentPreview; }
    void setDocumentPreview(std::optional<platform::Image> image);
    float sizeFactor() const { return m_sizeFactor; }
    void setSizeFactor(float factor);
    float scaleFactor() const { return m_scaleFactor; }
    int32_t stickyBorder() const { return m_stickyBorder; }
    void setStickyBorder(int32_t border) { m_stickyBorder = border; }
    bool isDragging() const { return m_dragging; }

    // The picture's size for a document of that size, from the window's maximum size and the size factor.
    platform::Size previewSizeForDocumentSize(platform::Size size) const;
    void reconstruct();
    // Keeps a frame inside the host, then pulls it to the sticky edges; only the origin changes.
    static platform::Rect adaptFrameForHostFrame(platform::Rect frame, const platform::Rect& host, int32_t sticky);
    // The edges of the host that a frame touches.
    static int32_t stickyFlagsForFrame(const platform::Rect& frame, const platform::Rect& host);
    void updateStickyFlags();
    void adjustForHostAndApplyStickyFlag(bool apply);
    void adjustForHost() { adjustForHostAndApplyStickyFlag(true); }
    // The marked part in the view.
    platform::Rect scaledVisibleRect() const;
    // Centres the visible part on a document point, kept inside the document, and scrolls the map there.
    void visibleRectToPoint(platform::Point point);

    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    void mouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    platform::Rect hostFrame() const;

    QXOverviewInspector* m_inspector = nullptr;
    platform::Rect m_visibleFrame;
    platform::Rect m_documentFrame;
    float m_scaleFactor = 1;
    float m_sizeFactor = 1;
    int32_t m_stickyBorder = 0;
    bool m_dragging = false;
    std::optional<platform::Image> m_documentPreview;
};
