#pragma once

#include <optional>
#include <string>

// The user's real home folder from the user database (not $HOME, which a sandbox or a test may point elsewhere),
// and "~" expanded against it. Nothing when the database has no entry for the user.
std::optional<std::string> SB_HomeDirectory();
std::optional<std::string> SB_LibraryDirectory();
std::optional<std::string> SB_DocumentsDirectory();
// A path beginning with "~": the home folder with the rest appended as a path component ("~other" is not another
// user's home); any other path unchanged.
std::optional<std::string> SB_stringByExpandingTildeInPath(const std::string& path);
