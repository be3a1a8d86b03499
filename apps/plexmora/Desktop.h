#pragma once

#include <optional>
#include <string>
#include <vector>

// Whether a display is set for windows (X11 or Wayland).
bool hasDisplay();
// What `plexmora --capture` hands to the capture editor: text, a file (a picture, text or rich text), or
// the clipboard (`--capture-clipboard`).
struct CaptureRequest {
    enum class Kind { Text, File, Clipboard } kind = Kind::Text;
    std::string argument;
};
// Runs the application in windows, opening each file (or making the capture): in the session's running
// instance when there is one (this process then ends at once). None when no window system can be opened;
// otherwise the exit status.
std::optional<int> runDesktop(const std::vector<std::string>& files,
                              const std::optional<CaptureRequest>& capture = std::nullopt);
