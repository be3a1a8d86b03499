#pragma once

namespace platform {

class Window;

// The modal window whose session keeps the window from input (an alert or a modal dialog run over it), or null: a
// modal window's own sheets and children, and panels that work when modal, are never kept from input.
Window* modalWindowBlocking(const Window& window);

} // namespace platform
