#pragma once

#include "platform/graphics/Font.h"

#include <optional>
#include <string>

class QXHTMLExport;

// Pieces of markup shared by the renderers.

// The family name of a font for a CSS value: characters that could end the value or the attribute dropped.
std::string cssFontFamily(const std::string& family);
// Where a link to the page of a link id leads, ready for an attribute value: the page's file name
// percent-encoded (empty when no page has that id), or in a preview an alert saying links do not work there.
std::string linkTargetForId(QXHTMLExport& exporter, const std::string& linkId);
