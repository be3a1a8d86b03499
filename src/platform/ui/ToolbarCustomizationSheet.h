#pragma once

#include "platform/ui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;
class Toolbar;

// The sheet in which the user chooses a toolbar's items: a check box per item the toolbar's delegate allows
// (the standard spaces aside), on for those shown. Turning one on adds the item before the toolbar's last
// flexible space (at the end without one), turning it off removes it; "Restore Defaults" puts back the
// delegate's defaults and "Done" ends the sheet. Every change is saved as the toolbar's configuration.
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

private:
    void toggle(int64_t index);
    void restoreDefaults();
    void syncCheckboxes();

    Toolbar& m_toolbar;
    std::vector<std::string> m_identifiers;
    std::vector<std::shared_ptr<Button>> m_checkboxes;
    std::shared_ptr<Button> m_restore, m_done;
};

} // namespace platform
