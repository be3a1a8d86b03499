#pragma once

#include "canvas/QXSelection.h"
#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
class Menu;
} // namespace platform

class QXBranchNode;
class QXDocumentNode;
class QXLayoutContext;
class QXLayoutContextObserver;
class QXReferenceNode;
class QXWindowControlling;

// What a map view needs of the document window that shows it: the document, the selection and the branch
// commands its keys and clicks start. The window controller implements it; neutral defaults otherwise.
class QXMapViewHost {
public:
    virtual ~QXMapViewHost() = default;

    virtual QXDocumentNode* documentNode() const = 0;
    // Registered with every layout context the view makes (the window follows their selections); may be null.
    virtual std::shared_ptr<QXLayoutContextObserver> layoutContextObserver() { return nullptr; }
    // The document's map already laid out for the layout named (QXLayoutContext::createLaidOut), once; the view
    // adopts it instead of laying the map out again.
    virtual std::shared_ptr<QXLayoutContext> takeLaidOutContext(const std::string& /*layoutName*/) { return nullptr; }
    // The selection's topmost branch; null without one.
    virtual QXBranchNode* selectedBranch() = 0;
    virtual void setSelection(QXSelection::Ptr selection) = 0;

    // Branch commands (each finalizes the current tool first). A tag of 1 asks addBranch for a root branch.
    virtual void addBranch(int64_t /*tag*/) {}
    virtual void addSubbranch() {}
    virtual void addPrebranch() {}
    // At a canvas point (floored into the branch's parent offset), or placed by the window without one.
    virtual void addRootBranch(std::optional<platform::Point> /*canvasPoint*/) {}
    virtual void removeSelectedNodes() {}

    virtual bool isPresentationMode() const { return false; }
    virtual void togglePresentationMode() {}
    virtual void presentationGoNext() {}
    virtual void presentationGoPrev() {}
    // The window as the document views other than the map see it (an outline laid on the map); may be null.
    virtual QXWindowControlling* windowControlling() { return nullptr; }
    // A title tool closed with Return (36) or Escape (53).
    virtual void currentToolDiscardedWithKeyCode(int /*keyCode*/) {}

    // Content dropped on the map (QXMapViewHost.cpp has the shared behaviour).
    // The image as a TIFF file of the external-images folder, attached to the branch (type 6) under the name
    // (one safe file-name component; an existing file is never replaced). Null when it cannot be written.
    virtual std::shared_ptr<QXReferenceNode> addAttachmentImage(const platform::Image& image, QXBranchNode* branch,
                                                                const std::string& name);
    // The hyperlink panel with the address; confirmed, the selected branch gets the link (web subtype).
    virtual void addHyperlinkAttachmentWithURL(const std::string& url);
    // A text note with the text on the selected branch; null without one.
    virtual std::shared_ptr<QXReferenceNode> addTextNoteWithString(const std::string& text);
    // A reference of a branch, from its attachments list. Opening: a text note in the note pane, an address or a
    // file with the desktop's handler (a file only after the user agreed, never a program), a link to a map
    // object selects that object. Showing it in the inspector's object list; copying it to the clipboard, the
    // pasteboard carrying only a marker.
    virtual void executeReference(const std::shared_ptr<QXReferenceNode>& /*reference*/) {}
    virtual void showReferenceInInspector(const std::shared_ptr<QXReferenceNode>& /*reference*/) {}
    virtual void copyReference(const std::shared_ptr<QXReferenceNode>& /*reference*/) {}
    // The context menus of the map: "rootMenu", "branchMenu", "outlineContextMenu", "attachmentMenu" (floating
    // pictures, comments, connections) and "documentMenu". In the branch menus the item tagged 1000 has a
    // submenu whose item tagged 2000 holds the icon items.
    virtual std::shared_ptr<platform::Menu> contextMenuNamed(const std::string& name) {
        return defaultContextMenuNamed(name);
    }
    static std::shared_ptr<platform::Menu> defaultContextMenuNamed(const std::string& name);
    // Where addAttachmentImage writes: "Plexmora/ExternalImages" of the user's documents folder.
    static std::string externalImagesFolder();
    // The name as one file-name component: no path separators, no control characters, not "." or "..";
    // the fallback when nothing is left.
    static std::string safeFileNameComponent(const std::string& name, const std::string& fallback);
};
