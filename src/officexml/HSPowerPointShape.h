#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/text/AttributedString.h"
#include "platform/xml/XMLElement.h"

#include <string>
#include <variant>

// DrawingML text and PresentationML text shapes (the category HSPowerPointShape on XML elements).
using HSShapeText = std::variant<std::string, platform::AttributedString>;

// Appends one "a:p" per paragraph of the text to the text body; link runs get hyperlink relationships on
// CurrentOfficePackagePart.
void _pptx_textToDrawingML(const HSShapeText& text, platform::XMLElement& textBody);
// The texts of the element's "a:p" children joined by "\n".
std::string _pptx_wordMLToString(const platform::XMLElement& element);

// The elements of a placeholder text shape, filled by _presentation_sp.
struct HSShapePart {
    HSShapeText text;
    std::string name;
    std::string type;
    uint32_t index = 0;
    platform::XMLElement sp, nvSpPr, cNvPr, cNvSpPr, nvPr, spPr, txBody, bodyPr, lstStyle;
};
void _presentation_sp(HSShapePart& part);

// A placeholder text shape ("p:ph" of the type and index) and a free text box.
platform::XMLElement powerPoint_createTextShapeWithString(const HSShapeText& text, const std::string& name,
                                                          const std::string& type, uint32_t index);
platform::XMLElement powerPoint_createTextShapeWithText(const HSShapeText& text, const std::string& name,
                                                        const std::string& type, uint32_t index);
// Declares "p", "a" and "r" on the element where they do not resolve.
void registerDefaultNamespaces(platform::XMLElement& element);
// The shape's offset and extent in EMU; the zero rectangle without a complete "a:xfrm".
platform::Rect powerPoint_ShapeRect(platform::XMLElement shape);
void setPowerPoint_ShapeRect(platform::XMLElement shape, const platform::Rect& rect);
// The rectangle in EMU of the note box at a column and row of the grid under the slide body.
platform::Rect makefooterShapeRectForFoterColFooterRowFooterYForDpi(int column, int row, float footerY, float dpi);
// The DrawingML "u" value of an underline style.
std::string drawingMLUnderlineValue(int64_t style);
