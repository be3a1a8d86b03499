#pragma once

#include <string>

namespace platform {

// One of the desktop's user folders ("MUSIC", "VIDEOS", "PICTURES"...): the XDG_<name>_DIR of user-dirs.dirs in
// $XDG_CONFIG_HOME, else of the environment, else `fallback` in the home folder. Not created.
std::string userDirectory(const std::string& name, const std::string& fallback);

// The user's documents folder (XDG_DOCUMENTS_DIR, else "Documents" in the home folder). Not created.
std::string documentsDirectory();

// Where a chooser starts when nothing nearer is known: the documents folder, or the home folder without one.
std::string chooserStartDirectory();

} // namespace platform
