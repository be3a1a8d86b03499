#pragma once

#include "platform/ui/Matrix.h"

// A matrix that redraws its focus ring whenever the ring's area needs display.
class HSMatrix : public platform::Matrix {
public:
    using Matrix::Matrix;

    void setKeyboardFocusRingNeedsDisplayInRect(const platform::Rect& rect);
    void noteFocusRingMaskChanged();
    int64_t focusRingMaskChanges() const { return m_focusRingMaskChanges; }

private:
    int64_t m_focusRingMaskChanges = 0;
};
