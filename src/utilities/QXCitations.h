#pragma once

#include "platform/text/AttributedString.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QXCitationNode;

// Citation links: "citation://<source>[/<citation>][#<info>]", each part percent-escaped as UTF-8.
inline constexpr const char QXCitationScheme[] = "citation";

// The link of a citation; none when the source is empty.
std::optional<std::string> citationURLForSourceUIDCitationUIDInfo(const std::string& source,
                                                                  const std::string& citation = {},
                                                                  const std::string& info = {});
// Splits a citation link; false unless the scheme is "citation" and there is a source. The citation is the
// path without its slashes (empty when none); the info is set only when the link has a fragment.
bool getSourceUIDCitationUIDInfo(const std::string& url, std::string* source, std::string* citation, std::string* info);

// A citation link of a text.
struct QXCitationEntry {
    static constexpr size_t None = platform::Range::NotFound;

    std::string source;                  // "SOURCE"
    std::optional<std::string> citation; // "CITATION": absent when the link has none or it is empty
    std::optional<std::string> info;     // "CITATION_INFO": the pages; absent when empty
    size_t index = None;                 // "INDEX": start of the link's run; None appends at the end
    size_t length = 0;                   // "LENGTH"
    std::shared_ptr<QXCitationNode> object; // "OBJECT": the citation the merges resolved
};

// Whether a link is a citation link: a URL (not a plain string target) that getSourceUIDCitationUIDInfo takes.
bool isCitationLink(const platform::TextLink& link);
// The citation links of the text in text order, one entry per attribute run (a link whose formatting changes
// in its middle gives several).
std::vector<QXCitationEntry> citations(const platform::AttributedString& text);
