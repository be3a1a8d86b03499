#pragma once

#include "platform/ui/Panel.h"

#include <memory>

namespace platform {

class TextField;
struct ParagraphStyle;

// The shared spacing panel of rich text: the line height (a multiple of the font's line; 0 for the font's own)
// and the space before and after a paragraph in points, with a button that sends "changeSpacing:" along the
// responder chain, so that the text view being edited gives its selected paragraphs that spacing.
class SpacingPanel : public Panel {
public:
    static constexpr const char* ChangeSpacingAction = "changeSpacing:";

    static SpacingPanel& sharedSpacingPanel();
    // Use sharedSpacingPanel(); public for make_shared.
    SpacingPanel();

    // Shows the spacing of the style, or takes the panel's values into it (negative numbers count as 0).
    void takeSpacingFrom(const ParagraphStyle& style);
    void applySpacingTo(ParagraphStyle& style) const;
    void orderFrontSpacingPanel() { orderFront(); }

    TextField& lineHeightField() const { return *m_lineHeight; }
    TextField& beforeField() const { return *m_before; }
    TextField& afterField() const { return *m_after; }

private:
    void build();

    std::shared_ptr<TextField> m_lineHeight, m_before, m_after;
};

} // namespace platform
