#pragma once

#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Button;
class Toolbar;

// The drag pasteboard's type of a toolbar item dragged during customization: its identifier.
inline constexpr const char* PasteboardTypeToolbarItem = "ToolbarItemIdentifier";

// The sheet in which the user chooses a toolbar's items: a check box per item the toolbar's delegate allows
// (the standard spaces aside), on for those shown. Turning one on adds the item before the toolbar's last
// flexible space (at the end without one), turning it off removes it; "Restore Defaults" puts back the
// delegate's defaults and "Done" ends the sheet. A check box dragged out of the sheet carries its item's
// identifier (PasteboardTypeToolbarItem) to the toolbar, which takes it where it is dropped. Every change is
// saved as the toolbar's configuration.
class ToolbarCustomizationSheet : public Window {
public:
    // A sheet whose controls send their actions to it.
    static std::shared_ptr<ToolbarCustomizationSheet> make(Toolbar& toolbar);
    explicit ToolbarCustomizationSheet(Toolbar& toolbar);

    // The check box of an item; null when the sheet offers none for it.
    Button* checkboxForIdentifier(const std::string& identifier) const;
    Button& restoreDefaultsButton() const { return *m_restore; }
    Button& doneButton() const { return *m_done; }
    // The identifiers offered, in the delegate's order.
    const std::vector<std::string>& offeredIdentifiers() const { return m_identifiers; }

    // Shows the toolbar's items as they are now.
    void syncCheckboxes();

    // A change the user made while customizing: the toolbar's items become those of the identifiers, are saved
    // as its configuration and validated, and its customization sheet shows them.
    static void customizeItemIdentifiers(Toolbar& toolbar, const std::vector<std::string>& identifiers);
    // The identifiers after a drag dropped an item before position `to` (past the last: at the end): the item at
    // `from` moves there; with no `from` (dragged in from the sheet), the identifier is added, or moved when the
    // toolbar holds it already (standard spaces and separators are always added).
    static std::vector<std::string> identifiersAfterDrop(std::vector<std::string> identifiers,
                                                         const std::string& identifier, std::optional<size_t> from,
                                                         size_t to);

private:
    void toggle(int64_t index);
    void restoreDefaults();

    Toolbar& m_toolbar;
    std::vector<std::string> m_identifiers;
    std::vector<std::shared_ptr<Button>> m_checkboxes;
    std::shared_ptr<Button> m_restore, m_done;
};

} // namespace platform
