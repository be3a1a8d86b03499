#include "utilities/TextColor.h"

#include "platform/text/MutableAttributedString.h"
#include "platform/ui/ControlDrawing.h"

using namespace platform;

std::optional<Color> textColor(const Button& button) {
    AttributedString title = button.attributedTitle();
    if (title.empty())
        return controlLook::text(true);
    return title.attributesAtIndex(0).foregroundColor;
}

void setTextColor(Button& button, const Color& color) {
    MutableAttributedString title(button.attributedTitle());
    title.addAttribute(Attribute::ForegroundColor, color, title.fullRange());
    button.setAttributedTitle(std::move(title));
}
