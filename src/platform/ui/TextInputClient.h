#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/text/Range.h"

#include <string>

namespace platform {

// What an input method composes into: the first responder that takes text. While the user composes,
// the marked text (the pre-edit) stands in place of the selection; committing replaces it with the
// composed text, cancelling puts the selection back. Ranges count UTF-16 units.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    // Shows `text` as the marked text with `selectedRange` (relative to it) selected; empty text cancels
    // the composition.
    virtual void setMarkedText(const std::string& text, Range selectedRange) = 0;
    // Accepts the marked text as typed text.
    virtual void unmarkText() = 0;
    virtual bool hasMarkedText() const = 0;
    // Where the marked text lies in the text; not found when there is none.
    virtual Range markedRange() const = 0;
    // Where a candidate window may go: the caret's rect in window coordinates.
    virtual Rect firstRectForCharacterRange(Range range) const = 0;
};

} // namespace platform
