#pragma once

#include "platform/graphics/Color.h"

namespace platform {

// The desktop's colours for content by role (lists, text to edit, selections, scroll bars), resolved for the
// current appearance (controlLook::appearance) each time they are asked, so that a view that draws with them
// follows the light and dark look without code of its own. The light values are fixed, for stable tests.
namespace systemColor {
// The background of lists, tables and text to edit, and the text drawn on it.
Color controlBackground();
Color text();
// A selected row: emphasized while its view has the keyboard.
Color selectedContentBackground();
// Selected text, while its view has the keyboard or not.
Color selectedTextBackground(bool focused);
Color insertionPoint();
// A table's column headers: their background, the lines between them, and their sort marks.
Color headerBackground();
Color grid();
Color headerMark();
// The triangle that opens and closes an outline's row.
Color disclosureMark();
// A scroll bar's track, the track's edge line and the knob.
Color scrollerTrack();
Color scrollerEdge();
Color scrollerKnob();
// The pill of a token in a token field, and its edge.
Color token();
Color tokenBorder();
// A placeholder or other secondary text.
Color secondaryText();

// The colour as shown in the current appearance: unchanged in the light one; in the dark one its lightness
// turned over (hue and saturation kept), so that dark text on a light page shows light on a dark page. Text areas
// draw their stored colours through it and keep the stored ones; views drawn in greys of the light look (a
// ruler, a divider) draw them through it too.
Color adaptedForAppearance(const Color& color);
} // namespace systemColor

} // namespace platform
