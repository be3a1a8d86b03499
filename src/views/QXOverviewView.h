#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>

// The overview's navigator: a preview of the whole map fitted into the view, with everything outside the part
// the document window shows dimmed. Clicking outside that part centres the window on the click; dragging inside
// it moves it with the mouse.
class QXOverviewView : public platform::View {
public:
    explicit QXOverviewView(platform::Rect frame = {0, 0, 100, 100});

    const platform::Rect& visibleFrame() const { return m_visibleFrame; }
    void setVisibleFrame(const platform::Rect& frame);
    const platform::Rect& documentFrame() const { return m_documentFrame; }
    void setDocumentFrame(const platform::Rect& frame);
    const std::optional<platform::Image>& documentPreview() const { return m_documentPreview; }
    void setDocumentPreview(std::optional<platform::Image> image);
    // Where the window's visible part should move: its new origin in document-view coordinates.
    void setVisibleFrameHandler(std::function<void(platform::Point)> handler) { m_handler = std::move(handler); }

    platform::Size previewSizeForDocumentSize(platform::Size size) const;
    void reconstruct();
    double scaleFactor() const { return m_scaleFactor; }
    const platform::Rect& workFrame() const { return m_workFrame; }
    // The indicator of the visible part in the view.
    platform::Rect scaledVisibleRect() const;
    void visibleRectToPoint(platform::Point point);

    bool acceptsFirstMouse(const platform::Event&) const override { return true; }
    void mouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void setFrame(const platform::Rect& frame) override;

private:
    platform::Rect m_visibleFrame;
    platform::Rect m_documentFrame;
    std::optional<platform::Image> m_documentPreview;
    double m_scaleFactor = 1;
    platform::Rect m_workFrame;
    std::function<void(platform::Point)> m_handler;
};
