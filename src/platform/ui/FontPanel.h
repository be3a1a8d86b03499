#pragma once

#include "platform/graphics/Font.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/Panel.h"
#include "platform/ui/UserInterfaceItem.h"

#include <memory>
#include <string>

namespace platform {

class Button;
class PopUpButton;
class TextField;

// The shared font panel: a family pop-up, a size field and bold and italic switches over a sample line.
// Each change the user makes is kept as the panel's current change and sent as "changeFont:" (with the
// panel as sender) along the responder chain; receivers convert each font of their selection with
// convertFont, so a new size keeps each run's family and faces, a new family each run's size and traits.
class FontPanel : public Panel, public UserInterfaceItem {
public:
    static constexpr const char* ChangeFontAction = "changeFont:";

    static FontPanel& sharedFontPanel();
    static bool sharedFontPanelExists();
    // Use sharedFontPanel(); public for make_shared.
    FontPanel();

    const std::string& action() const override { return m_action; }
    int64_t tag() const override { return 0; }

    // What the panel shows: the selection's font (its first when the selection has several).
    const Font& panelFont() const { return m_font; }
    bool isMultiple() const { return m_multiple; }
    void setPanelFont(const Font& font, bool isMultiple);

    // The user's changes; each becomes the current change and is sent.
    void modifyFontFamily(const std::string& family);
    void modifyFontSize(double size);
    // BoldFontMask or ItalicFontMask, set or cleared.
    void modifyTrait(FontTraitMask trait, bool on);

    // A font (or a run's font attribute) with the current change applied; unchanged when there is none.
    FontDescriptor convertFontDescriptor(const FontDescriptor& font) const;
    Font convertFont(const Font& font) const;
    TextAttributes convertAttributes(const TextAttributes& attributes) const;

    // Shows the panel in front without taking the keyboard from the document.
    void orderFrontFontPanel();

private:
    enum class Change { None, Family, Size, Trait };
    void build();
    void showFont();
    void send(Change change);

    std::string m_action = ChangeFontAction;
    Font m_font = Font::systemFont();
    bool m_multiple = false;
    Change m_change = Change::None;
    std::string m_family;
    double m_size = 0;
    FontTraitMask m_trait = BoldFontMask;
    bool m_traitOn = false;
    std::shared_ptr<PopUpButton> m_familyPopUp;
    std::shared_ptr<TextField> m_sizeField;
    std::shared_ptr<Button> m_bold;
    std::shared_ptr<Button> m_italic;
    std::shared_ptr<TextField> m_sample;
};

} // namespace platform
