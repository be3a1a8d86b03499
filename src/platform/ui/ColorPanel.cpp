/*
 * Runs the shared colour panel: a grid of swatches, a hexadecimal field, a preview and an opacity
 * slider, all showing one current colour. A choice made in the grid, the field or the slider goes
 * through takeColorFromUser, which stores it, refreshes the controls and then hands it to the
 * active colour well or, without one, sends the panel's action. A colour set by the program stops
 * at setColor, so it is shown but not reported. The controls are made by build, after
 * construction; until then the setters only store their values.
 */
#include "platform/ui/ColorPanel.h"

#include "platform/graphics/BezierPath.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/ControlDrawing.h"
#include "platform/ui/Event.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

namespace platform {

namespace {

constexpr double SwatchSize = 24;

// The pointer stays null until sharedColorPanel fills it, which lets sharedColorPanelExists answer
// without creating a panel.
std::shared_ptr<ColorPanel>& sharedInstance() {
    // Never destroyed: receivers may ask it while the program ends.
    static auto* panel = new std::shared_ptr<ColorPanel>;
    return *panel;
}

// "#RRGGBB" or "RRGGBB"; none for anything else.
std::optional<Color> colorFromHex(std::string text) {
    if (!text.empty() && text.front() == '#')
        text.erase(0, 1);
    // Checking the length and every digit first means std::stoul below can neither throw nor stop
    // early.
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    unsigned long value = std::stoul(text, nullptr, 16);
    // The top byte is red, the lowest blue: "#FF8000" gives 1, 128/255 and 0.
    return Color::rgb(double((value >> 16) & 0xFF) / 255, double((value >> 8) & 0xFF) / 255,
                      double(value & 0xFF) / 255);
}

std::string hexFromColor(const Color& color) {
    // Clamping keeps each component to two hexadecimal digits, so the text with its "#" and
    // terminator exactly fills the 8 bytes. A component of 0.5 becomes 127.5, rounds to 128 and
    // prints as 80.
    auto byte = [](double component) { return int(std::lround(std::clamp(component, 0.0, 1.0) * 255)); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(color.redComponent()), byte(color.greenComponent()),
                  byte(color.blueComponent()));
    return text;
}

// Turns hue, saturation and brightness into red, green and blue; degrees must not be negative. The
// sixth of the colour circle picks which components get the full spread c and the partial x, and m
// lifts all three to the brightness. For 30, 0.35 and 1: h is 0.5, c 0.35, x 0.175 and m 0.65,
// giving 1, 0.825 and 0.65.
Color hue(double degrees, double saturation, double brightness) {
    double h = std::fmod(degrees, 360) / 60;
    double c = brightness * saturation;
    double x = c * (1 - std::fabs(std::fmod(h, 2) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    double m = brightness - c;
    return Color::rgb(r + m, g + m, b + m);
}

// The grid of swatches; a click chooses the swatch under the mouse. From the keyboard the arrows move a ring from
// swatch to swatch and Return or Space chooses the ringed one.
class SwatchGrid : public View {
public:
    explicit SwatchGrid(ColorPanel& panel)
        : View({12, 12, ColorPanel::SwatchColumns * SwatchSize, ColorPanel::SwatchRows * SwatchSize}), m_panel(panel) {}
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return !isHidden(); }
    bool becomeFirstResponder() override {
        setNeedsDisplay(true);
        return true;
    }
    bool resignFirstResponder() override {
        setNeedsDisplay(true);
        return true;
    }
    void drawRect(const Rect&) override {
        for (int row = 0; row < ColorPanel::SwatchRows; ++row) {
            for (int column = 0; column < ColorPanel::SwatchColumns; ++column) {
                ColorPanel::swatchColor(row, column).setFill();
                // The inset leaves a gap of 2 between neighbouring swatches.
                BezierPath::fillRect(cellRect(row, column).insetBy(1, 1));
            }
        }
        controlLook::border(true).setStroke();
        BezierPath::strokeRect(bounds().insetBy(0.5, 0.5));
        if (window() && window()->firstResponder() == this)
            controlLook::drawFocusRing(cellRect(m_row, m_column));
    }
    void mouseDown(const Event& event) override {
        Point p = convertPointFromView(event.locationInWindow(), nullptr);
        // The view is flipped, so row 0 is at the top; an x of 50 falls in column 2. A point on
        // the far right or bottom edge comes out one past the last index, which the test below
        // turns away.
        int column = int(p.x / SwatchSize), row = int(p.y / SwatchSize);
        if (column < 0 || column >= ColorPanel::SwatchColumns || row < 0 || row >= ColorPanel::SwatchRows)
            return;
        choose(row, column);
        // A click leaves the keys with the hexadecimal field, ready for a typed colour.
        if (auto field = m_field.lock(); field && window() && window()->firstResponder() == this)
            window()->makeFirstResponder(field.get());
    }
    void setField(const std::shared_ptr<View>& field) { m_field = field; }
    void keyDown(const Event& event) override {
        int dr = 0, dc = 0;
        switch (event.keyCode()) {
        case keycode::Return:
        case keycode::KeypadEnter:
        case keycode::Space:
            choose(m_row, m_column);
            return;
        case keycode::LeftArrow:
            dc = -1;
            break;
        case keycode::RightArrow:
            dc = 1;
            break;
        case keycode::UpArrow:
            dr = -1;
            break;
        case keycode::DownArrow:
            dr = 1;
            break;
        default:
            View::keyDown(event);
            return;
        }
        // The ring stops at the edges instead of wrapping to the next row or column. Moving it
        // leaves the panel's colour alone.
        m_row = std::clamp(m_row + dr, 0, ColorPanel::SwatchRows - 1);
        m_column = std::clamp(m_column + dc, 0, ColorPanel::SwatchColumns - 1);
        setNeedsDisplay(true);
    }

private:
    static Rect cellRect(int row, int column) {
        return {column * SwatchSize, row * SwatchSize, SwatchSize, SwatchSize};
    }
    void choose(int row, int column) {
        // The ring follows a click too, so the arrows carry on from the swatch last chosen.
        m_row = row;
        m_column = column;
        setNeedsDisplay(true);
        Color chosen = ColorPanel::swatchColor(row, column);
        // Choosing a swatch changes the colour but keeps the opacity set with the slider.
        if (m_panel.showsAlpha())
            chosen = chosen.withAlpha(m_panel.color().alphaComponent());
        m_panel.takeColorFromUser(chosen);
    }

    // A plain reference, so the grid must not be used once its panel is gone.
    ColorPanel& m_panel;
    std::weak_ptr<View> m_field;
    int m_row = 0, m_column = 0;
};

} // namespace

ColorPanel& ColorPanel::sharedColorPanel() {
    auto& panel = sharedInstance();
    if (!panel) {
        // Building is a separate step because it calls shared_from_this, which works only once a
        // shared_ptr owns the panel; the constructor is too early for that.
        panel = std::make_shared<ColorPanel>();
        panel->build();
    }
    return *panel;
}

bool ColorPanel::sharedColorPanelExists() {
    return sharedInstance() != nullptr;
}

// The 24 is a margin of 12 on both sides of the grid; the further 68 of height holds the slider
// and the row with the preview and field beneath it.
ColorPanel::ColorPanel()
    : Panel({0, 0, 24 + SwatchColumns * SwatchSize, 24 + SwatchRows * SwatchSize + 68},
            Titled | Closable | UtilityWindow) {
    setTitle("Colors");
    setFloatingPanel(true);
    setBecomesKeyOnlyIfNeeded(true);
    setWorksWhenModal(true);
}

// Row 0 runs from black to white across the columns; in the other rows the column gives the hue
// and the row the saturation and brightness. The indexes are not checked here: the grid's loops,
// its click test and its clamped arrows keep them in range.
Color ColorPanel::swatchColor(int row, int column) {
    if (row == 0)
        return Color::gray(double(column) / (SwatchColumns - 1));
    static const double hues[SwatchColumns] = {0, 30, 55, 120, 180, 215, 270, 320};
    static const double saturation[SwatchRows] = {0, 0.35, 0.75, 1, 1};
    static const double brightness[SwatchRows] = {0, 1, 1, 0.85, 0.5};
    return hue(hues[column], saturation[row], brightness[row]);
}

void ColorPanel::build() {
    auto self = std::static_pointer_cast<Responder>(shared_from_this());
    auto& content = *contentView();
    double top = contentView()->bounds().height();
    m_swatches = std::make_shared<SwatchGrid>(*this);
    // Here y grows upwards, so the grid is placed by its lower edge, measured down from the top of
    // the content.
    m_swatches->setFrameOrigin({12, top - 12 - SwatchRows * SwatchSize});
    m_preview = std::make_shared<ColorWell>(Rect{12, 44, 44, 24});
    // The preview is a disabled well without a border, there to show the current colour.
    m_preview->setBordered(false);
    m_preview->setEnabled(false);
    m_hexField = TextField::textFieldWithString("");
    m_hexField->setFrame({64, 45, 90, 22});
    m_hexField->setTarget(self);
    m_hexField->setAction("colorPanelHex:");
    static_cast<SwatchGrid&>(*m_swatches).setField(m_hexField);
    setActionHandler("colorPanelHex:", [this](UserInterfaceItem*) {
        // Six digits say nothing of opacity, so the current one is carried over.
        if (auto color = colorFromHex(m_hexField->stringValue()))
            takeColorFromUser(color->withAlpha(m_color.alphaComponent()));
        else
            showColor(); // unreadable text shows the colour again
    });
    m_alphaSlider = std::make_shared<Slider>(Rect{12, 12, SwatchColumns * SwatchSize, 22});
    m_alphaSlider->setMinValue(0);
    m_alphaSlider->setMaxValue(1);
    m_alphaSlider->setTarget(self);
    m_alphaSlider->setAction("colorPanelAlpha:");
    // setContinuous and setShowsAlpha skip the slider while it does not exist, so their stored
    // settings are applied here.
    m_alphaSlider->setContinuous(m_continuous);
    m_alphaSlider->setHidden(!m_showsAlpha);
    setActionHandler("colorPanelAlpha:", [this](UserInterfaceItem*) {
        takeColorFromUser(m_color.withAlpha(m_alphaSlider->doubleValue()));
    });
    for (const auto& view : std::vector<std::shared_ptr<View>>{m_swatches, m_preview, m_hexField, m_alphaSlider})
        content.addSubview(view);
    recalculateKeyViewLoop();
    showColor();
}

void ColorPanel::showColor() {
    // The preview stands for all the controls: build makes every one of them before it first calls
    // this, so a colour set earlier is only stored.
    if (!m_preview)
        return;
    m_preview->setColor(m_color);
    const std::string hex = hexFromColor(m_color);
    m_hexField->setStringValue(hex);
    // While the field is being edited it shows its editor's text: a colour set meanwhile replaces that text too.
    if (TextView* editor = m_hexField->currentEditor(); editor && editor->string() != hex) {
        editor->setString(hex);
        // With the whole text selected, the next typed character replaces it. An editor that
        // already holds the same text is left alone, which keeps its selection.
        editor->selectAll();
    }
    m_alphaSlider->setDoubleValue(m_color.alphaComponent());
}

void ColorPanel::setColor(const Color& color) {
    // While opacity is not offered, the stored colour is always opaque, whatever was passed in.
    m_color = m_showsAlpha ? color : color.withAlpha(1);
    showColor();
}

void ColorPanel::setContinuous(bool continuous) {
    m_continuous = continuous;
    if (m_alphaSlider)
        m_alphaSlider->setContinuous(continuous);
}

void ColorPanel::setShowsAlpha(bool shows) {
    m_showsAlpha = shows;
    if (m_alphaSlider)
        m_alphaSlider->setHidden(!shows);
    // Setting the colour again drops the opacity it had. Showing the slider later does not bring
    // that back: it starts from 1.
    if (!shows)
        setColor(m_color);
}

void ColorPanel::takeColorFromUser(const Color& color) {
    setColor(color);
    if (ColorWell* well = ColorWell::activeWell()) {
        // Passes m_color and not the argument, since setColor may have made it opaque. An active
        // well takes the choice in place of the panel's target, so the action is not sent as well.
        well->takeColorFromUser(m_color);
        return;
    }
    // The temporary from lock() keeps the target alive until the call returns; a target already
    // gone is passed as null.
    Application::shared().sendAction(m_action, m_target.lock().get(), this);
}

// Opened by the user, the panel takes the keyboard at its hexadecimal field (Escape hands it back).
void ColorPanel::orderFrontColorPanel() {
    // Only when the panel itself is first responder does the field take over; a control that
    // already has the keys keeps them.
    if (firstResponder() == this && m_hexField)
        makeFirstResponder(m_hexField.get());
    makeKeyAndOrderFront();
}

} // namespace platform
