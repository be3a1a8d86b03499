#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

// The attributes a document gives to desktop search: a text or a list of texts under each key.
using QXMetadataValue = std::variant<std::string, std::vector<std::string>>;
using QXMetadataAttributes = std::map<std::string, QXMetadataValue>;

// Keys of the search service's own attributes.
inline constexpr const char* kMDItemKind = "kMDItemKind";
inline constexpr const char* kMDItemTitle = "kMDItemTitle";
inline constexpr const char* kMDItemAuthors = "kMDItemAuthors";
inline constexpr const char* kMDItemOrganizations = "kMDItemOrganizations";
inline constexpr const char* kMDItemKeywords = "kMDItemKeywords";
inline constexpr const char* kMDItemTextContent = "kMDItemTextContent";

// The plain texts of the document's notes.
inline constexpr const char* PlexmoraDocumentTextNotesType = "com_harlowin_plexmora_textnotes";

// Type identifiers of the documents read.
inline constexpr const char* PlexmoraDocumentFormat = "com.harlowin.plexmora";
inline constexpr const char* QuennixDocumentFormat = "com.harlowin.quennix";
inline constexpr const char* PlexmoraWinDocumentFormat = "com.harlowin.plexmorax";
