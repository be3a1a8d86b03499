#pragma once

#include "core/cl_string.h"

#include <string>
#include <utility>
#include <vector>

class CLArray;
class CLData;
class CLDictionary;
class CLString;
class QXConverter;
class XMLDocument;
class XMLElement;
class XMLNode;

// Helpers shared by the PowerPoint import and export.
namespace pptx {

inline constexpr const char DrawingMLNamespace[] = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char RelationshipsNamespace[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char PresentationMLNamespace[] = "http://schemas.openxmlformats.org/presentationml/2006/main";
// The declarations of the prefixes "a", "r" and "p", for fragments written as text.
std::string namespaceDeclarations();

// The prefix map "a", "r", "p" for XPath queries.
CLDictionary* namespaces();
// The matches of an XPath on the node, with or without the prefix map; empty and `failed` set on an error.
CLArray* nodes(XMLNode* context, const std::string& xpath, bool* failed = nullptr, bool prefixMap = true);
// The last match, or null.
XMLNode* last(XMLNode* context, const std::string& xpath, bool* failed = nullptr, bool prefixMap = true);
// The string value of the last match, or "" with `found` false.
std::string lastString(XMLNode* context, const std::string& xpath, bool* found = nullptr);

std::string str(CLString* value);
// The serialised XML of a node.
std::string xmlText(XMLNode* node);
CLString* clstr(const std::string& value);
// Escapes &, <, >, " and ' for XML text and attribute values.
std::string escaped(const std::string& text);

// The bytes of a resource file found by name anywhere in the job's resources, or null.
CLData* resource(QXConverter* converter, const char* name);
// A resource as text, "" when missing.
std::string resourceText(QXConverter* converter, const char* name);

// A new document parsed from the bytes (autoreleased), or null when they do not parse.
XMLDocument* parse(const std::string& text);
// The root element of the parsed text as an element without parent (autoreleased), or null.
XMLElement* parseElement(const std::string& text);

// Replaces every placeholder of the snippet in one pass over it: substituted text is never searched
// again, so a value that contains a placeholder's name stays as it is.
std::string fill(const std::string& snippet, const std::vector<std::pair<std::string, std::string>>& values);

// Every line ending (CR LF, CR, LF, U+2028, U+2029) replaced by a space.
std::string lineEndingsToSpaces(const std::string& text);

// Joins a relative target to a folder path ("/ppt/slides" + "../media/a.png" is "/ppt/media/a.png").
std::string resolvePath(const std::string& folder, const std::string& target);
// The path of `path` relative to `folder` ("/ppt/slides", "/ppt/media/a.png" gives "../media/a.png").
std::string relativePath(const std::string& folder, const std::string& path);
std::string folderOf(const std::string& path);
// A path in the folder for the file name that names no existing file: the name itself, else the base
// name with "_001", "_002" ... before its extension.
std::string availablePath(const std::string& folder, const std::string& fileName);
std::string lastComponent(const std::string& path);

} // namespace pptx
