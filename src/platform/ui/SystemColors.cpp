/*
 * Answers colour questions by role, choosing between a light and a dark value from the appearance
 * in force at the time of the call. Nothing is cached, so a colour kept by a caller does not
 * follow a later change of look. Some roles forward to controlLook or to another role and change
 * along with it. The functions at the end compute instead of choosing: adaptedForAppearance
 * derives a dark counterpart of a given colour, and readableOn builds on contrast, which builds on
 * luminance.
 */
#include "platform/ui/SystemColors.h"

#include "platform/ui/ControlDrawing.h"

#include <algorithm>
#include <cmath>

namespace platform::systemColor {

namespace {

bool dark() {
    return controlLook::appearance().dark;
}

} // namespace

// Forwarded rather than repeated, so tables and text areas share the background that controlLook
// gives to text.
Color controlBackground() {
    return controlLook::textBackground();
}
Color text() {
    return controlLook::text(true);
}
Color selectedContentBackground() {
    return dark() ? Color::rgb(0.17, 0.33, 0.55) : Color::rgb(0.76, 0.85, 0.98);
}
// Without focus the selection loses its hue and turns grey, in both looks.
Color selectedTextBackground(bool focused) {
    if (dark())
        return focused ? Color::rgb(0.2, 0.36, 0.6) : Color::gray(0.32);
    return focused ? Color::rgb(0.7, 0.82, 1) : Color::gray(0.86);
}
Color insertionPoint() {
    return dark() ? Color::gray(0.95) : Color::blackColor();
}
Color headerBackground() {
    return dark() ? Color::gray(0.22) : Color::gray(0.96);
}
Color grid() {
    return dark() ? Color::gray(0.36) : Color::gray(0.75);
}
Color headerMark() {
    return dark() ? Color::gray(0.75) : Color::gray(0.35);
}
Color disclosureMark() {
    return dark() ? Color::gray(0.7) : Color::gray(0.4);
}
Color scrollerTrack() {
    return dark() ? Color::gray(0.16) : Color::gray(0.96);
}
Color scrollerEdge() {
    return dark() ? Color::gray(0.26) : Color::gray(0.82);
}
Color scrollerKnob() {
    return dark() ? Color::gray(0.45) : Color::gray(0.62);
}
Color token() {
    return dark() ? Color::rgb(0.2, 0.3, 0.45) : Color::rgb(0.86, 0.91, 1);
}
Color tokenBorder() {
    return dark() ? Color::rgb(0.35, 0.5, 0.75) : Color::rgb(0.55, 0.68, 0.92);
}
// Both keep a contrast of 4.5 on the text background and on the window background of their look, the label (often
// small, whose anti-aliased strokes read lighter than their colour) by a wide margin.
Color secondaryText() {
    return dark() ? Color::gray(0.6) : Color::gray(0.4);
}
Color secondaryLabel() {
    return dark() ? Color::gray(0.7) : Color::gray(0.25);
}
Color separator() {
    return dark() ? Color::gray(0.34) : Color::gray(0.8);
}
Color rowSeparator() {
    return dark() ? Color::gray(0.26) : Color::gray(0.85);
}
Color selectedCell() {
    return dark() ? Color::gray(0.36) : Color::gray(0.75);
}

// Text on the dark faces (controlLook::text, 0.95 grey) keeps a contrast of 4.5 at least.
Color controlOnFace() {
    return dark() ? Color::rgb(0.2, 0.33, 0.52) : Color::rgb(0.72, 0.82, 0.96);
}
Color controlOnGrayFace() {
    return dark() ? Color::gray(0.4) : Color::gray(0.62);
}
// White over the dark look and black over the light one, both at 0.15, so a press moves the face
// away from its own shade.
Color controlPressedWash() {
    return dark() ? Color::gray(1, 0.15) : Color::gray(0, 0.15);
}
Color selectedDisabledFace() {
    return dark() ? Color::gray(0.32) : Color::gray(0.75);
}
Color sliderTrack() {
    return dark() ? Color::gray(0.32) : Color::gray(0.85);
}
Color progressTrack() {
    return dark() ? Color::gray(0.3) : Color::gray(0.88);
}
Color trackBorder() {
    return dark() ? Color::gray(0.42) : Color::gray(0.75);
}
Color disabledTrackFill() {
    return dark() ? Color::gray(0.4) : Color::gray(0.7);
}
Color wellBackground() {
    return dark() ? Color::gray(0.15) : Color::gray(0.97);
}
Color photoBorder() {
    return dark() ? Color::gray(0.6) : Color::gray(0.4);
}
Color toolbarBackground() {
    return controlLook::windowBackground();
}
// Shares the grid's colour, so a change to grid() shows in toolbars too.
Color toolbarSeparator() {
    return grid();
}
Color toolbarSelectedItem() {
    return dark() ? Color::gray(0.3) : Color::gray(0.8);
}
Color disabledToken() {
    return dark() ? Color::gray(0.25) : Color::gray(0.92);
}

Color adaptedForAppearance(const Color& color) {
    if (!dark() || color.isPattern())
        return color;
    const double r = color.redComponent(), g = color.greenComponent(), b = color.blueComponent();
    // Lightness is the midpoint of the strongest and weakest channel, not the perceived brightness
    // that luminance() measures.
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double lightness = (high + low) / 2;
    // Mirrored around the middle: black becomes the dark look's text grey, white its text background.
    const double turned = std::clamp(1 - lightness, 0.12, 0.95);
    const double shift = turned - lightness;
    auto channel = [&](double v) { return std::clamp(v + shift, 0.0, 1.0); };
    return Color::rgb(channel(r), channel(g), channel(b), color.alphaComponent());
}

// Undoes the sRGB curve for each channel before weighting, because the stored values are not
// proportional to light: a grey of 0.5 has a luminance of only about 0.21. The weights add up to
// 1, so white gives 1.
double luminance(const Color& color) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // Converted first so that a colour held in another form, such as a grey, has red, green and
    // blue to read.
    const Color c = color.toRGB();
    return 0.2126 * channel(c.redComponent()) + 0.7152 * channel(c.greenComponent()) +
           0.0722 * channel(c.blueComponent());
}

double contrast(const Color& first, const Color& second) {
    const double a = luminance(first), b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A colour that already reaches ReadableContrast is kept, so callers' choices change only when
// needed. White on a 0.5 grey reaches about 4.0 and is replaced: the light candidate gets about
// 3.6 and black about 5.3, so black is returned. The current look plays no part in the choice, and
// a tie goes to black.
Color readableOn(const Color& color, const Color& background) {
    if (contrast(color, background) >= ReadableContrast)
        return color;
    // The local name dark hides the function dark() from here to the end of the body.
    const Color light = Color::gray(0.95), dark = Color::blackColor();
    return contrast(light, background) > contrast(dark, background) ? light : dark;
}

} // namespace platform::systemColor
