#pragma once

#include <string>

// Whether the path begins with "mmc:" (an item of the media catalog) or "local:" (a resource inside the
// document package); case-sensitive.
bool isMMCPath(const std::string& path);
bool isLocalPath(const std::string& path);

// Applies each component of `path` to `base` in turn: ".." removes the last component, anything else ("."
// included) is appended. A path without components gives the base.
std::string stringByStandardizingPathForBasePath(const std::string& path, const std::string& base);
// `path` relative to the folder `base`: "../" for each component of the base after the common leading ones,
// then the rest of the path. A path equal to the base gives the empty string.
std::string stringByGeneratingRelativePathForBasePath(const std::string& path, const std::string& base);

// Whether the whole text looks like an e-mail address: a local part, "@", labels each followed by a dot, and a
// last label of two to four letters.
bool isValidAsEmail(const std::string& text);

// Every run of white space, line breaks and control characters becomes one space; runs at either end vanish.
std::string stringByReplacingLineEndingsWithSpace(const std::string& text);
