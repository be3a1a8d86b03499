#pragma once

#include "platform/graphics/Font.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class PopUpButton;
class TextField;
class View;
class Responder;
} // namespace platform

// The font row of an inspector: a family pop-up, a face pop-up and a point-size field, reading and writing one
// font through the inspector's getter and setter.
class QXFontControls {
public:
    using Getter = std::function<std::optional<platform::Font>()>;
    using Setter = std::function<void(const platform::Font&)>;

    QXFontControls(Getter getter, Setter setter) : m_get(std::move(getter)), m_set(std::move(setter)) {}

    // Adds the three controls to the section, their actions aimed at the target.
    void addToSection(platform::View& section, const std::shared_ptr<platform::Responder>& target);
    // Shows a font: its family (or, when `similarFamily`, the nearest installed family), face and size.
    void show(const std::optional<platform::Font>& font, bool similarFamily);

    // The actions: a family, a face or a size chosen.
    void fontListAction();
    void fontFaceAction();
    void fontSizeAction();
    // A new size for the current font, family and face kept; a size equal to the current one changes nothing.
    void setFontSize(double size);

    platform::PopUpButton* familyPopUp() const { return m_fontsList.get(); }
    platform::PopUpButton* facePopUp() const { return m_fontFaces.get(); }
    platform::TextField* sizeField() const { return m_fontSize.get(); }

private:
    Getter m_get;
    Setter m_set;
    std::shared_ptr<platform::PopUpButton> m_fontsList, m_fontFaces;
    std::shared_ptr<platform::TextField> m_fontSize;
};
