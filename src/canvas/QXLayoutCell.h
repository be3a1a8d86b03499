#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/ui/Accessibility.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Event;
class View;
} // namespace platform

class QXLayoutContext;
class QXNode;
class QXStyleNode;

// A retained canvas object: a place in its context's cell tree, an optional node it shows, a frame in its
// parent's space and bounds in its own, cached transforms to and from canvas space, and a lazy layout whose
// invalidation climbs to the root. Coordinates grow to the right and upward.
//
// A cell is made by its parent (the context for a layer's children), added with QXLayoutGroupCell::addCell,
// and ended with invalidate() before its owner lets it go.
class QXLayoutCell : public std::enable_shared_from_this<QXLayoutCell>, public platform::AccessibilityElement {
public:
    QXLayoutCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> node);
    virtual ~QXLayoutCell();
    QXLayoutCell(const QXLayoutCell&) = delete;
    QXLayoutCell& operator=(const QXLayoutCell&) = delete;

    virtual std::string description() const;
    // Tells the parent and the context, then forgets context, parent and node.
    virtual void invalidate();
    virtual void cellWillInvalidate(QXLayoutCell* /*cell*/) {}
    // Cells owned besides the group's list (a branch cell's contents); empty in the base.
    virtual std::vector<std::shared_ptr<QXLayoutCell>> subcells() const { return {}; }

    QXLayoutContext* context() const { return m_context; }
    QXLayoutCell* parent() const { return m_parent; }
    QXNode* node() const { return m_node.get(); }
    const std::shared_ptr<QXNode>& nodePtr() const { return m_node; }

    // Laid out first when needed. Layouts ask for them again and again: the check is the caller's.
    platform::Rect frame() {
        if (!m_hasValidLayout)
            performLayoutIfNeeded();
        return m_frame;
    }
    platform::Rect bounds() {
        if (!m_hasValidLayout)
            performLayoutIfNeeded();
        return m_bounds;
    }
    platform::Point origin() const { return m_frame.origin; }
    void setOrigin(platform::Point origin);
    void setFrame(const platform::Rect& frame);

    virtual void invalidateLayoutForCell(QXLayoutCell* cell);
    virtual void invalidateLayout() { invalidateLayoutForCell(this); }
    bool needsLayout() const { return !m_hasValidLayout; }
    // Whether every cell below awaits layout since the cell was last invalidated as a whole; a cell marked only
    // because one of its cells changed may still hold cells laid out, which a later invalidation must reach.
    bool awaitsWholeLayout() const { return m_awaitsWholeLayout; }
    void performLayoutIfNeeded();
    virtual void performLayout();
    virtual void layout() {}

    void invalidateTransform();
    virtual void transformDidInvalidate() {}
    platform::AffineTransform transLocalToCanvas();
    platform::AffineTransform transCanvasToLocal();
    bool hasValidTransform() const { return m_hasValidTransform; }
    void setNeedsDisplay();

    // Values in this cell's space to the target's (canvas space for none), and back.
    platform::Point convertPointToCell(platform::Point point, QXLayoutCell* cell);
    platform::Size convertSizeToCell(platform::Size size, QXLayoutCell* cell);
    platform::Rect convertRectToCell(const platform::Rect& rect, QXLayoutCell* cell);
    platform::Point convertPointFromCell(platform::Point point, QXLayoutCell* cell);
    platform::Size convertSizeFromCell(platform::Size size, QXLayoutCell* cell);
    platform::Rect convertRectFromCell(const platform::Rect& rect, QXLayoutCell* cell);
    // One view unit in this cell's space.
    platform::Size currentPixelSize();
    // The union of the visible cells' frames; the zero rectangle for none.
    platform::Rect unionRectForCells(const std::vector<std::shared_ptr<QXLayoutCell>>& cells);

    // The node's style in the context's sheet; kept until the layout is invalidated. Asked many times per cell:
    // the kept one is answered here.
    const std::shared_ptr<QXStyleNode>& style() const {
        if (m_style)
            return m_style;
        return findStyle();
    }
    virtual bool isVisible() { return true; }
    bool isSelected() const;
    bool isHighlighted() const;

    // Draws in local coordinates, set up by display() from the context's transforms.
    virtual void display();
    virtual void draw() {}
    virtual bool hitTest(platform::Point /*point*/) { return false; }
    // Mouse handling: true when the cell took the event. A cell that wants hover events says so in
    // acceptsMouseMoves and then gets the moves, entries and exits.
    virtual bool trackMouse(const platform::Event& /*event*/) { return false; }
    virtual bool acceptsMouseMoves(const platform::Event& /*event*/) { return false; }
    virtual void mouseMoved(const platform::Event& /*event*/) {}
    virtual void mouseEntered(const platform::Event& /*event*/) {}
    virtual void mouseExited(const platform::Event& /*event*/) {}
    // A window location of an event in the cell's own space, through the hosting view.
    platform::Point convertEventLocation(const platform::Event& event);
    // What follows a press, looked at without taking it from the queue: the next left mouse-up or drag within
    // half a second of the press; none (a hold) when the button is still down after that with no release sent
    // before, or was released later by the events' own times, and for a press of no window.
    static std::optional<platform::Event> peekMouseUpOrDrag(const platform::Event& press);
    // A single press on a floating picture or comment: Control, Option or Command decline; Shift toggles the node
    // in the selection; a click selects it alone, unless it already is the only selected node (declined); a drag,
    // or a hold, selects it and starts the floating drag tool.
    bool trackFloatingPress(const platform::Event& event);

    // Accessibility (QXLayoutCell+Accessibility.cpp): an accessible cell is a layout item of its document view
    // with a title, a role description, a frame on the screen and a press that selects its branch.
    std::optional<std::string> ownAccessibilityCellRole() const {
        return m_accessibilityCellRole ? std::optional<std::string>(*m_accessibilityCellRole) : std::nullopt;
    }
    void setAccessibilityCellRole(std::optional<std::string> role) {
        m_accessibilityCellRole = role ? std::make_unique<std::string>(std::move(*role)) : nullptr;
    }
    // The own role, else the role of the cell's class; empty for none.
    std::string accessibilityCellRole() const;
    virtual bool isAccessibilityCellActive() { return m_accessibilityCellRole != nullptr; }
    virtual std::optional<std::string> accessibilityCellTitle() { return std::string(); }
    virtual std::string accessibilityRoleTitle();
    // The view that shows the context's cells.
    virtual platform::View* accessibilityDocumentView() const;
    // The cell's frame on the screen (y-up).
    virtual platform::Rect accessibilityScreenFrame();
    virtual std::vector<QXLayoutCell*> subCells() { return {}; }
    // The class name that selects the cell's role in the role map.
    virtual std::string accessibilityClassName() const { return "QXLayoutCell"; }
    static const std::map<std::string, std::string>& allCellRoles();
    static const std::map<std::string, std::string>& allRoleTitles();
    bool accessibilityIsIgnored() override { return !isAccessibilityCellActive(); }
    std::vector<std::string> accessibilityAttributeNames() override;
    platform::AccessibilityValue accessibilityAttributeValue(const std::string& attribute) override;
    bool accessibilityIsAttributeSettable(const std::string& attribute) override;
    void accessibilitySetValueForAttribute(const platform::AccessibilityValue& value,
                                           const std::string& attribute) override;
    std::vector<std::string> accessibilityActionNames() override;
    std::string accessibilityActionDescription(const std::string& action) override;
    void accessibilityPerformAction(const std::string& action) override;
    size_t accessibilityArrayAttributeCount(const std::string& attribute) override;
    int64_t accessibilityIndexOfChild(const platform::AccessibilityElement* child) override;
    platform::AccessibilityElement* accessibilityHitTest(platform::Point screenPoint) override;
    platform::AccessibilityElement* accessibilityFocusedUIElement() override;

protected:
    // The stored rectangles, for layout code that sets them directly.
    platform::Rect& storedFrame() { return m_frame; }
    platform::Rect& storedBounds() { return m_bounds; }
    void setHasValidLayout(bool valid) {
        m_hasValidLayout = valid;
        m_awaitsWholeLayout = m_awaitsWholeLayout && !valid;
    }
    void setAwaitsWholeLayout() { m_awaitsWholeLayout = true; }
    uint8_t layoutInProgress() const { return m_layoutInProgress; }
    void setLayoutInProgress(uint8_t value) { m_layoutInProgress = value; }
    void calculateTransform();

private:
    // style() before one is kept: found and kept.
    const std::shared_ptr<QXStyleNode>& findStyle() const;
    // A local point or size in canvas space.
    platform::Point pointInCanvas(platform::Point point);
    platform::Size sizeInCanvas(platform::Size size);
    QXLayoutContext* m_context;
    QXLayoutCell* m_parent;
    std::shared_ptr<QXNode> m_node;
    platform::Rect m_frame;
    platform::Rect m_bounds;
    // Made when first asked (a large map has cells whose place on the canvas nothing asks): the canvas position of
    // the local origin, which is all a cell placed by translations needs, or the transforms of the few cells placed
    // in a scaled one.
    struct Transforms {
        platform::AffineTransform localToCanvas;
        platform::AffineTransform canvasToLocal;
    };
    platform::Point m_canvasOffset;
    std::unique_ptr<Transforms> m_scaledTransforms;
    bool m_hasValidLayout = false;
    uint8_t m_layoutInProgress = 0;
    bool m_hasValidTransform = false;
    bool m_awaitsWholeLayout = false;
    // Set on few cells: none for the others.
    std::unique_ptr<std::string> m_accessibilityCellRole;
    mutable std::shared_ptr<QXStyleNode> m_style;
};

// Ends a cell held in a slot: invalidate() and forget it.
void QXDropCell(std::shared_ptr<QXLayoutCell>& slot);
template <class Cell> void QXDropCell(std::shared_ptr<Cell>& slot) {
    if (slot) {
        slot->invalidate();
        slot.reset();
    }
}
