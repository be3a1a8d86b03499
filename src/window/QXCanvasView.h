#pragma once

#include "canvas/QXLayoutContextObserver.h"
#include "platform/ui/View.h"
#include "views/QXDocumentView.h"
#include "window/QXWindowController.h"

#include <memory>

// The plain view that shows a layout's map until the interactive views take the slots: it keeps one layout
// context for its layout and draws the whole map centred in its bounds, at the zoom asked for or scaled down
// to fit.
class QXCanvasView : public platform::View, public QXDocumentView, public QXLayoutContextObserver {
public:
    QXCanvasView(QXWindowController& controller, QXWindowController::ViewKind kind);
    ~QXCanvasView() override;

    QXLayoutContext* layoutContext() const override { return m_context.get(); }
    void detachFromController() override;

    double scaleFactor() const override;
    void setScaleFactor(double scale) override;
    void fitToScreen() override;
    void scaleToFitIfBig() override;
    void zoomIn() override;
    void zoomOut() override;

    // The canvas rectangle of everything drawn, with a margin.
    platform::Rect mapBounds();
    void drawRect(const platform::Rect& dirtyRect) override;
    bool isOpaque() const override { return true; }

    void notifiedOfLayoutContextDidLayout(QXLayoutContext*) override { setNeedsDisplay(true); }
    void notifiedOfLayoutContextDidChangeSelection(QXLayoutContext*, const QXSelection&) override {
        setNeedsDisplay(true);
    }

private:
    enum class Zoom { FitIfBig, Fit, Fixed };
    double fittingScale();

    QXWindowController* m_controller;
    std::shared_ptr<QXLayoutContext> m_context;
    // Marks the view for display when the document changes (the context has no view to tell).
    std::shared_ptr<HSObserver> m_repainter;
    Zoom m_zoom = Zoom::FitIfBig;
    double m_scale = 1;
};
