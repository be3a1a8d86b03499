/*
 * Measures and draws the buttons, choosing the look from type, state, highlight and bezel. Drawing
 * takes one of two paths: check boxes and radio buttons get a small box with the title beside it,
 * while other types fill their whole frame and show being on through the mask from showsStateBy.
 * Both paths hand their text to drawTitle, which picks between the attributed title and a plain
 * label. cellSize makes the same distinction, so its allowances have to stay in step with the
 * drawing.
 */
#include "platform/ui/ButtonCell.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Used by both drawWithFrame and cellSize. For a 40-point title cellSize asks for 14 + 5 + 40 + 4
// = 63 points; drawing starts the text at 1 + 14 + 5 = 20, which leaves it 43.
constexpr double boxSize = 14;
constexpr double boxGap = 5;
} // namespace

// Decides whether a click changes the state (Button::performClick) and whether being on shows by
// default (showsStateBy). A type not listed here counts as momentary.
bool ButtonCell::keepsState() const {
    switch (m_type) {
    case ButtonType::PushOnPushOff:
    case ButtonType::Toggle:
    case ButtonType::Switch:
    case ButtonType::Radio:
    case ButtonType::OnOff:
        return true;
    default:
        return false;
    }
}

uint64_t ButtonCell::showsStateBy() const {
    // A mask set explicitly wins even when it is NoCellMask, which makes a stateful button look
    // the same on and off.
    if (m_showsStateBy)
        return *m_showsStateBy;
    return keepsState() ? ContentsCellMask | PushInCellMask : NoCellMask;
}

AttributedString ButtonCell::attributedTitle() const {
    // A plain title set through the base class since the attributed one replaces it too.
    if (hasAttributedTitle())
        return *m_attributedTitle;
    TextAttributes attributes;
    attributes.font = fontDescriptorForFont(font());
    ParagraphStyle paragraph;
    paragraph.alignment = TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    return AttributedString(title(), attributes);
}

void ButtonCell::setAttributedTitle(AttributedString title) {
    // Keeps the plain title equal to the attributed string's characters; drawTitle compares its
    // text with title() to tell whether the attributed title is the one to draw.
    setTitle(title.string());
    m_attributedTitle = std::move(title);
}

void ButtonCell::drawTitle(const std::string& text, const Rect& rect, const Color& ink, TextAlignment alignment) const {
    // An alternate title that differs from the title is drawn as a plain label even when an
    // attributed title is set.
    if (!hasAttributedTitle() || text != title()) {
        // A title too wide for one line takes two where the button is tall enough.
        if (!isCheckOrRadio() && rect.height() >= 2 * controlLook::lineHeight(font()) &&
            controlLook::labelWidth(text, font()) > rect.width())
            controlLook::drawWrappedLabel(text, rect, font(), ink, alignment);
        else
            controlLook::drawLabel(text, rect, font(), ink, alignment);
        return;
    }
    // The attributed title brings its own attributes, so `ink` and `alignment` are not used here.
    // It is centred vertically: 15 points of text in a height of 24 get an inset of 4, and text
    // taller than the rectangle gets 0.
    Size size = sizeOfAttributedString(*m_attributedTitle, rect.width());
    double inset = std::max(0.0, std::floor((rect.height() - size.height) / 2));
    drawAttributedStringInRect(*m_attributedTitle, rect.insetBy(0, inset));
}

void ButtonCell::drawWithFrame(const Rect& frame, View&) {
    bool enabled = isEnabled();
    // Mixed counts as on throughout the drawing; only the check box mark below tells the two
    // apart.
    bool on = state() != ControlStateValue::Off;
    Color ink = controlLook::text(enabled);
    if (isCheckOrRadio()) {
        Rect box{frame.minX() + 1, std::round(frame.midY() - boxSize / 2), boxSize, boxSize};
        Color fill = on && enabled ? controlLook::accent() : controlLook::face(isHighlighted(), enabled);
        if (m_type == ButtonType::Radio) {
            BezierPath circle = BezierPath::withOval(box.insetBy(0.5, 0.5));
            fill.setFill();
            circle.fill();
            controlLook::border(enabled).setStroke();
            circle.stroke();
            if (on) {
                Color::whiteColor().setFill();
                BezierPath::withOval(box.insetBy(4.5, 4.5)).fill();
            }
        } else {
            controlLook::drawBezel(box, fill, on && enabled ? controlLook::accent() : controlLook::border(enabled), 3);
            if (on)
                controlLook::drawCheckMark(box, state() == ControlStateValue::Mixed, Color::whiteColor());
        }
        Rect text{box.maxX() + boxGap, frame.minY(), frame.maxX() - box.maxX() - boxGap, frame.height()};
        drawTitle(title(), text, ink, TextAlignment::Left);
        return;
    }
    // While the button is off no state bits apply. Highlighting alone gives the pressed
    // background, but neither switches to the alternate title nor shifts the contents, as those
    // look at `shown`.
    uint64_t shown = on ? showsStateBy() : NoCellMask;
    bool pressedIn = isHighlighted() || (shown & PushInCellMask);
    std::string text = (shown & ContentsCellMask) && !m_alternateTitle.empty() ? m_alternateTitle : title();
    std::optional<Color> changed;
    // A changed background takes precedence over a changed gray when the mask holds both, and
    // either one replaces the pressed face. A disabled button shows neither.
    if (enabled && (shown & ChangeBackgroundCellMask))
        changed = systemColor::controlOnFace();
    else if (enabled && (shown & ChangeGrayCellMask))
        changed = systemColor::controlOnGrayFace();
    if (m_bordered) {
        double radius = m_bezel == BezelStyle::Rounded ? 5 : m_bezel == BezelStyle::Inline ? frame.height() / 2 : 2;
        controlLook::drawBezel(frame.insetBy(1, 1), changed.value_or(controlLook::face(pressedIn, enabled)),
                               controlLook::border(enabled), radius);
    } else if (pressedIn || changed) {
        changed.value_or(systemColor::controlPressedWash()).setFill();
        BezierPath::fillRect(frame);
    }
    // A narrow button's title may reach into the margin, up to its bezel.
    const double margin = hasAttributedTitle() || text.empty()
                              ? 6
                              : std::clamp(std::floor((frame.width() - controlLook::labelWidth(text, font())) / 2), 2.0, 6.0);
    // In a frame 60 points wide a 54-point label gets a margin of 3 and just fits; a 40-point
    // label would give 10, held to 6, and a 70-point one -5, raised to 2.
    Rect content = frame.insetBy(margin, 1);
    // Pushed in, the contents sink by a point.
    if (shown & PushInCellMask) {
        Graphics* g = Graphics::current();
        // Down is +1 in a flipped context and -1 otherwise, including when there is no current
        // context.
        content = content.offsetBy(0, g && g->isFlipped() ? 1 : -1);
    }
    // The image takes the place of the title and is never drawn beside it. With ImageOnly but no
    // image set, the title is drawn after all.
    if (auto& picture = image(); picture && (text.empty() || m_imagePosition == CellImagePosition::ImageOnly)) {
        Size size = picture->size();
        Rect at{std::round(frame.midX() - size.width / 2), std::round(frame.midY() - size.height / 2), size.width,
                size.height};
        picture->drawInRect(at, {}, CompositingOperation::SourceOver, enabled ? 1.0 : 0.5);
        return;
    }
    drawTitle(text, content, ink, TextAlignment::Center);
}

// Only the title is measured, not the alternate title or the image. A push button with a 40-point
// title in a 16-point font asks for 68 by 29, and one with an empty title is still 32 wide.
Size ButtonCell::cellSize() const {
    double text = std::ceil(hasAttributedTitle() ? sizeOfAttributedString(*m_attributedTitle).width
                                                 : controlLook::labelWidth(title(), font()));
    if (isCheckOrRadio())
        return {boxSize + boxGap + text + 4, std::max(18.0, std::ceil(font().pointSize() * 1.4))};
    return {std::max(text + 28, 32.0), std::max(24.0, std::ceil(font().pointSize() * 1.8))};
}

} // namespace platform
