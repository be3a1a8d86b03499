#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <optional>

// DrawingML text bodies (the text of presentation shapes) as attributed text.
class HSPowerPointUtility {
public:
    // The text of every "p:txBody" in the last "w:body" of the document's root, in order; none when there
    // is no such text body.
    static std::optional<platform::MutableAttributedString>
    textFromWordMLDocument(const platform::XMLDocument& document);

    // Export tags, the shape names "_QX_<item>_<kind>_<numbers>" and "_QX_Button<suffix>": the item name
    // (the suffix for a button), none for other names.
    static std::optional<std::string> nameFromQXExportTag(const std::string& tag);
    // Width and height of a "branch" tag (fields 4, 5) or a "floating"/"Comment" tag (fields 6, 7).
    static platform::Size sizeFromQXExportTag(const std::string& tag);
    // The offset of a "floating"/"Comment" tag (fields 4, 5).
    static platform::Point offsetFromQXExportTag(const std::string& tag);
};

namespace drawingml {

// The element's direct "a:p" children as attributed text; empty when there are none.
platform::MutableAttributedString _pptx_wordMLToText(const platform::XMLElement& element);
// Appends one "a:p" paragraph with its runs' fonts, underlines, baselines and colours, its bullet marker
// ("\t<marker>\t") and its paragraph style, and a line feed.
void _drawingMLParagraphToAttributedString(const platform::XMLElement& paragraph,
                                           platform::MutableAttributedString& target);

// The platform's underline style of a DrawingML "u" value; 0 (none) for a value outside the table.
int64_t underlineStyleForDrawingMLValue(const std::string& value);

} // namespace drawingml
