/*
 * Answers whether the button's font is bold, from weight 700 up, or italic.
 */
#include "htmlexport/QXTemplateButton.h"

#include "htmlexport/TemplateAttributes.h"

bool QXTemplateButton::isFontBold() const {
    return m_buttonFont && templateFontWeight(m_buttonFont->weight()) >= 700;
}

bool QXTemplateButton::isFontItalic() const {
    return fontIsItalic(m_buttonFont);
}
