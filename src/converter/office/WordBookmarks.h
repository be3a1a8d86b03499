#pragma once

#include <string>

// Bookmark names that the Word export writes and the Word import reads.
namespace wordbookmarks {

// The name that stands for a bookmark name too long for Word: the prefix, then "yZZ" and a number. An
// escaped value never holds "y" followed by a letter above "F", so the form cannot be a value.
inline std::string longKey(const std::string& prefix, int number) {
    return prefix + "_yZZ" + std::to_string(number);
}

inline bool isLongKey(const std::string& name) {
    return name.find("_yZZ") != std::string::npos;
}

// The custom document property whose name is the key holds the whole bookmark name.
inline constexpr const char CustomPropertiesPath[] = "/docProps/custom.xml";

} // namespace wordbookmarks
