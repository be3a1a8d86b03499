#pragma once

#include "platform/foundation/Data.h"
#include "platform/text/AttributedString.h"
#include "platform/text/StringEncoding.h"

#include <optional>
#include <string>

// Clean HTML of an attributed string (a note or comment text).

// The whole string as an HTML document in the encoding; XHTML or HTML, with or without strict rules. Null when
// the writer fails.
std::optional<platform::Data> htmlWithEncoding(const platform::AttributedString& text,
                                               platform::StringEncoding encoding, bool useXHTML, bool useStrictRules);
// The same HTML decoded, cut to what lies between the first "<body>" and the first "</body>" (the whole text
// when there is no such pair).
std::string htmlStringWithEncoding(const platform::AttributedString& text, platform::StringEncoding encoding,
                                   bool useXHTML, bool useStrictRules);
