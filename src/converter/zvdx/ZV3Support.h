#pragma once

#include "core/cl_string.h"

#include <string>

class CLData;
class CLFileWrapper;
class CLString;
class XMLElement;

// Small helpers shared by the cross-platform import and export.
namespace zv3support {

// The path standardised and made absolute against the current folder; null for none.
CLString* absolutePath(CLString* path);
// A new regular file with a copy of the file's bytes under the name (kept when the name is null).
CLFileWrapper* copyOf(CLFileWrapper* file, cl_string name);
std::string bytesOf(CLData* data);
CLData* dataOf(const std::string& bytes);
// A file read from the package's zip forgets its bytes once they have been handed on.
void dropCachedBytes(CLFileWrapper* file);
// Copies an attribute under another name when it is present.
void copyAttribute(XMLElement* from, const char* name, XMLElement* to, const char* as);

} // namespace zv3support
