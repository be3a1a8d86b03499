#pragma once

#include <optional>
#include <string>

// Citation links: "citation://<source>[/<citation>][#<info>]", each part percent-escaped as UTF-8.
inline constexpr const char QXCitationScheme[] = "citation";

// The link of a citation; none when the source is empty.
std::optional<std::string> citationURLForSourceUIDCitationUIDInfo(const std::string& source,
                                                                  const std::string& citation = {},
                                                                  const std::string& info = {});
// Splits a citation link; false unless the scheme is "citation" and there is a source. The citation is the
// path without its slashes (empty when none); the info is set only when the link has a fragment.
bool getSourceUIDCitationUIDInfo(const std::string& url, std::string* source, std::string* citation, std::string* info);
