#pragma once

#include <pango/pango.h>

namespace platform::pango_support {

// The calling thread's text context: its own cairo font map at 72 dpi (one point per user unit), with
// unhinted metrics and unrounded glyph positions, so that text measures the same on every output,
// machine and thread. Objects made with it stay on the thread that made them.
PangoContext* sharedContext();

} // namespace platform::pango_support
