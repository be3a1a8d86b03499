#include "platform/ui/ControlDrawing.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace platform::controlLook {

namespace {

Appearance& currentAppearance() {
    static Appearance look;
    return look;
}

} // namespace

const Appearance& appearance() {
    return currentAppearance();
}

void setAppearance(const Appearance& look) {
    if (look == currentAppearance())
        return;
    currentAppearance() = look;
    NotificationCenter::defaultCenter().post(AppearanceDidChangeNotification);
}

Font labelFont(const Font& font) {
    const Appearance& look = currentAppearance();
    if (look.fontFamily.empty() && look.fontScale == 1)
        return font;
    double size = font.pointSize() * (look.fontScale > 0 ? look.fontScale : 1);
    if (!look.fontFamily.empty())
        if (auto scaled = Font::withName(look.fontFamily, size))
            return *scaled;
    return font.withSize(size);
}

Color accent() {
    return currentAppearance().accent.value_or(Color::rgb(0.18, 0.45, 0.85));
}
Color windowBackground() {
    return currentAppearance().dark ? Color::gray(0.19) : Color::gray(0.93);
}
Color textBackground() {
    return currentAppearance().dark ? Color::gray(0.12) : Color::whiteColor();
}
double scaled(double length) {
    return std::ceil(length * std::max(1.0, currentAppearance().fontScale));
}
Color face(bool pressed, bool enabled) {
    if (currentAppearance().dark) {
        if (!enabled)
            return Color::gray(0.2);
        return pressed ? Color::gray(0.38) : Color::gray(0.27);
    }
    if (!enabled)
        return Color::gray(0.95);
    return pressed ? Color::gray(0.78) : Color::whiteColor();
}
Color border(bool enabled) {
    if (currentAppearance().dark)
        return enabled ? Color::gray(0.5) : Color::gray(0.3);
    return enabled ? Color::gray(0.6) : Color::gray(0.8);
}
Color text(bool enabled) {
    if (currentAppearance().dark)
        return enabled ? Color::gray(0.95) : Color::gray(0.5);
    return enabled ? Color::blackColor() : Color::gray(0.6);
}

void drawBezel(const Rect& rect, const Color& fill, const Color& stroke, double radius) {
    Rect inner = rect.insetBy(0.5, 0.5);
    BezierPath path = BezierPath::withRoundedRect(inner, radius, radius);
    fill.setFill();
    path.fill();
    stroke.setStroke();
    path.setLineWidth(1);
    path.stroke();
}

void drawLabel(const std::string& text, const Rect& rect, const Font& font, const Color& color,
               TextAlignment alignment) {
    if (text.empty() || rect.isEmpty())
        return;
    TextRunAttributes attributes;
    attributes.font = labelFont(font);
    attributes.foregroundColor = color;
    LayoutParagraphStyle paragraph;
    paragraph.alignment = alignment;
    paragraph.lineBreakMode = LineBreakMode::TruncatingTail;
    TextLayout layout(text, attributes, paragraph);
    double height = layout.exactSizeWithWidth(rect.width()).height;
    double inset = std::max(0.0, std::floor((rect.height() - height) / 2));
    Graphics* g = Graphics::current();
    bool flipped = g && g->isFlipped();
    Rect box = flipped ? Rect{rect.minX(), rect.minY() + inset, rect.width(), rect.height() - inset}
                       : Rect{rect.minX(), rect.minY(), rect.width(), rect.height() - inset};
    layout.drawInRect(box);
}

double labelWidth(const std::string& text, const Font& font) {
    TextRunAttributes attributes;
    attributes.font = labelFont(font);
    return TextLayout(text, attributes).exactSizeWithWidth().width;
}

double lineHeight(const Font& font) {
    TextRunAttributes attributes;
    attributes.font = labelFont(font);
    return TextLayout("Ag", attributes).exactSizeWithWidth().height;
}

void drawCheckMark(const Rect& box, bool mixed, const Color& color) {
    Graphics* g = Graphics::current();
    bool flipped = g && g->isFlipped();
    BezierPath path;
    path.setLineWidth(2);
    if (mixed) {
        path.moveTo({box.minX() + 3, box.midY()});
        path.lineTo({box.maxX() - 3, box.midY()});
    } else {
        auto y = [&](double fromTop) { return flipped ? box.minY() + fromTop : box.maxY() - fromTop; };
        double h = box.height();
        path.moveTo({box.minX() + 3, y(h * 0.5)});
        path.lineTo({box.minX() + h * 0.42, y(h - 3.5)});
        path.lineTo({box.maxX() - 3, y(3)});
    }
    color.setStroke();
    path.stroke();
}

} // namespace platform::controlLook
