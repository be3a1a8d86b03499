#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/ui/ImageEditPanel.h"
#include "utilities/HSIKImageView.h"

#include <functional>
#include <optional>
#include <vector>

// The picture of the capture editor's image panel: besides zooming and turning, it lets the user drag a
// rectangle, an ellipse or a free (lasso) outline over the picture while a selecting tool is on, and draws it
// (the rest of the picture dimmed, a dashed outline), so that a crop can cut the picture to it. It is the data source
// of the image edit panel.
class QXCaptureImageView : public HSIKImageView, public platform::ImageEditPanelDataSource {
public:
    enum class Shape { Rectangle, Ellipse, Lasso };
    using HSIKImageView::HSIKImageView;
    using HSIKImageView::setImage;

    const std::optional<platform::Image>& image() const override { return HSIKImageView::image(); }
    void setImage(const platform::Image& image) override { HSIKImageView::setImage(image); }

    Shape selectionShape() const { return m_shape; }
    void setSelectionShape(Shape shape);
    // The outline of the selection in the view's coordinates: the rectangle, the ellipse in it, or the lasso's
    // points; empty without a selection.
    platform::BezierPath selectionPath() const;

    bool selects() const { return m_selects; }
    // Off also drops the selection.
    void setSelects(bool selects);
    // In the view's coordinates, inside its bounds; none, or a rectangle of at least one point each way.
    const std::optional<platform::Rect>& selectionRect() const { return m_selection; }
    void setSelectionRect(std::optional<platform::Rect> rect);
    // The selection in the points of the picture as shown (turned), y up; none without a selection.
    std::optional<platform::Rect> selectionInPicture() const;
    // Called when a drag has made a selection.
    void setSelectionHandler(std::function<void()> handler) { m_selectionHandler = std::move(handler); }

    void mouseDown(const platform::Event& event) override;
    void drawRect(const platform::Rect& dirtyRect) override;

private:
    bool m_selects = false;
    Shape m_shape = Shape::Rectangle;
    std::vector<platform::Point> m_lasso;
    std::optional<platform::Rect> m_selection;
    std::function<void()> m_selectionHandler;
};
