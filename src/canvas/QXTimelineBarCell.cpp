/*
 * Draws the duration bar of a dated branch, selects the branch on a click and shows a delayed info
 * tag when the pointer rests on it. QXTimelineCell creates the bars, sorts them with compare() and
 * sets their frames; the fill comes back from it through the branch's timeline cell. The tag's
 * life hangs on m_showTooltipPosted: entering sets it, and leaving, invalidation or relayout go
 * through cleanupDelayedShows(), which cancels the pending request and hides the tag.
 */
#include "canvas/QXTimelineBarCell.h"

#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "canvas/QXSelection.h"
#include "canvas/QXTextMeasurer.h"
#include "canvas/QXTimelineBranchCell.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "utilities/HSDateTimeFormatter.h"

using platform::Color;
using platform::Rect;
using platform::Size;

// Null when the node is not a branch; the methods below allow for that.
QXBranchNode* QXTimelineBarCell::branchNode() const {
    return dynamic_cast<QXBranchNode*>(node());
}

// Bars without a begin date sort before dated ones, and at equal begins a bar without an end date
// sorts before one with an end. A begin date on this side also proves that `a` is not null.
int QXTimelineBarCell::compare(const QXTimelineBarCell& other) const {
    auto* a = branchNode();
    auto* b = other.branchNode();
    auto beginA = a ? a->beginDate() : std::nullopt, beginB = b ? b->beginDate() : std::nullopt;
    if (!beginA)
        return beginB ? -1 : 0;
    if (int order = beginA->compare(beginB); order != 0)
        return order;
    auto endA = a->endDate(), endB = b ? b->endDate() : std::nullopt;
    if (!endA)
        return endB ? -1 : 0;
    return endA->compare(endB);
}

std::string QXTimelineBarCell::titleText() const {
    auto* branch = branchNode();
    return branch ? branch->title() : std::string();
}

std::string QXTimelineBarCell::datesText() const {
    auto* branch = branchNode();
    auto* document = context() ? context()->documentNode() : nullptr;
    auto begin = branch ? branch->beginDate() : std::nullopt;
    // A begin date can come just from a branch, so past this test `branch` is not null.
    if (!document || !begin)
        return {};
    auto& formatter = document->timeScaleFormatter();
    std::string text = formatter.stringForObjectValue(*begin);
    if (auto end = branch->endDate())
        text += " - " + formatter.stringForObjectValue(*end);
    return text;
}

void QXTimelineBarCell::invalidate() {
    cleanupDelayedShows();
    QXLayoutCell::invalidate();
}

// A relayout may move the bar away from under the pointer, so a pending or visible tag goes first.
void QXTimelineBarCell::invalidateLayout() {
    cleanupDelayedShows();
    QXLayoutCell::invalidateLayout();
}

// Clearing first leaves at most one request pending. The flag is set at once, so it covers the
// waiting time as well as the visible tag.
void QXTimelineBarCell::mouseEntered(const platform::Event& event) {
    cleanupDelayedShows();
    m_showTooltipPosted = true;
    // The bar may be gone when the delay ends, so the request holds it weakly. The location is
    // copied because the event is just a reference; `this` is the key by which
    // cleanupDelayedShows() cancels.
    std::weak_ptr<QXLayoutCell> weak = shared_from_this();
    const platform::Point location = event.locationInWindow();
    platform::RunLoop::main().performAfterDelay(
        this,
        [weak, location] {
            if (auto cell = weak.lock())
                static_cast<QXTimelineBarCell*>(cell.get())->showTooltip(location);
        },
        0.5);
}

void QXTimelineBarCell::mouseExited(const platform::Event& /*event*/) {
    cleanupDelayedShows();
}

void QXTimelineBarCell::cleanupDelayedShows() {
    // Only a tag this bar asked for is taken away: every relayout comes through here.
    const bool posted = m_showTooltipPosted;
    m_showTooltipPosted = false;
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    if (auto* owner = context() ? context()->view() : nullptr; owner && posted)
        owner->hideInfoTag();
}

void QXTimelineBarCell::showTooltip(platform::Point windowLocation) {
    m_showTooltipPosted = true;
    auto* ctx = context();
    auto* owner = ctx ? ctx->view() : nullptr;
    const std::string title = titleText();
    if (!owner || title.empty())
        return;
    // No tag appears when the bar has been scrolled out of the visible area during the delay.
    const Rect visible = ctx->convertRectFromCell(bounds(), this).intersection(owner->visibleRect());
    if (visible.isEmpty())
        return;
    owner->hideInfoTag();
    owner->showInfoTag(title + " (" + datesText() + ")", {windowLocation.x + 8, windowLocation.y});
}

// draw() and trackMouse() use the same least width of 1, so a bar too narrow to be drawn takes no
// click.
bool QXTimelineBarCell::hitTest(platform::Point point) {
    Rect b = bounds();
    return b.size.width >= 1 && b.contains(point);
}

void QXTimelineBarCell::draw() {
    auto* graphics = platform::Graphics::current();
    auto* ctx = context();
    const Rect b = bounds();
    if (!graphics || !ctx || b.size.width < 1)
        return;
    auto own = style();
    // The fill is the group's shading, else the style's frame fill, else white. QXTimelineCell
    // registers the timeline branch cell for the node, which is how the bar finds its group.
    std::optional<Color> fill;
    if (auto* group = dynamic_cast<QXTimelineBranchCell*>(ctx->branchGroupCellForNode(node())))
        fill = group->shadingColor();
    if (!fill && own)
        fill = own->branchFrameFillColor();
    platform::Graphics::StateGuard guard(*graphics);
    graphics->setFillColor(fill.value_or(Color::whiteColor()));
    graphics->fillRect(b);
    platform::BezierPath outline = platform::BezierPath::withRect(b);
    if (ctx->hasKeyFocus() && isSelected()) {
        outline.setLineWidth(1.5);
        graphics->setStrokeColor(Color::rgb(0.22, 0.46, 0.84));
    } else {
        outline.setLineWidth(0.5);
        graphics->setStrokeColor(own ? own->branchFrameLineColor().value_or(Color::blackColor()) : Color::blackColor());
    }
    graphics->strokePath(outline);

    QXTextAttributes attributes;
    attributes.font = platform::Font::systemFont(9);
    attributes.foregroundColor = Color::blackColor();
    auto& measurer = ctx->textMeasurer();
    const std::string title = titleText(), dates = datesText();
    // An empty text has no lines and so no height; measuring a space keeps its row in the bar.
    const double titleHeight =
        measurer.layout(title.empty() ? " " : title, attributes, QXTextMeasurer::UnboundedWidth).usedSize().height;
    const double datesHeight =
        measurer.layout(dates.empty() ? " " : dates, attributes, QXTextMeasurer::UnboundedWidth).usedSize().height;
    const Rect area = b.insetBy(2, 1);
    // Also keeps the scale below from dividing by zero.
    if (titleHeight + datesHeight <= 0 || area.isEmpty())
        return;
    // Title above dates, squeezed or stretched to fill the text area; a line too long ends in an ellipsis.
    auto fitted = [&](std::string text) {
        auto width = [&](const std::string& t) {
            return measurer.layout(t, attributes, QXTextMeasurer::UnboundedWidth).usedSize().width;
        };
        if (width(text) <= area.size.width)
            return text;
        const std::string ellipsis = "\u2026";
        // Drops characters until the rest fits with the ellipsis. If nothing fits, the ellipsis
        // alone remains and the clipping cuts it.
        while (!text.empty() && width(text + ellipsis) > area.size.width) {
            // Drop the last whole character.
            size_t end = text.size() - 1;
            while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
                --end;
            text.resize(end);
        }
        return text + ellipsis;
    };
    // Clips before moving the origin, since `area` is in the cell's coordinates.
    graphics->clipToRect(area);
    graphics->translate(area.origin.x, area.origin.y);
    // Scales the height alone, so the widths checked in fitted() still hold. Two texts of 12 each
    // in an area 21 high are drawn at 0.875.
    graphics->scale(1, area.size.height / (titleHeight + datesHeight));
    // With y up, the dates fill 0 to datesHeight and the title stands on top of them.
    measurer.draw(fitted(title), attributes, QXTextMeasurer::UnboundedWidth, {0, datesHeight + titleHeight});
    measurer.draw(fitted(dates), attributes, QXTextMeasurer::UnboundedWidth, {0, datesHeight});
}

// Returns whether the press was used. Control, alternate and command presses are declined, and
// shift builds the new selection from the current one.
bool QXTimelineBarCell::trackMouse(const platform::Event& event) {
    auto* ctx = context();
    if (!ctx || bounds().size.width < 1 || event.type() != platform::EventType::LeftMouseDown)
        return false;
    const auto flags = event.modifierFlags();
    if (flags & (platform::ControlKeyMask | platform::AlternateKeyMask | platform::CommandKeyMask))
        return false;
    if (flags & platform::ShiftKeyMask)
        ctx->setSelection(QXSelection::selectionByTriggeringNode(ctx->selection(), nodePtr()));
    else
        ctx->setSelection(QXSelection::selectionWithNode(nodePtr()));
    return true;
}
