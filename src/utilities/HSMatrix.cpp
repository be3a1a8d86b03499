#include "utilities/HSMatrix.h"

using namespace platform;

void HSMatrix::setKeyboardFocusRingNeedsDisplayInRect(const Rect& rect) {
    setNeedsDisplayInRect(rect.insetBy(-4, -4));
    noteFocusRingMaskChanged();
}

void HSMatrix::noteFocusRingMaskChanged() {
    ++m_focusRingMaskChanges;
    setNeedsDisplay(true);
}
