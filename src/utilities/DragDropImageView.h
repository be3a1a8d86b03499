#pragma once

#include "platform/foundation/Data.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Pasteboard.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Told the path of a file dropped on a DragDropImageView.
class DragDropImageViewDelegate {
public:
    virtual ~DragDropImageViewDelegate() = default;
    virtual void dropComplete(const std::string&) {}
};

// The private drag type of pictures dragged between this application's image wells.
inline constexpr const char* kPrivateDragUTI = "org.plexmora.cocoadraganddrop";

// An image well that takes a picture dropped onto it, tells its delegate the file's path, shows
// "Drop media here" while empty, and lets its picture be dragged out as a file.
class DragDropImageView : public platform::ImageView {
public:
    explicit DragDropImageView(platform::Rect frame = {});

    bool allowDrag() const { return m_allowDrag; }
    void setAllowDrag(bool allow) { m_allowDrag = allow; }
    bool allowDrop() const { return m_allowDrop; }
    void setAllowDrop(bool allow) { m_allowDrop = allow; }
    // Not owned.
    DragDropImageViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(DragDropImageViewDelegate* delegate) { m_delegate = delegate; }
    const std::optional<std::string>& path() const { return m_path; }
    void setPath(std::optional<std::string> path) { m_path = std::move(path); }
    bool isHighlighted() const { return m_highlight; }

    uint64_t draggingEntered(platform::DraggingInfo& info) override;
    void draggingExited(platform::DraggingInfo* info) override;
    bool prepareForDragOperation(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    void drawRect(const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    bool acceptsFirstMouse(const platform::Event&) const override { return true; }

    // Writes the picture into `folder` (PNG of a bitmap picture, TIFF of any other) under the file name of
    // `path`, or "test.png" without one; the names written, empty when nothing could be.
    std::vector<std::string> namesOfPromisedFilesDroppedAtDestination(const std::string& folder);
    // The data a drag of the picture provides: the picture as TIFF, the view's bounds as PDF; none for
    // other types.
    std::optional<platform::Data> dataForType(const std::string& type) const;
    // As a window's delegate: a frame of the window's origin with the picture's size.
    platform::Rect windowWillUseStandardFrame(const platform::Window& window, const platform::Rect& defaultFrame) const;

private:
    static bool pasteboardHasImage(platform::Pasteboard& pasteboard);
    static std::optional<platform::Image> imageFromPasteboard(platform::Pasteboard& pasteboard);

    std::optional<platform::TextAttributes> m_attributes;
    bool m_highlight = false;
    bool m_allowDrag = true;
    bool m_allowDrop = true;
    DragDropImageViewDelegate* m_delegate = nullptr;
    std::optional<std::string> m_path;
};
