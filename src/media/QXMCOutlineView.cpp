/*
 * Draws the outline's rows and decides which context menu a right click opens. A right click goes
 * through menuForEvent, which settles the selection and picks the menu, and the result is then
 * popped up at the event's window position. The row menu comes from the installed callback and the
 * background menu from a stored one; without either, nothing opens.
 */
#include "media/QXMCOutlineView.h"

#include "media/QXMCContextMenu.h"

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"

namespace {

class ImageTextCell : public platform::Cell {
public:
    // Copies as its own type, so a duplicated cell keeps the icon drawing below.
    std::shared_ptr<platform::Cell> copy() const override { return std::make_shared<ImageTextCell>(*this); }
    void drawWithFrame(const platform::Rect& frame, platform::View& view) override {
        platform::Rect text = frame;
        if (image() && image()->isValid()) {
            const platform::Rect icon(frame.minX() + 2, frame.midY() - 8, 16, 16);
            auto* graphics = platform::Graphics::current();
            platform::Graphics::StateGuard guard(*graphics);
            if (view.isFlipped()) {
                // Moves the origin to the icon's bottom edge and turns y around, so the image
                // isn't upside down in a flipped view. With a frame from y 0 to 20 the icon spans
                // 2 to 18; image y 0 lands on 18 and 16 on 2.
                graphics->translate(icon.minX(), icon.maxY());
                graphics->scale(1, -1);
                image()->drawInRect(platform::Rect(0, 0, 16, 16));
            } else {
                image()->drawInRect(icon);
            }
            // The 22 points are the 2-point inset, the 16-point icon and a 4-point gap; a narrower
            // frame leaves the label zero width, not a negative one.
            text = platform::Rect(frame.minX() + 22, frame.minY(), std::max(0.0, frame.width() - 22), frame.height());
        }
        const std::string label = title().empty() ? stringValue() : title();
        platform::controlLook::drawLabel(label, text, font(), platform::controlLook::text(isEnabled()),
                                         platform::TextAlignment::Left);
    }
};

} // namespace

std::shared_ptr<platform::Cell> QXMCOutlineView::makeImageTextCell() {
    auto cell = std::make_shared<ImageTextCell>();
    cell->setEditable(true);
    return cell;
}

std::shared_ptr<platform::Menu> QXMCOutlineView::menuForEvent(const platform::Event& event) {
    const int64_t row = rowAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
    if (row < 0) {
        deselectAll();
        return m_ownMenu;
    }
    abortEditing();
    auto item = itemAtRow(row);
    if (!item)
        return nullptr;
    // A row the delegate refuses to select still gets its menu, while the selection stays as it
    // was.
    if (outlineDelegate() && outlineDelegate()->shouldSelectItem(*this, item))
        selectRowIndexes({row}, false);
    return m_contextMenuSource ? m_contextMenuSource(item) : nullptr;
}

void QXMCOutlineView::rightMouseDown(const platform::Event& event) {
    auto menu = menuForEvent(event);
    if (!menu || !window())
        return;
    QXMCPopUpContextMenu(*menu, *window(), event.locationInWindow());
}
