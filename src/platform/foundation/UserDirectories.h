#pragma once

#include <string>

namespace platform {

// One of the desktop's user folders ("MUSIC", "VIDEOS", "PICTURES"...): the XDG_<name>_DIR of user-dirs.dirs in
// $XDG_CONFIG_HOME, else of the environment, else `fallback` in the home folder. Not created.
std::string userDirectory(const std::string& name, const std::string& fallback);

} // namespace platform
