/*
 * Shows one font and turns each use of a control into a single recorded change. A control's
 * handler stores the new value through a modify… method, and send then applies it to the panel's
 * own font and sends the action. Receivers pass their own fonts to convertFont or
 * convertAttributes, which alter only the attribute last changed, so making mixed text bold keeps
 * its various families and sizes. The panel is created on first request, and its controls are made
 * in build.
 */
#include "platform/ui/FontPanel.h"

#include "platform/graphics/AttributedStringDrawing.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

std::shared_ptr<FontPanel>& fontPanelSharedInstance() {
    // Never destroyed: receivers may ask it while the program ends.
    static auto* panel = new std::shared_ptr<FontPanel>;
    return *panel;
}

// "%g" leaves off needless zeros: 12.0 becomes "12" and 12.5 stays "12.5".
std::string sizeString(double size) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", size);
    return text;
}

} // namespace

FontPanel& FontPanel::sharedFontPanel() {
    auto& panel = fontPanelSharedInstance();
    if (!panel) {
        panel = std::make_shared<FontPanel>();
        // Building is a separate step because it calls shared_from_this, which works only once a
        // shared_ptr owns the panel and so not in the constructor.
        panel->build();
    }
    return *panel;
}

bool FontPanel::sharedFontPanelExists() {
    return fontPanelSharedInstance() != nullptr;
}

FontPanel::FontPanel() : Panel({0, 0, 300, 150}, Titled | Closable | UtilityWindow) {
    setTitle("Fonts");
    setFloatingPanel(true);
    setBecomesKeyOnlyIfNeeded(true);
    setWorksWhenModal(true);
}

void FontPanel::build() {
    auto self = std::static_pointer_cast<Responder>(shared_from_this());
    auto& content = *contentView();
    m_familyPopUp = std::make_shared<PopUpButton>(Rect{12, 112, 276, 26});
    m_familyPopUp->addItemsWithTitles(FontManager::shared().availableFontFamilies());
    m_familyPopUp->setTarget(self);
    m_familyPopUp->setAction("fontPanelFamily:");
    setActionHandler("fontPanelFamily:",
                     [this](UserInterfaceItem*) { modifyFontFamily(m_familyPopUp->titleOfSelectedItem()); });
    m_sizeField = TextField::textFieldWithString("");
    m_sizeField->setFrame({12, 80, 60, 22});
    m_sizeField->setTarget(self);
    m_sizeField->setAction("fontPanelSize:");
    setActionHandler("fontPanelSize:", [this](UserInterfaceItem*) {
        double size = std::strtod(m_sizeField->stringValue().c_str(), nullptr);
        // Text without a leading number reads as 0 and fails this test, as does a size beyond
        // 1000. "18pt" reads as 18 and is accepted.
        if (size >= 1 && size <= 1000)
            modifyFontSize(size);
        else
            showFont(); // an unreadable size shows the font's own again
    });
    m_bold = Button::checkboxWithTitle("Bold", "fontPanelBold:");
    m_bold->setFrame({84, 80, 80, 22});
    m_bold->setTarget(self);
    setActionHandler("fontPanelBold:", [this](UserInterfaceItem*) {
        modifyTrait(BoldFontMask, m_bold->state() == ControlStateValue::On);
    });
    m_italic = Button::checkboxWithTitle("Italic", "fontPanelItalic:");
    m_italic->setFrame({170, 80, 80, 22});
    m_italic->setTarget(self);
    setActionHandler("fontPanelItalic:", [this](UserInterfaceItem*) {
        modifyTrait(ItalicFontMask, m_italic->state() == ControlStateValue::On);
    });
    m_sample = TextField::labelWithString("");
    m_sample->setFrame({12, 12, 276, 56});
    for (const auto& view : std::vector<std::shared_ptr<View>>{m_familyPopUp, m_sizeField, m_bold, m_italic, m_sample})
        content.addSubview(view);
    // Comes after the controls are added, since the key loop is worked out from the views present.
    recalculateKeyViewLoop();
    showFont();
}

void FontPanel::setPanelFont(const Font& font, bool isMultiple) {
    m_font = font;
    m_multiple = isMultiple;
    // Forgets the last change, so the convert methods return their input unchanged until a control
    // is used again.
    m_change = Change::None;
    showFont();
}

void FontPanel::showFont() {
    // The pop-up is the first control that build makes; without it there is nothing to update yet,
    // and build ends by calling this method.
    if (!m_familyPopUp)
        return;
    FontDescriptor shown = fontDescriptorForFont(m_font);
    m_familyPopUp->selectItemWithTitle(m_font.familyName());
    m_sizeField->setStringValue(sizeString(m_font.pointSize()));
    m_bold->setState(shown.bold ? ControlStateValue::On : ControlStateValue::Off);
    m_italic->setState(shown.italic ? ControlStateValue::On : ControlStateValue::Off);
    m_sample->setFont(m_font);
    m_sample->setStringValue(m_multiple ? "Multiple fonts"
                                        : m_font.displayName() + " " + sizeString(m_font.pointSize()));
}

// The modify… methods must store their value before calling this. m_change has to be set before
// convertFont, which otherwise returns the font as it was. The controls are refreshed from the
// resulting font, which may differ from the request if the nearest match was taken, and the action
// goes out last so that receivers find the panel up to date.
void FontPanel::send(Change change) {
    m_change = change;
    m_font = convertFont(m_font);
    showFont();
    Application::shared().sendAction(m_action, nullptr, this);
}

void FontPanel::modifyFontFamily(const std::string& family) {
    m_family = family;
    send(Change::Family);
}

void FontPanel::modifyFontSize(double size) {
    m_size = size;
    send(Change::Size);
}

void FontPanel::modifyTrait(FontTraitMask trait, bool on) {
    m_trait = trait;
    m_traitOn = on;
    send(Change::Trait);
}

FontDescriptor FontPanel::convertFontDescriptor(const FontDescriptor& font) const {
    FontDescriptor converted = font;
    switch (m_change) {
    case Change::None:
        return font;
    case Change::Family:
        converted.family = m_family;
        break;
    case Change::Size:
        converted.size = m_size;
        // Returns early to keep the named face, as a new size does not call for a different one.
        return converted;
    // Any trait other than BoldFontMask is written to the italic flag, so modifyTrait should be
    // given only bold or italic.
    case Change::Trait:
        (m_trait == BoldFontMask ? converted.bold : converted.italic) = m_traitOn;
        break;
    }
    // The named face may not exist in the new family or with the new traits: the nearest one is taken.
    converted.face.clear();
    return converted;
}

Font FontPanel::convertFont(const Font& font) const {
    // Skips the trip through a descriptor, so an unchanged font comes back as itself and is not
    // matched anew.
    if (m_change == Change::None)
        return font;
    return fontForDescriptor(convertFontDescriptor(fontDescriptorForFont(font)));
}

TextAttributes FontPanel::convertAttributes(const TextAttributes& attributes) const {
    if (m_change == Change::None)
        return attributes;
    TextAttributes converted = attributes;
    // Text without a font attribute starts from the default descriptor and so gains an explicit
    // font, but only when there is a change to apply.
    converted.font = convertFontDescriptor(attributes.font.value_or(FontDescriptor{}));
    return converted;
}

// Opened by the user, the panel takes the keyboard at its family pop-up (Escape hands it back).
void FontPanel::orderFrontFontPanel() {
    // The panel being its own first responder means that no control has the focus. If one has, it
    // keeps it.
    if (firstResponder() == this && m_familyPopUp)
        makeFirstResponder(m_familyPopUp.get());
    makeKeyAndOrderFront();
}

} // namespace platform
