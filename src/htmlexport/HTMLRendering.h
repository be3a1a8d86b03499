#pragma once

#include "platform/foundation/Geometry.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <optional>
#include <string>

class QXHTMLExport;
class QXPageItemDef;
class QXTextDef;

// Pieces of the pages' HTML shared by the renderers.

// "#RRGGBB".
std::string cssColor(const platform::Color& color);
// font-family, size, weight and style of a font (the family's characters that could end the value dropped).
std::string cssFont(const std::optional<platform::Font>& font, bool underline);
// "position:absolute; left:..px; top:..px; width:..px; height:..px;" of a rectangle.
std::string cssBox(const platform::Rect& rect);
// A link to the page of a link id, or the bare (escaped) text when no page of the site has that id.
std::string linkHTML(QXHTMLExport& exporter, const std::string& linkId, const std::string& text,
                     const std::string& style);
// A picture file of the template copied into the site's "img" folder; none when there is no such file.
std::optional<std::string> templateImageInSite(QXHTMLExport& exporter, const QXPageItemDef& item,
                                               const std::optional<std::string>& path);
// The HTML of a text item (a link for a link or button), placed at its frame relative to its owner.
std::string textItemHTML(QXHTMLExport& exporter, const QXTextDef& item);
