#pragma once

#include <optional>
#include <string>
#include <vector>

// Whether a display is set for windows (X11 or Wayland).
bool hasDisplay();
// Runs the application in windows, opening each file: in the session's running instance when there is one
// (this process then ends at once). None when no window system can be opened; otherwise the exit status.
std::optional<int> runDesktop(const std::vector<std::string>& files);
