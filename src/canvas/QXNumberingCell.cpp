/*
 * Measures and draws the number shown for a branch. The text is made and laid out on the first
 * request after an invalidation and then kept with its unwrapped size, which sizing and drawing
 * read back. The cell's own style gives the attributes and the minimum width, while the number
 * comes from the document's style. Layout writes the bounds and the frame's size but leaves the
 * frame's origin alone.
 */
#include "canvas/QXNumberingCell.h"

#include "canvas/QXLayoutContext.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/graphics/Graphics.h"

#include <cmath>

using platform::Rect;
using platform::Size;

void QXNumberingCell::ensureText() {
    if (m_validTextLayout || !context())
        return;
    // Set before the node is checked, so a node that is no branch is not asked again until
    // invalidateLayout(). Without a context nothing is marked, and the next call tries again.
    m_validTextLayout = true;
    auto* n = node();
    if (!n || !n->isBranch())
        return;
    auto own = style();
    m_attributes = own ? own->branchTextAttributes() : QXTextAttributes();
    auto documentStyle = context()->styleForNode(context()->documentNode());
    m_text = documentStyle ? documentStyle->documentBranchNumberForNode(n).value_or(std::string()) : std::string();
    m_lines = context()->textMeasurer().layout(m_text, m_attributes, 1200);
    Size used = m_lines.usedSize();
    m_textSize = {std::ceil(used.width), std::ceil(used.height)};
    m_lineBreak = 2;
}

Size QXNumberingCell::cellTextSize() {
    ensureText();
    return m_textSize;
}

Size QXNumberingCell::cellSize() {
    ensureText();
    auto own = style();
    if (!own || !context())
        return {};
    double c = std::max<double>(m_textSize.width, own->documentBranchMinLength());
    Size fragments = m_lines.fragmentSize(c);
    double w = std::ceil(fragments.width), h = std::ceil(fragments.height);
    // The enlargement comes after the first rounding: 21 by 15 becomes 28 + 10 = 38 by 20.
    if (context()->isWindowsCompatibleLayout()) {
        w = std::ceil(w * 1.3) + 10;
        h = std::ceil(h * 1.3);
    }
    return {w, h};
}

void QXNumberingCell::setBoxSize(Size size) {
    // Rounding comes before the comparison, so a change from 40.2 to 40.7, both 41, causes no new
    // layout.
    Size rounded{std::ceil(size.width), std::ceil(size.height)};
    if (rounded == m_boxSize)
        return;
    m_boxSize = rounded;
    layout();
}

void QXNumberingCell::layout() {
    Size size = cellSize();
    storedBounds() = Rect({0, 0}, size);
    storedFrame().size = size;
}

void QXNumberingCell::invalidateLayout() {
    QXLayoutCell::invalidateLayout();
    m_validTextLayout = false;
}

void QXNumberingCell::setDrawsText(bool flag) {
    m_disableDrawing = !flag;
    setNeedsDisplay();
}

void QXNumberingCell::draw() {
    auto* graphics = platform::Graphics::current();
    ensureText();
    if (m_disableDrawing || m_text.empty() || !graphics || !context())
        return;
    Rect b = bounds();
    if (m_attributes.backgroundColor) {
        graphics->setFillColor(*m_attributes.backgroundColor);
        graphics->fillRect(b.insetBy(-1, 0));
    }
    context()->textMeasurer().draw(m_text, m_attributes, b.size.width, {b.origin.x, b.maxY()});
}

QXResizingState QXNumberingCell::resizing_state() {
    auto own = style();
    return own ? textResizingState(*own) : QXResizingState();
}

void QXNumberingCell::resizing_setState(const QXResizingState& state) {
    if (auto own = style())
        applyResizingState(*own, state);
}

void QXNumberingCell::resizing_setFrame(const Rect& r, int tracksX, int tracksY) {
    auto own = style();
    if (!own)
        return;
    // Read before the style is written, because the offset is moved relative to where the cell
    // stood.
    Rect frame = this->frame();
    own->setCommentTextWidth(float(std::max(30.0, r.size.width)));
    moveTargetOffset(*own, r.origin, frame.origin, tracksX, tracksY, {}, true);
}
