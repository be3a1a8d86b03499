#pragma once

#include "platform/foundation/FileManager.h"

#include <string>

// File-manager additions that answer only success or failure.

// Creates each missing folder of the path from its first component on; true also for an empty path.
bool createPathComponentsForPath(platform::FileManager& manager, const std::string& path);
// Copies a file (failing when the target exists) or a folder tree into `to`, merging into a folder that
// exists already. Symbolic links are copied as links, never followed.
bool recursiveCopyPathToPath(platform::FileManager& manager, const std::string& from, const std::string& to);
// Removes a path and everything under it; a missing path is success. Symbolic links are removed as links,
// never followed.
bool recursiveRemoveFileAtPath(platform::FileManager& manager, const std::string& path);
