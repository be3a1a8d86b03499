#pragma once

#include "canvas/QXSelection.h"
#include "platform/foundation/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>

class QXBranchNode;
class QXDocumentNode;
class QXLayoutContextObserver;
class QXWindowControlling;

// What a map view needs of the document window that shows it: the document, the selection and the branch
// commands its keys and clicks start. The window controller implements it; neutral defaults otherwise.
class QXMapViewHost {
public:
    virtual ~QXMapViewHost() = default;

    virtual QXDocumentNode* documentNode() const = 0;
    // Registered with every layout context the view makes (the window follows their selections); may be null.
    virtual std::shared_ptr<QXLayoutContextObserver> layoutContextObserver() { return nullptr; }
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
};
