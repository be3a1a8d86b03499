#pragma once

#include "canvas/QXSelection.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/GeometryTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Image;
class PrintInfo;
class View;
class Window;
} // namespace platform

class QXCollectionInspector;
class QXDocumentNode;
class QXLayoutContext;
class QXLayoutNode;
class QXWindowPanel;

// What the inspectors take of a document window controller. The document window's controller implements it;
// the names and signatures are its own, so most of them are its existing operations. The print-layout and
// branch-data operations answer neutrally until the views that serve them exist.
class QXInspectedWindow {
public:
    virtual ~QXInspectedWindow() = default;

    // The object the controller posts its notifications with ("QXSelectionChanged").
    virtual const void* notificationObject() const = 0;
    virtual platform::Window* inspectedWindow() = 0;
    virtual QXDocumentNode* documentNode() const = 0;
    virtual int documentLayout() const = 0;
    virtual void setDocumentLayout(int layout) = 0;
    virtual void switchToView(int64_t layout) = 0;
    virtual void layoutDocumentViews() = 0;
    virtual QXLayoutContext* layoutContext() = 0;
    virtual std::shared_ptr<QXLayoutNode> layoutNode() = 0;
    // The layout the print layout prints; none outside it.
    virtual std::shared_ptr<QXLayoutNode> printedLayoutNode() { return nullptr; }
    virtual QXSelection::Ptr selection() = 0;
    virtual bool isStyleTemplate() const = 0;
    virtual QXWindowPanel* legendInspector() = 0;
    virtual std::shared_ptr<platform::View> ganttMapView() = 0;
    // The inspector type the window's sidebar shows; -1 when none.
    virtual int64_t activeInspectorType() = 0;

    // The view of the current layout, the work area on the screen and the note pane.
    virtual std::shared_ptr<platform::View> documentView() { return nullptr; }
    virtual platform::Rect workAreaScreenRect() { return {}; }
    virtual bool isTextNoteVisible() const { return false; }
    virtual void toggleTextEditor() {}
    // The window's paged choosers, made once each: document styles of the current layout, root or branch shapes,
    // summary- or standard-task shapes, connection styles. The title counts only when the chooser is made; an
    // empty one is "Styles" ("Shapes" for the task shapes). None when the window offers no such chooser.
    virtual QXCollectionInspector* stylesController() { return nullptr; }
    virtual QXCollectionInspector* branchStylesControllerForRoot(bool /*root*/, const std::string& /*title*/) {
        return nullptr;
    }
    virtual QXCollectionInspector* taskShapesControllerForSum(bool /*sum*/, const std::string& /*title*/) {
        return nullptr;
    }
    virtual QXCollectionInspector* connectionStylesController() { return nullptr; }
    // The grid of the colour schemes: a click on one applies it to the map. None when the window has none.
    virtual std::shared_ptr<platform::View> colorSchemesView() { return nullptr; }
    // Which task fields the branches show: the first selected branch's setting, else the document's.
    virtual bool branchDataProperty(const std::string& /*key*/) { return false; }
    virtual void setBranchDataProperty(bool /*show*/, const std::string& /*key*/) {}

    // The print layout: what the printout covers, its scale and logo, and the document's print information.
    virtual platform::PrintInfo* documentPrintInfo() { return nullptr; }
    virtual int64_t printingArea() { return 0; }
    virtual void setPrintingArea(int64_t /*area*/) {}
    virtual bool printingAreaEnabled() { return false; }
    virtual void printActualSize() {}
    virtual void printScaleToFitPages() {}
    virtual void reloadPrintInfo() {}
    virtual void setPrintLogoImage(const platform::Image& /*image*/) {}
};
