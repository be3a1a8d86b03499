/*
 * Builds, lays out and draws one branch of the map from its model node. Layout first calls reload,
 * which makes or drops the optional cells to match the node, then places the title row, the
 * picture, the shape and the task information, and keeps the results in m_boxFrame,
 * m_pictureInside, m_framed and m_showTaskInfo. Drawing reads these kept answers instead of
 * working them out again, so they must be written together at each layout. Optional cells live in
 * Parts, which stays null for a plain branch, so each accessor may return null. Display draws
 * shape and picture in an order that depends on where the picture lies, then the row cells, the
 * task information and the drop cell.
 */
#include "canvas/QXBranchCell.h"
#include "canvas/QXTimelineBranchCell.h"

#include "canvas/QXBranchGroupCell.h"
#include "canvas/QXIconsCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXNumberingCell.h"
#include "canvas/QXPictureCell.h"
#include "canvas/QXShapeDrawer.h"
#include "canvas/QXShapeInk.h"
#include "canvas/QXTaskInfoCell.h"
#include "canvas/QXTextCell.h"
#include "canvas/QXUnseenInk.h"
#include "model/QXBranchNode.h"
#include "model/QXDocumentNode.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"

#include <cmath>
#include <mutex>

using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The indicator images, loaded once and kept for the process; a map may be laid out on a worker thread.
const platform::Image& indicatorImage(const char* name) {
    // The lock covers both the lookup and the load, so two threads can't load the same image at
    // once. The returned reference outlives the lock because std::map never moves its entries and
    // nothing here erases one.
    static std::mutex mutex;
    static std::map<std::string, platform::Image> images;
    std::lock_guard lock(mutex);
    auto it = images.find(name);
    if (it != images.end())
        return it->second;
    auto image = platform::Image::named(name);
    if (!image)
        platform::assertionFailure(std::string("Invalid parameter not satisfying: _") + name);
    return images.emplace(name, *image).first->second;
}

constexpr const char* AttachmentsIndicator = "canvas_attachment_indicator";
constexpr const char* NoteIndicator = "canvas_branch_note_indicator";
constexpr const char* OutlineIndicator = "canvas_outline_indicator";

} // namespace

QXBranchCell::QXBranchCell(QXLayoutContext* context, QXLayoutCell* parent, std::shared_ptr<QXNode> node)
    : QXLayoutCell(context, parent, std::move(node)) {}

QXBranchCell::~QXBranchCell() = default;

QXBranchCell::Parts& QXBranchCell::parts() {
    if (!m_parts)
        m_parts = std::make_unique<Parts>();
    return *m_parts;
}

std::array<QXLayoutCell*, 9> QXBranchCell::contentCells() const {
    return {numberingCell(), iconsCell(),   m_titleCell.get(), attachmentsCell(), commentCell(),
            outlineCell(),   pictureCell(), dropCell(),        taskInfoCell()};
}

// The cells that stand in one line with the title and are moved together by the layout. The
// picture, the drop cell and the task information are placed on their own, so they are not listed.
std::array<QXLayoutCell*, 6> QXBranchCell::rowCells() const {
    return {iconsCell(), numberingCell(), m_titleCell.get(), attachmentsCell(), commentCell(), outlineCell()};
}

// Gives the title first, then the picture, comment, icons and attachments that exist. Numbering,
// outline, drop and task information cells are not part of this list, though contentCells has
// them.
std::vector<std::shared_ptr<QXLayoutCell>> QXBranchCell::subcells() const {
    std::vector<std::shared_ptr<QXLayoutCell>> list;
    if (m_titleCell)
        list.push_back(m_titleCell);
    if (m_parts)
        for (std::shared_ptr<QXLayoutCell> cell : std::initializer_list<std::shared_ptr<QXLayoutCell>>{
                 m_parts->picture, m_parts->comment, m_parts->icons, m_parts->attachments})
            if (cell)
                list.push_back(cell);
    return list;
}

QXBranchGroupCell* QXBranchCell::branchGroupCell() const {
    return dynamic_cast<QXBranchGroupCell*>(parent());
}

void QXBranchCell::setDropCell(const std::shared_ptr<QXLayoutCell>& cell) {
    // Setting the cell already held must stop here, as the next step drops the held one. A null
    // cell only clears the slot and doesn't cause Parts to be made.
    if (cell.get() == dropCell())
        return;
    dropPart(&Parts::drop);
    if (cell)
        parts().drop = cell;
}

bool QXBranchCell::isPictureInsideBounds() {
    // Laid out, the answer the layout placed the picture by: drawing asks it of every branch.
    if (!needsLayout())
        return m_pictureInside;
    // A branch without a style counts as position 0, so its picture is inside only at level 0 or
    // in a timeline layout.
    const auto& own = style();
    return isPictureInsideBoundsForPosition(own ? own->branchPicturePosition() : 0);
}

bool QXBranchCell::hasFrameType() const {
    const auto& own = style();
    return own && own->branchFrameType() != 0;
}

// The two low bits decide first: 2 forces the picture inside, 1 and 3 force it outside. With both
// clear, it is inside at level 0, in a timeline layout, or when bit 8 is set. So 8 gives inside, 9
// gives outside, and 4 depends on the level and the layout alone.
bool QXBranchCell::isPictureInsideBoundsForPosition(int32_t position) {
    auto* branch = static_cast<QXBranchNode*>(node());
    switch (position & 3) {
    case 2:
        return true;
    case 1:
    case 3:
        return false;
    default:
        return (branch && branch->level() == 0) || (context() && context()->isTimelineLayout()) || (position & 8);
    }
}

// Brings the cells in line with the node without placing them. Cells that still apply are kept, so
// calling it at every layout doesn't rebuild them. The title cell is made once and stays.
void QXBranchCell::reload() {
    auto* branch = static_cast<QXBranchNode*>(node());
    PLATFORM_PARAMETER_ASSERT(branch);
    auto* ctx = context();
    auto* document = branch->documentNode();
    if (!numberingCell() && document && document->documentNumbering() != 0)
        parts().numbering = std::make_shared<QXNumberingCell>(ctx, this, nodePtr());
    if (!m_titleCell)
        m_titleCell = std::make_shared<QXTextCell>(ctx, this, nodePtr());
    const auto& picture = branch->picture();
    if ((ctx->isTimelineLayout() && branch->level() == 0) || !picture) {
        // A level 0 branch gets no picture cell in a timeline layout, even if its node has a
        // picture.
        dropPart(&Parts::picture);
    } else if (!pictureCell() || pictureCell()->node() != picture.get()) {
        // The cell is tied to one picture node, so a different node needs a new cell. The old one
        // is dropped before the new one is stored and registered with the context under the
        // picture's node.
        dropPart(&Parts::picture);
        parts().picture = std::make_shared<QXPictureCell>(ctx, this, picture);
        ctx->setCellForNode(parts().picture, picture.get());
    }
    if (!branch->icons().empty()) {
        if (!iconsCell())
            parts().icons = std::make_shared<QXIconsCell>(ctx, this, nodePtr());
    } else {
        dropPart(&Parts::icons);
    }
    if ((ctx->drawMask() & QXDrawObjectIndicator) && branch->referencesCount() != 0) {
        if (!attachmentsCell())
            parts().attachments = std::make_shared<QXLayoutCell>(ctx, this, nodePtr());
        // The result isn't used: the call puts the image in the cache before drawing asks for it.
        // The frame is a fixed 20 by 20, whatever the image's size.
        indicatorImage(AttachmentsIndicator);
        attachmentsCell()->setFrame({0, 0, 20, 20});
    } else {
        dropPart(&Parts::attachments);
    }
    if ((ctx->drawMask() & QXDrawCommentIndicator) && branch->comment()) {
        if (!commentCell())
            parts().comment = std::make_shared<QXLayoutCell>(ctx, this, nodePtr());
        // The height is fixed at 16 and the width follows the image's proportions, rounded down:
        // an image of 30 by 24 gives 20 by 16.
        Size size = indicatorImage(NoteIndicator).size();
        commentCell()->setFrame({0, 0, std::floor(size.width * 16 / size.height), 16});
    } else {
        dropPart(&Parts::comment);
    }
    // The outline indicator needs a timeline layout, a style that asks for it and at least one
    // sub-branch. Its size comes from the image alone, so it is set only when the cell is made.
    if (const auto& own = style();
        ctx->isTimelineLayout() && own && own->documentLayoutTimelineLevelDisplay() && !branch->branches().empty()) {
        if (!outlineCell()) {
            parts().outline = std::make_shared<QXLayoutCell>(ctx, this, nodePtr());
            Size size = indicatorImage(OutlineIndicator).size();
            outlineCell()->setFrame({0, 0, std::floor(size.width * 10 / size.height), 10});
        }
    } else {
        dropPart(&Parts::outline);
    }
}

// Works in the cell's own space, with y growing upwards: the title's lower left corner starts at y
// 0 and the row grows to the right from x 0. Only the size of the stored frame is written, and its
// origin is left as it was. Without a node the bounds and size stay empty.
void QXBranchCell::layout() {
    storedBounds() = Rect();
    storedFrame().size = Size();
    auto* branch = static_cast<QXBranchNode*>(node());
    if (!branch)
        return;
    // Must come before anything below reads a cell, since it makes the title cell and may replace
    // the picture cell.
    reload();
    // Read before the cells below are laid out: the kept style is not held across their layouts.
    const auto& own = style();
    const float tw = own->branchTextWidth();
    const int32_t picturePosition = own->branchPicturePosition();
    const int32_t frameType = own->branchFrameType();
    // The title reads it with its text, from the same style.
    const float minLen = m_titleCell->branchMinLength();
    // A text width under 1 counts as not set and gives 400, and the minimum length wins over a
    // smaller width. With a minimum of 120, a width of 0 gives 400 and a width of 100 gives 120.
    float W = std::max(minLen, tw < 1 ? 400.0f : tw);
    // These two bits choose the side: 0 and 4 put the picture above the title, 8 to its left and
    // 12 to its right.
    const int32_t position = picturePosition & 12;
    const bool above = position == 0 || position == 4;
    const bool inside = isPictureInsideBoundsForPosition(picturePosition);
    m_pictureInside = inside;
    Size pic = pictureCell() ? pictureCell()->frame().size : Size();
    if (above && pic.width > W)
        W = float(pic.width);
    W = std::ceil(W);
    auto sizeOf = [](QXLayoutCell* cell) { return cell ? cell->frame().size : Size(); };

    // The box is no wider than the text needs, plus 2, and the text counts for 700 at most. With W
    // at 400, a text 150.3 wide gives a box of 153, and one 900 wide gives 400, leaving the rest
    // to wrapping.
    double t = std::min<double>(m_titleCell->cellTextSize().width + 2, 700);
    double boxW = W > t ? std::ceil(t) : W;
    m_titleCell->setBoxSize({boxW, 700});
    Size title = m_titleCell->frame().size;
    // Only with a set text width is a narrower title stretched to its box. The size is read again,
    // because everything after it is placed by the title's width.
    if (tw >= 1 && title.width < boxW) {
        m_titleCell->setFrame({0, 0, boxW, title.height});
        title = m_titleCell->frame().size;
    }
    const double H = title.height;

    double x = 0;
    // Icons and numbering before the title, indicators after it: parts, which most branches have none of.
    if (m_parts) {
        if (Size icons = sizeOf(iconsCell()); icons.width > 0) {
            // Icons are centred on the title's height, while the numbering below is lined up with
            // the title's top edge.
            iconsCell()->setOrigin({x, std::floor((H - icons.height) / 2)});
            x += icons.width;
        }
        if (Size number = sizeOf(numberingCell()); number.width > 0) {
            numberingCell()->setOrigin({x, H - number.height});
            x += number.width;
        }
    }
    if (title.width > 0) {
        m_titleCell->setOrigin({x, 0});
        x += title.width;
    }
    if (m_parts)
        for (QXLayoutCell* indicator : {commentCell(), attachmentsCell(), outlineCell()}) {
            Size size = sizeOf(indicator);
            if (size.width <= 0)
                continue;
            // Each visible indicator gets a gap of 1 before it. Cells of no width are passed over
            // and add no gap.
            x += 1;
            indicator->setOrigin({x, H > 0 ? std::floor((H - size.height) / 2) : 0});
            x += size.width;
        }
    if (pic.width > 0) {
        // Above the title, the picture is centred over the whole row, so a wide one starts left of
        // it: a row of 100 and a picture of 160 give x -30. On the left it ends at x 0, and on the
        // right it starts where the row ends.
        if (above)
            pictureCell()->setOrigin({std::ceil((x - pic.width) / 2), H});
        else if (position == 8)
            pictureCell()->setOrigin({-pic.width, std::ceil((H - pic.height) / 2)});
        else
            pictureCell()->setOrigin({x, std::ceil((H - pic.height) / 2)});
    }
    Rect box;
    // Most branches have a title alone: their other cells are parts.
    if (!m_parts)
        box = box.united(m_titleCell->frame());
    else
        for (QXLayoutCell* cell : rowCells())
            if (cell)
                box = box.united(cell->frame());
    auto shiftRow = [&](double s) {
        for (QXLayoutCell* cell : rowCells())
            if (cell)
                cell->setOrigin({cell->origin().x + s, cell->origin().y});
    };
    const bool shaped = frameType != 0;
    m_framed = shaped;
    Rect bounds;
    // An inside picture is joined to the row before the frame and the padding are added, so the
    // shape encloses both. The box and the bounds are then the same rectangle.
    if (inside) {
        // A row shorter than the minimum length is centred in it: 60 in a minimum of 100 moves
        // right by 20. The picture isn't part of the row and stays where it is.
        if (minLen > box.size.width) {
            shiftRow(std::floor((minLen - box.size.width) / 2));
            box.size.width = minLen;
        }
        bounds = pictureCell() ? box.united(pictureCell()->frame()) : box;
        if (shaped)
            bounds = QXShapeDrawer::frameRectForContentRect(bounds, frameType);
        // Negative insets grow the rectangle on each side: by 20 and 14 at level 0, by 3 and 6 at
        // other levels.
        bounds = branch->level() == 0 ? bounds.insetBy(-20, -14) : bounds.insetBy(-3, -6);
        box = bounds;
    } else {
        // With the picture outside, the shape is made from the row alone, and here the padding
        // goes on before the frame. Even a frameless branch therefore has the 3 and 6 around its
        // row.
        box = box.insetBy(-3, -6);
        if (shaped)
            box = QXShapeDrawer::frameRectForContentRect(box, frameType);
        if (box.size.width < minLen) {
            shiftRow(std::floor((minLen - box.size.width) / 2));
            box.size.width = minLen;
        }
        bounds = box;
        if (pictureCell()) {
            // Replaces the y given earlier: an outside picture stands 2 above the finished box,
            // whichever side was chosen, and keeps its x. This has to wait until the box has its
            // final height.
            pictureCell()->setOrigin({pictureCell()->origin().x, box.origin.y + box.size.height + 2});
            bounds = bounds.united(pictureCell()->frame());
        }
        // The box takes the full width of box and picture together but keeps its own height, so
        // the picture still stands outside it.
        box.origin.x = bounds.origin.x;
        box.size.width = bounds.size.width;
    }
    if (branch->shouldShowInfo()) {
        m_showTaskInfo = true;
        // Made the first time the branch shows its task information: most branches never do.
        if (!taskInfoCell())
            parts().taskInfo = std::make_shared<QXTaskInfoCell>(context(), this, nodePtr());
        Size info = taskInfoCell()->frame().size;
        // The strip is centred under the box, or starts at its left edge when it is as wide or
        // wider. A box at x -3 that is 106 wide puts a strip of 40 at x 30, and the gap of 4 is
        // matched in bodyFrame.
        double ix = box.origin.x + (box.size.width > info.width ? std::ceil((box.size.width - info.width) / 2) : 0);
        taskInfoCell()->setOrigin({ix, box.origin.y - info.height - 4});
        bounds = bounds.united(taskInfoCell()->frame());
        box.origin.x = bounds.origin.x;
        box.size.width = bounds.size.width;
    } else {
        m_showTaskInfo = false;
    }
    m_boxFrame = box;
    storedBounds() = bounds;
    storedFrame().size = bounds.size;
}

// Gives the bounds without the task information strip and its gap of 4: bounds 100 high with a
// strip of 20 give 76, measured up from the bottom of the box. An outside picture is still
// included, which is how this differs from the box frame.
Rect QXBranchCell::bodyFrame() {
    Rect b = bounds();
    if (taskInfoCell() && m_showTaskInfo) {
        double h = taskInfoCell()->frame().size.height;
        if (h > 0)
            return {m_boxFrame.origin.x, m_boxFrame.origin.y, b.size.width, b.size.height - (h + 4)};
    }
    return b;
}

void QXBranchCell::invalidate() {
    // Holds a reference to this cell until the end, so that it can't be destroyed halfway while
    // its cells and its base are being invalidated. The delayed calls aimed at it are cancelled
    // first.
    auto keep = shared_from_this();
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    for (QXLayoutCell* cell : contentCells())
        if (cell)
            cell->invalidate();
    QXLayoutCell::invalidate();
}

void QXBranchCell::invalidateLayout() {
    if (awaitsWholeLayout())
        return;
    // Set before the base and the content cells are called, so that a call coming back to this
    // cell returns at the check above instead of going round again.
    setAwaitsWholeLayout();
    QXLayoutCell::invalidateLayout();
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    for (QXLayoutCell* cell : contentCells())
        if (cell)
            cell->invalidateLayout();
}

void QXBranchCell::transformDidInvalidate() {
    for (QXLayoutCell* cell : contentCells())
        if (cell)
            cell->invalidateTransform();
}

void QXBranchCell::display() {
    const bool inside = isPictureInsideBounds();
    {
        // Keeps one answer for the whole drawing of shape and picture, which shapeFrame reads. The
        // guard clears it at the end of the scope, also when an exception leaves it, so later
        // callers ask afresh.
        m_displayedInside = inside;
        struct Forget {
            std::optional<bool>& inside;
            ~Forget() { inside.reset(); }
        } forget{m_displayedInside};
        // An inside picture lies on the shape, so the shape must be drawn first or its fill would
        // cover the picture. An outside picture is drawn before the shape.
        if (inside)
            displayOwn();
        if (pictureCell())
            pictureCell()->display();
        if (!inside)
            displayOwn();
    }
    // Texts and icons draw within their bounds: one too small to change any pixel of a bitmap is not drawn.
    auto* own = context();
    const double viewScale = own ? QXCanvasViewScale(*own) : 1;
    // Only the size of a cell's box in the canvas counts. A cell of this one drawn at its own size has the scale of
    // this cell's transform: its own, which a first display would compute, is needed only for drawing it.
    const auto unseen = [&](QXLayoutCell& cell) {
        const Rect bounds = cell.bounds();
        if (cell.parent() == this && bounds.size == cell.frame().size)
            return QXInkIsUnseen({{0, 0}, convertSizeToCell(bounds.size, nullptr)}, 0, viewScale);
        return QXInkIsUnseen(cell.convertRectToCell(bounds, nullptr), 0, viewScale);
    };
    for (QXLayoutCell* cell : {static_cast<QXLayoutCell*>(numberingCell()),
                               static_cast<QXLayoutCell*>(m_titleCell.get()), static_cast<QXLayoutCell*>(iconsCell())})
        if (cell && !(own && unseen(*cell)))
            cell->display();
    if (m_showTaskInfo && taskInfoCell())
        taskInfoCell()->display();
    if (dropCell())
        dropCell()->display();
}

// Chooses the whole body when the picture is inside, and otherwise the box without the picture.
// The shading colour of a timeline parent is used as the fill only with the picture inside and no
// fill colour set in the style's own attributes.
Rect QXBranchCell::shapeFrame(const QXStyleNode& own, QXShapeAttributes& attributes) {
    attributes.level = static_cast<QXBranchNode*>(node())->level();
    const bool inside = m_displayedInside ? *m_displayedInside : isPictureInsideBounds();
    if (auto* timelineCell = inside ? dynamic_cast<QXTimelineBranchCell*>(parent()) : nullptr;
        timelineCell && !own.attributes().contains("branch.frame.fill.bgcolor1"))
        attributes.fill = timelineCell->shadingColor();
    return inside ? bodyFrame() : m_boxFrame;
}

void QXBranchCell::displayOwn() {
    // A shape drawn as one averaged pixel, with nothing over it, needs no state of its own to be drawn in.
    auto* ink = context() ? context()->shapeInk() : nullptr;
    // The short way is open only when draw would add nothing to the shape: a highlight or any of
    // the three indicators rules it out. The transforms are passed along because the base display,
    // which would set up the cell's own, is skipped. If the ink declines, the normal display
    // follows.
    if (ink && node() && !isHighlighted() && !attachmentsCell() && !commentCell() && !outlineCell() &&
        platform::Graphics::current()) {
        if (const auto& own = style()) {
            QXShapeAttributes attributes;
            const Rect shape = shapeFrame(*own, attributes);
            const platform::AffineTransform transforms[] = {context()->transCanvasToView(), transLocalToCanvas()};
            if (ink->drawAveraged(shape, own.get(), attributes, transforms))
                return;
        }
    }
    QXLayoutCell::display();
}

void QXBranchCell::draw() {
    auto own = style();
    auto* branch = static_cast<QXBranchNode*>(node());
    auto* graphics = platform::Graphics::current();
    if (!own || !branch || !graphics)
        return;
    QXShapeAttributes attributes;
    const Rect shape = shapeFrame(*own, attributes);
    auto* ink = context() ? context()->shapeInk() : nullptr;
    if (!ink || !ink->drawAveraged(shape, own.get(), attributes))
        QXShapeDrawer::drawShapeWithFrame(shape, own.get(), attributes);
    // The highlight goes over the shape but under the indicators, and covers the whole body,
    // including an outside picture.
    if (isHighlighted()) {
        graphics->setFillColor(platform::Color::rgb(0.22, 0.46, 0.84, 0.3));
        graphics->fillRect(bodyFrame());
    }
    graphics->setImageInterpolation(platform::ImageInterpolation::High);
    const std::pair<QXLayoutCell*, const char*> indicators[] = {
        {attachmentsCell(), AttachmentsIndicator}, {commentCell(), NoteIndicator}, {outlineCell(), OutlineIndicator}};
    for (const auto& [cell, name] : indicators) {
        if (!cell)
            continue;
        // Undoes the translation after each indicator. Without it the offsets would add up, and
        // the second indicator would be moved by the first one's origin too.
        platform::Graphics::StateGuard guard(*graphics);
        Rect frame = cell->frame();
        graphics->translate(frame.origin.x, frame.origin.y);
        indicatorImage(name).drawInRect({0, 0, frame.size.width, frame.size.height});
    }
    graphics->setImageInterpolation(platform::ImageInterpolation::Default);
}
