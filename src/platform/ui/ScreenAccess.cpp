/*
 * Keeps the one shared set of screen hooks, created on first use.
 */
#include "platform/ui/ScreenAccess.h"

namespace platform {

ScreenAccess& ScreenAccess::shared() {
    static ScreenAccess access;
    return access;
}

} // namespace platform
