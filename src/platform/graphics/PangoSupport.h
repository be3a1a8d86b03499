#pragma once

#include <pango/pango.h>

namespace platform::pango_support {

// The process's text context: its own cairo font map at 72 dpi (one point per user unit), with
// unhinted metrics and unrounded glyph positions, so that text measures the same on every output
// and machine. Main thread only, as all text layout.
PangoContext* sharedContext();

} // namespace platform::pango_support
