/*
 * Enables or disables autovalidating toolbar items as the shared application answers; others keep
 * their state.
 */
#include "platform/ui/ToolbarItem.h"

#include "platform/ui/Application.h"

namespace platform {

void ToolbarItem::validate() {
    if (m_autovalidates)
        m_enabled = Application::shared().isToolbarItemEnabled(*this);
}

} // namespace platform
