#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryTypes.h"
#include "platform/text/ParagraphStyle.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The look shared by the controls: plain flat shapes in a few greys and one accent colour, so that every
// backend shows the same pixels.
namespace controlLook {
// What the desktop asks of the controls' look; the headless backend keeps the defaults, so that tests see
// fixed pixels.
struct Appearance {
    bool dark = false;
    // None keeps the look's own accent.
    std::optional<Color> accent;
    // The interface font's family (empty: the system font) and the scale of its size.
    std::string fontFamily;
    double fontScale = 1;
    friend bool operator==(const Appearance&, const Appearance&) = default;
};
inline constexpr const char* AppearanceDidChangeNotification = "ControlAppearanceDidChange";
const Appearance& appearance();
// Posts AppearanceDidChangeNotification when it changes.
void setAppearance(const Appearance& appearance);
// The font labels are drawn in: the interface font at the scaled size.
Font labelFont(const Font& font);

Color accent();
// The background of panes and strips (the sidebar, the zoom strip, bars) and that of text to edit.
Color windowBackground();
Color textBackground();
// A length of the controls' own layout grown with the interface font, so that labels keep fitting.
double scaled(double length);
Color face(bool pressed, bool enabled);
Color border(bool enabled);
Color text(bool enabled);
// A rounded, bordered rectangle.
void drawBezel(const Rect& rect, const Color& fill, const Color& stroke, double radius = 4);
// One line of text centred vertically in the rect, aligned within it and truncated at the tail.
void drawLabel(const std::string& text, const Rect& rect, const Font& font, const Color& color,
               TextAlignment alignment = TextAlignment::Center);
// Text in lines broken between words, the lines centred vertically in the rect and aligned within it.
void drawWrappedLabel(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                      TextAlignment alignment = TextAlignment::Center);
// The width of one line of text.
double labelWidth(const std::string& text, const Font& font);
// The height of one line of text in the label font, as laid out.
double lineHeight(const Font& font);
// The accent ring that marks the part of a control the keys act on.
void drawFocusRing(const Rect& rect, double radius = 0);
// A check mark or a dash inside a square box.
void drawCheckMark(const Rect& box, bool mixed, const Color& color);

// What the screen shows of the controls, for the tests that look for labels cut short: while recording is on, a
// window being drawn collects each label (or control part) drawn on the screen whose whole text does not fit its
// rect or reaches beyond the part of its view that shows.
struct CutLabel {
    std::string text;
    Rect rect; // the part of it that shows, in the window (y up)
    double shown = 0; // the width it shows in
    double needed = 0; // the width of the whole text
    friend bool operator==(const CutLabel&, const CutLabel&) = default;
};
void setRecordsCutLabels(bool records);
bool recordsCutLabels();
// Collects the cut labels drawn while it lasts.
class CutLabelCollector {
public:
    explicit CutLabelCollector(std::vector<CutLabel>& into);
    ~CutLabelCollector();
    CutLabelCollector(const CutLabelCollector&) = delete;
    CutLabelCollector& operator=(const CutLabelCollector&) = delete;

private:
    std::vector<CutLabel>* m_previous;
};
// The document's own text (a title, a picture's name) drawn while it lasts is never noted as cut: it may be longer
// than the place it is shown in.
class DocumentTextScope {
public:
    DocumentTextScope();
    ~DocumentTextScope();
    DocumentTextScope(const DocumentTextScope&) = delete;
    DocumentTextScope& operator=(const DocumentTextScope&) = delete;

private:
    std::vector<CutLabel>* m_previous;
};
// The part of the window (y up) the view being drawn shows, narrowed while it lasts.
class ShownAreaScope {
public:
    explicit ShownAreaScope(const Rect& area);
    ~ShownAreaScope();
    ShownAreaScope(const ShownAreaScope&) = delete;
    ShownAreaScope& operator=(const ShownAreaScope&) = delete;

private:
    std::optional<Rect> m_previous;
};
// A control part drawn in `rect` of the current drawing, noted as cut when it reaches beyond the shown area.
void noteDrawnPart(const std::string& what, const Rect& rect);
} // namespace controlLook

} // namespace platform
