/*
 * Lays out the font controls and turns their actions into font changes. addToSection() has to run
 * first, since show() does nothing without the controls. Each action reads the current font from
 * the getter, replaces the chosen part and hands the result to the setter. The actions do not
 * refresh the controls; that takes another call of show().
 */
#include "inspectors/QXFontControls.h"

#include "platform/foundation/Format.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "utilities/FontList.h"
#include "utilities/QXFont.h"

#include <algorithm>
#include <cstdlib>

// Appends below what the section already holds and makes it 52 points taller: a section of height
// 100 gets its lines at 102 and 126 and ends at 152.
void QXFontControls::addToSection(platform::View& section, const std::shared_ptr<platform::Responder>& target) {
    const double y = section.frame().height();
    m_fontsList = std::make_shared<platform::PopUpButton>(platform::Rect{16, y + 2, 150, 20});
    if (auto menu = fontsAttributedMenu())
        m_fontsList->setMenu(menu);
    m_fontsList->setAction("fontListAction:");
    m_fontFaces = std::make_shared<platform::PopUpButton>(platform::Rect{16, y + 26, 150, 20});
    m_fontFaces->setAction("fontFaceAction:");
    m_fontSize = platform::TextField::textFieldWithString({});
    m_fontSize->setFrame({176, y + 2, 60, 20});
    m_fontSize->setAction("fontSizeAction:");
    for (platform::Control* control : {static_cast<platform::Control*>(m_fontsList.get()),
                                       static_cast<platform::Control*>(m_fontFaces.get()),
                                       static_cast<platform::Control*>(m_fontSize.get())}) {
        control->setTarget(target);
    }
    section.addSubview(m_fontsList);
    section.addSubview(m_fontFaces);
    section.addSubview(m_fontSize);
    section.setFrameSize({section.frame().width(), y + 52});
}

void QXFontControls::show(const std::optional<platform::Font>& font, bool similarFamily) {
    if (!font || !m_fontsList)
        return;
    std::string family = font->familyName();
    if (similarFamily) {
        const auto names = availableAttributedFontFamilyNames();
        // Only a family missing from the list is replaced, and only for display; the font itself
        // is unchanged.
        if (std::find(names.begin(), names.end(), family) == names.end())
            family = similarFamilyForName(family);
    }
    // A family without a menu item is still shown, as the bare title.
    if (!m_fontsList->selectItemWithTitle(family))
        m_fontsList->setTitle(family);
    const std::string face = font->faceName();
    if (!face.empty()) {
        // The menu's title serves as the key: faces are loaded again only when it differs from the
        // family.
        if (!m_fontFaces->menu() || m_fontFaces->menu()->title() != family)
            if (auto faces = facesAttributedMenuForFamily(family))
                m_fontFaces->setMenu(faces);
        if (!m_fontFaces->selectItemWithTitle(face))
            m_fontFaces->setTitle(face);
    }
    m_fontSize->setStringValue(platform::shortestNumberText(font->pointSize()));
}

void QXFontControls::fontListAction() {
    auto font = m_get();
    auto item = m_fontsList ? m_fontsList->selectedItem() : nullptr;
    if (!font || !item)
        return;
    const std::string family =
        item->representedObject().isString() ? item->representedObject().stringValue() : item->title();
    std::string face = font->faceName();
    const auto faces = fontFacesForFamilyName(family);
    // Keeps the face if the new family has it, otherwise takes the first one: "Bold Italic"
    // becomes "Regular" in a family listing "Regular" and "Bold".
    if (!faces.empty() && std::find(faces.begin(), faces.end(), face) == faces.end())
        face = faces.front();
    if (auto changed = fontWithFamilyFaceSize(*font, family, face, font->pointSize()))
        m_set(*changed);
}

void QXFontControls::fontFaceAction() {
    auto font = m_get();
    auto faceItem = m_fontFaces ? m_fontFaces->selectedItem() : nullptr;
    auto familyItem = m_fontsList ? m_fontsList->selectedItem() : nullptr;
    if (!font || !faceItem)
        return;
    const std::string face =
        faceItem->representedObject().isString() ? faceItem->representedObject().stringValue() : faceItem->title();
    // Prefers the family shown in the pop-up, which can be the substitute chosen by show().
    // Choosing a face then moves the font to that family.
    const std::string family = familyItem ? (familyItem->representedObject().isString()
                                                 ? familyItem->representedObject().stringValue()
                                                 : familyItem->title())
                                          : font->familyName();
    if (face == font->faceName() && family == font->familyName())
        return;
    if (auto changed = fontWithFamilyFaceSize(*font, family, face, font->pointSize()))
        m_set(*changed);
}

void QXFontControls::fontSizeAction() {
    // Text that does not start with a number gives 0, which setFontSize() ignores; "12 pt" gives
    // 12.
    if (m_fontSize)
        setFontSize(std::strtod(m_fontSize->stringValue().c_str(), nullptr));
}

void QXFontControls::setFontSize(double size) {
    auto font = m_get();
    if (!font || size <= 0 || size == font->pointSize())
        return;
    m_set(font->withSize(size));
}
