#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Panel.h"
#include "platform/ui/UserInterfaceItem.h"

#include <memory>
#include <string>

namespace platform {

class ColorWell;
class Slider;
class TextField;
class View;

// The shared colour panel: a grid of swatches, the chosen colour as a hexadecimal field ("#RRGGBB") and,
// when it shows alpha, an opacity slider. A colour the user chooses goes to the active colour well when
// there is one, and is otherwise sent with the panel's action ("changeColor:") to its target or along the
// responder chain, the panel being the sender. A continuous panel sends while the slider moves.
class ColorPanel : public Panel, public UserInterfaceItem {
public:
    static constexpr const char* ChangeColorAction = "changeColor:";
    static constexpr int SwatchColumns = 8;
    static constexpr int SwatchRows = 5;

    static ColorPanel& sharedColorPanel();
    static bool sharedColorPanelExists();
    // Use sharedColorPanel(); public for make_shared.
    ColorPanel();

    const Color& color() const { return m_color; }
    // Shows a colour without sending it.
    void setColor(const Color& color);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous);
    bool showsAlpha() const { return m_showsAlpha; }
    void setShowsAlpha(bool shows);
    const std::string& action() const override { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    int64_t tag() const override { return 0; }
    // Not owned; none sends along the responder chain.
    void setTarget(std::weak_ptr<Responder> target) { m_target = std::move(target); }

    // The colour of a swatch (row 0 the greys, then hues in falling brightness).
    static Color swatchColor(int row, int column);
    // A colour chosen by the user: shown, then given to the active well or sent.
    void takeColorFromUser(const Color& color);
    void orderFrontColorPanel();

private:
    void build();
    void showColor();

    Color m_color = Color::whiteColor();
    bool m_continuous = true;
    bool m_showsAlpha = false;
    std::string m_action = ChangeColorAction;
    std::weak_ptr<Responder> m_target;
    std::shared_ptr<View> m_swatches;
    std::shared_ptr<ColorWell> m_preview;
    std::shared_ptr<TextField> m_hexField;
    std::shared_ptr<Slider> m_alphaSlider;
};

} // namespace platform
