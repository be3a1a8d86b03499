#pragma once

#include <cstdint>

namespace platform {

// Schedules one revalidation of the shown menus and toolbars (Backend::userInterfaceItemsDidChange) for the
// next pass of the run loop; calls before it runs are coalesced. The application makes one after every
// dispatched action, key, main or key-child change and window ordered out (a popover or sheet that closes);
// modes that change (a layout, brainstorming) ask for one too.
void setNeedsItemValidation();
// How many revalidations have run.
int64_t itemValidationCount();

} // namespace platform
