/*
 * Sizes, draws and resizes the picture of a branch or a floating picture. On screen it draws from
 * a scaled copy, which is replaced after a short delay once the wanted size no longer fits it;
 * elsewhere it uses the full image. Layout, drawing and resizing take the size from the style,
 * fitted to the image when proportions are kept. Presses concern floating pictures alone, since a
 * picture inside a branch takes no hits.
 */
#include "canvas/QXPictureCell.h"

#include "canvas/QXBranchCell.h"
#include "canvas/QXLayoutContext.h"
#include "canvas/QXLayoutContextOwner.h"
#include "model/QXPictureNode.h"
#include "model/QXStyleNode.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Event.h"

#include <algorithm>
#include <cmath>

using platform::Point;
using platform::Rect;
using platform::Size;

QXPictureCell::~QXPictureCell() {
    // The delayed refresh is registered under this address, so it is withdrawn before the address
    // stops being valid.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::optional<platform::Image> QXPictureCell::imageForSize(Size pixels) {
    auto* graphics = platform::Graphics::current();
    auto* picture = static_cast<QXPictureNode*>(node());
    if (!picture)
        return std::nullopt;
    if (graphics && !graphics->isDrawingToScreen())
        return picture->image();
    double w = pixels.width, h = pixels.height;
    if (w < 4 || h < 4)
        return std::nullopt;
    if (m_cachedImg) {
        Size c = m_cachedImg->size();
        // The copy may be larger than needed but never smaller: one 150 wide serves requests above
        // 75 and up to 150. Both sides must fit, otherwise a new copy is due.
        if (w <= c.width && c.width < 2 * w && h <= c.height && c.height < 2 * h)
            return m_cachedImg;
    }
    // Noted on each miss, even while a refresh is waiting, so that the delayed rendering uses the
    // latest size and not the one that started the wait.
    m_cacheImageSize = {w, h};
    if (m_cachedImg) {
        // During a zoom many sizes miss in a row. The flag lets one request stand for them, and
        // the old copy is drawn, scaled, until it runs.
        if (!m_pendingCache) {
            // The request holds the cell weakly, so waiting does not prolong the cell's life and a
            // late call finds nothing to do.
            std::weak_ptr<QXLayoutCell> weak = weak_from_this();
            platform::RunLoop::main().performAfterDelay(
                this,
                [weak] {
                    if (auto self = std::static_pointer_cast<QXPictureCell>(weak.lock()))
                        self->updateCacheImage();
                },
                0.1);
            m_pendingCache = true;
        }
        return m_cachedImg;
    }
    updateCacheImage();
    return m_cachedImg;
}

void QXPictureCell::updateCacheImage() {
    // Cleared before the image is looked up, so a picture without one does not block later
    // refreshes. In that case the previous copy stays.
    m_pendingCache = false;
    auto* picture = static_cast<QXPictureNode*>(node());
    auto image = picture ? picture->image() : std::nullopt;
    if (!image)
        return;
    m_cachedImg = platform::Image::withSize(m_cacheImageSize, false, [&](const Rect& rect) {
        auto* graphics = platform::Graphics::current();
        if (graphics)
            graphics->setImageInterpolation(platform::ImageInterpolation::High);
        image->drawInRect(rect, {}, platform::CompositingOperation::Copy, 1);
        if (graphics)
            graphics->setImageInterpolation(platform::ImageInterpolation::Default);
    });
    setNeedsDisplay();
}

void QXPictureCell::purgeCache() {
    // A waiting refresh would otherwise fill the cache again right after the purge.
    platform::RunLoop::main().cancelPreviousPerformRequests(this);
    m_pendingCache = false;
    m_cachedImg.reset();
}

bool QXPictureCell::isFloating() const {
    return node() && node()->isFloating();
}

void QXPictureCell::layout() {
    auto own = style();
    auto* picture = static_cast<QXPictureNode*>(node());
    if (!own || !picture)
        return;
    Size size = own->pictureSize();
    if (own->pictureKeepAspect())
        size = picture->adjustSize(size);
    size = {std::ceil(size.width), std::ceil(size.height)};
    storedBounds() = Rect({0, 0}, size);
    storedFrame().size = size;
    // A floating picture without a target is placed by its style's offset. In the other cases the
    // origin is not written here.
    if (isFloating() && !picture->floatingTargetNode())
        storedFrame().origin = own->floatingTargetOffset();
}

void QXPictureCell::invalidateLayout() {
    QXLayoutCell::invalidateLayout();
    // A branch's size depends on its picture, so the change is passed up. A branch already marked
    // is skipped.
    if (!isFloating())
        if (auto* branch = dynamic_cast<QXBranchCell*>(parent()); branch && !branch->needsLayout())
            branch->invalidateLayout();
}

bool QXPictureCell::isVisible() {
    // A floating picture attached to a branch is hidden together with it, also when the branch has
    // no cell at all.
    if (isFloating() && context())
        if (auto* target = static_cast<QXPictureNode*>(node())->floatingTargetNode()) {
            auto* cell = context()->branchCellForNode(target);
            if (!cell || !cell->isVisible())
                return false;
        }
    return QXLayoutCell::isVisible();
}

bool QXPictureCell::hitTest(Point point) {
    return isFloating() && bounds().contains(point);
}

Size QXPictureCell::adjustSizeForImageSize(Size size, std::optional<Size> imageSize, bool tracksX, bool tracksY) {
    double w = std::clamp(size.width, 16.0, 1000.0), h = std::clamp(size.height, 16.0, 1000.0);
    // Without usable image dimensions the clamped size is returned as it is, which also keeps the
    // divisions below from meeting zero.
    if (!imageSize || imageSize->width <= 0 || imageSize->height <= 0)
        return {w, h};
    double iw = imageSize->width, ih = imageSize->height;
    float sx = float(w / iw), sy = float(h / ih);
    // The dragged side decides, and a corner takes the mean. An image of 400 by 200 asked for 200
    // by 200 has scales 0.5 and 1: dragging a vertical edge gives 200 by 100, a corner 300 by 150.
    float scale = tracksX && !tracksY ? sx : (tracksY && !tracksX ? sy : (sx + sy) / 2);
    w = std::ceil(iw * scale);
    h = std::ceil(scale * ih);
    // Scaling can push the short side under the minimum again. An image of 400 by 20 at scale 0.25
    // would be 5 high, so it becomes 16 high and 320 wide.
    if (h < 16) {
        h = 16;
        w = std::ceil(iw / ih * 16);
    } else if (w < 16) {
        w = 16;
        h = std::ceil(ih / iw * 16);
    }
    return {w, h};
}

Size QXPictureCell::adjustSize(Size size, bool tracksX, bool tracksY) {
    auto* picture = static_cast<QXPictureNode*>(node());
    std::optional<Size> imageSize;
    if (picture)
        if (auto image = picture->image())
            imageSize = image->size();
    return adjustSizeForImageSize(size, imageSize, tracksX, tracksY);
}

void QXPictureCell::draw() {
    auto own = style();
    auto* picture = static_cast<QXPictureNode*>(node());
    auto* graphics = platform::Graphics::current();
    if (!own || !picture || !graphics || !context())
        return;
    Size size = own->pictureSize();
    if (own->pictureKeepAspect())
        size = picture->adjustSize(size);
    Size pixels = context()->convertSizeFromCell(size, this);
    // The cache compares extents, so the signs a conversion may produce are dropped first.
    auto image = imageForSize({std::abs(pixels.width), std::abs(pixels.height)});
    if (!image)
        return;
    Rect b = bounds();
    // Centres the picture in the bounds, with the offset rounded up: a spare width of 1 moves it
    // by 1, not 0.5.
    Rect D(b.origin.x + std::ceil((b.size.width - size.width) / 2),
           b.origin.y + std::ceil((b.size.height - size.height) / 2), size.width, size.height);
    float opacity = own->pictureOpacity();
    bool selected = isSelected();
    // A picture inside a branch is shown as selected when its branch is.
    if (!isFloating())
        if (auto* branch = dynamic_cast<QXBranchCell*>(parent()))
            selected = selected || branch->isSelected();
    platform::Graphics::StateGuard guard(*graphics);
    if (!selected) {
        graphics->setImageInterpolation(platform::ImageInterpolation::High);
        image->drawInRect(D, {}, platform::CompositingOperation::SourceOver, opacity);
    } else {
        // The tint is laid down first, cut to the image's shape by DestinationIn, and then the
        // image is put beneath it by DestinationOver. These modes act on what is already drawn, so
        // without a layer of its own the canvas below would take part. The fainter the picture,
        // the stronger the tint: opacity 0.4 gives it alpha 0.2.
        graphics->beginTransparencyLayer();
        Size pixel = currentPixelSize();
        graphics->setFillColor(platform::Color::rgb(0.22, 0.46, 0.84, (1 - opacity) / 3));
        graphics->fillRect(D.insetBy(pixel.width, pixel.height));
        graphics->setImageInterpolation(platform::ImageInterpolation::None);
        image->drawInRect(D, {}, platform::CompositingOperation::DestinationIn, 1);
        graphics->setImageInterpolation(platform::ImageInterpolation::High);
        image->drawInRect(D, {}, platform::CompositingOperation::DestinationOver, opacity);
        graphics->endTransparencyLayer();
    }
    graphics->setImageInterpolation(platform::ImageInterpolation::Default);
}

QXResizingState QXPictureCell::resizing_state() {
    auto own = style();
    if (!own)
        return {};
    return {own->floatingTargetOffset(), std::nullopt, own->pictureSize()};
}

void QXPictureCell::resizing_setState(const QXResizingState& state) {
    if (auto own = style())
        applyResizingState(*own, state);
}

void QXPictureCell::resizing_setFrame(const Rect& r, int tracksX, int tracksY) {
    auto own = style();
    if (!own)
        return;
    const bool keep = own->pictureKeepAspect();
    Size size = keep ? adjustSize(r.size, tracksX != 0, tracksY != 0) : r.size;
    Rect frame = this->frame();
    own->setPictureSize(size);
    // The fitted size can differ from the dragged one, and the move has to allow for that. A drag
    // to 200 by 200 fitted to 200 by 100 gives a correction of 0 by -100.
    Size correction = keep ? Size{size.width - r.size.width, size.height - r.size.height} : Size{};
    moveTargetOffset(*own, r.origin, frame.origin, tracksX, tracksY, correction, false);
}

bool QXPictureCell::trackMouse(const platform::Event& event) {
    if (!isFloating() || event.type() != platform::EventType::LeftMouseDown || !context())
        return false;
    // A double press on a picture without an image is not used up here and goes on as an ordinary
    // press.
    if (event.clickCount() == 2 && showQuickView(*static_cast<QXPictureNode*>(node()), this))
        return true;
    return trackFloatingPress(event);
}

bool QXPictureCell::showQuickView(QXPictureNode& picture, QXLayoutCell* from) {
    QXLayoutContext* ctx = from->context();
    auto image = picture.image();
    if (!ctx || !image)
        return false;
    const Rect rect = ctx->convertRectFromCell(from->bounds(), from);
    // Without a view nothing opens, yet the result is still true, so the caller treats the press
    // as handled.
    if (QXLayoutContextOwner* owner = ctx->view()) {
        auto target = picture.targetValue();
        if (picture.targetLocation() == QXTargetFile && std::holds_alternative<std::string>(target))
            owner->showQuickViewWithPath(std::get<std::string>(target), rect);
        else
            owner->showQuickViewWithImage(*image, rect);
    }
    return true;
}
