#pragma once

#include <memory>

class QXLayoutContext;

// What the window controller asks of the view that shows a layout (the map view, the outline, the Gantt
// chart and their panes): its layout context and zoom. Views that show a layout derive from platform::View and
// from this; a view without zoom keeps the defaults.
class QXDocumentView {
public:
    virtual ~QXDocumentView() = default;

    virtual QXLayoutContext* layoutContext() const = 0;
    // Leaves the window controller: the view stops observing and drops its context.
    virtual void detachFromController() {}

    virtual double scaleFactor() const { return 1; }
    virtual void setScaleFactor(double) {}
    // Fits the whole map into the visible area.
    virtual void fitToScreen() {}
    // Fits the map only when it is larger than the visible area.
    virtual void scaleToFitIfBig() {}
    virtual void scaleToFit() { fitToScreen(); }
    virtual void actualSize() { setScaleFactor(1); }
    virtual void zoomIn() {}
    virtual void zoomOut() {}
};
