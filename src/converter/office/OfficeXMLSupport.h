#pragma once

#include "core/cl_string.h"

#include <string>
#include <vector>

class CLFileWrapper;
class XMLElement;
class XMLNode;

// Small helpers shared by the Office converters (Word and PowerPoint).
namespace office {

// The UTF-8 text of a string, "" for null.
std::string str(CLString* value);
// True when the node is an element with this qualified name.
bool named(XMLNode* node, const char* name);
// The first child element with the name, or null.
XMLElement* child(XMLElement* element, const char* name);
// The chain of first children with the given names, or null when a link is missing.
XMLElement* path(XMLElement* element, std::initializer_list<const char*> names);
// The element children, in order.
std::vector<XMLElement*> children(XMLElement* element);
// An attribute's text, "" when absent.
std::string attribute(XMLElement* element, const char* name);
bool hasAttribute(XMLElement* element, const char* name);
// The element's text content.
std::string textOf(XMLNode* node);
// The character a "w:sym" element stands for, in UTF-8: its "w:char" code (hexadecimal), as the Unicode character
// it shows when "w:font" is the Symbol font; "" when the code is no character.
std::string symbolText(XMLElement* symbol);
// Percent escapes decoded as bytes (a malformed escape stays as it is).
std::string percentDecoded(const std::string& text);
std::string lowercase(std::string text);
// The last component of a path after "/" (or "\").
std::string lastComponent(const std::string& path);
// The extension after the last "." of the last component, "" when none.
std::string extension(const std::string& path);
// A file name that stays in one folder: the last component of the name, without control characters;
// "", "." and ".." give the fallback.
std::string safeFileName(const std::string& name, const std::string& fallback);
// True when a relationship target refers outside the package (an absolute URI, a rooted path or a path
// that climbs above the package root).
bool leavesPackage(const std::string& target);
// A package path for a relationship target relative to the folder of the source part ("/word").
std::string resolvePartPath(const std::string& folder, const std::string& target);

} // namespace office
