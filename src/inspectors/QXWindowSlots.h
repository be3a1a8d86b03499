#pragma once

#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class TextView;
class View;
} // namespace platform

class QXSelection;
class QXWindowController;

// The inspector sidebar of one window, as the window controller and the views layout manager use it. The
// inspector framework fills this slot; until then QXWindowController gives an empty sidebar.
// Inspector types: 0 mind map, 1 pictures, 2 format, 3 document, 100 debug; -1 when none is shown.
class QXInspectorManaging {
public:
    virtual ~QXInspectorManaging() = default;
    virtual std::shared_ptr<platform::View> targetView() = 0;
    virtual int64_t activeInspectorType() const = 0;
    virtual void setActiveInspectorType(int64_t type) = 0;
    virtual bool isValidInspector(int64_t type) const { return type >= 0 && type <= 3; }
    virtual void reloadSelection() {}
    // Null detaches.
    virtual void setController(QXWindowController*) {}
};

// The text-note pane's editor of one window. The note inspector fills this slot.
class QXTextNoteEditing {
public:
    virtual ~QXTextNoteEditing() = default;
    virtual std::shared_ptr<platform::View> inspectorView() = 0;
    virtual platform::TextView* textView() const { return nullptr; }
    virtual void updateControls() {}
    // Writes the note being edited into the model.
    virtual void save() {}
    // Stores pending edits before the document is written.
    virtual void documentWillSave() {}
    virtual void setController(QXWindowController*) {}
};

// A panel of the window shown or hidden by a command (the legend, the overview).
class QXWindowPanel {
public:
    virtual ~QXWindowPanel() = default;
    virtual bool isVisible() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The panel's origin relative to its document window, for panels that keep one (the legend), and where it
    // shows next.
    virtual std::optional<platform::Point> panelOrigin() const { return std::nullopt; }
    virtual void setLastPanelOrigin(platform::Point) {}
};
