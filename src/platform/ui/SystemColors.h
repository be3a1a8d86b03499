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
// A table's column headers: their background, the lines of a grid, and their sort marks.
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
// A placeholder or other secondary text, readable on the background of text to edit and on the window's.
Color secondaryText();
// A label that is not the chosen one (a tab bar's other tabs), readable on the window's background.
Color secondaryLabel();
// A thin line that edges a strip or parts cells: a strip's top edge, a drawn header's lines.
Color separator();
// The faint line under each row of a list and between its columns.
Color rowSeparator();
// A chosen cell of a grid that is not a list (a calendar's days).
Color selectedCell();

// Faces of the controls drawn by the program. A button that shows its state by its face: the coloured face and the
// grey face; a borderless button's wash while pressed.
Color controlOnFace();
Color controlOnGrayFace();
Color controlPressedWash();
// A selected segment of a segmented control while the segment is disabled.
Color selectedDisabledFace();
// A slider's and a progress bar's empty track, the track's edge, and a slider's filled part while disabled.
Color sliderTrack();
Color progressTrack();
Color trackBorder();
Color disabledTrackFill();
// The well an image view shows its picture in, and a photo frame's edge.
Color wellBackground();
Color photoBorder();
// A drawn toolbar's background, the lines that edge and part it, and its selected item.
Color toolbarBackground();
Color toolbarSeparator();
Color toolbarSelectedItem();
// A disabled token's pill.
Color disabledToken();

// The colour as shown in the current appearance: unchanged in the light one; in the dark one its lightness
// turned over (hue and saturation kept), so that dark text on a light page shows light on a dark page. Text areas
// draw their stored colours through it and keep the stored ones; views drawn in greys of the light look (a
// ruler, a divider) draw them through it too.
Color adaptedForAppearance(const Color& color);

// Relative luminance (0 black to 1 white) and the contrast ratio of two colours (1 to 21), as text legibility
// is measured: 4.5 at least for text to read.
double luminance(const Color& color);
double contrast(const Color& first, const Color& second);
inline constexpr double ReadableContrast = 4.5;
// The colour when it reads on the background; otherwise the look's text colour, light or dark, that reads best
// on it.
Color readableOn(const Color& color, const Color& background);
} // namespace systemColor

} // namespace platform
