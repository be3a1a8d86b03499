#pragma once

#include "plugins/QXMetadataAttributes.h"

#include <string>

// The attributes as one JSON object, keys in order, each value a string or an array of strings, with a
// final line feed. Control characters are escaped; bytes that are not UTF-8 become U+FFFD.
std::string QXMetadataJSON(const QXMetadataAttributes& attributes);
