#pragma once

#include "platform/text/Range.h"

#include <string>

// Citation fields in RTF text. Ranges count UTF-16 units of the UTF-8 receiver.

// The range of the first match of a POSIX extended expression, searched in the text's Windows-1252 bytes and
// located again by a plain search for the matched text; not found when there is no match. A pattern that does
// not compile raises InternalInconsistencyException ("regex error %d").
platform::Range firstRangeOfPattern(const std::string& text, const std::string& pattern);
// The first whole citation field, from its opening brace to its closing brace.
platform::Range firstRangeOfRTFCitationTag(const std::string& text);
// The source identifier, the information part and the shown-text group of the first citation field. Each
// out-parameter is optional; those filled before a failing step keep their values.
bool getUIDGetInfoGetText(const std::string& text, std::string* uid, std::string* info, std::string* shownText);
