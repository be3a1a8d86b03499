#pragma once

#include <cstdint>
#include <string>

// The most bytes a file given to an importer may have (100 MiB). Checked from the file's size before it is read:
// a larger file that is not a zip package (which may be a native document) is refused unread, and an importer
// refuses larger data.
inline constexpr uint64_t QXLargestImportedFile = 104857600;

// The reason a file past the limit is refused.
inline std::string QXImportTooLargeReason() {
    return "it is larger than 100 MB (104857600 bytes), the most a file to import may have";
}
