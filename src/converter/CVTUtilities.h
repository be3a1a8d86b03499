#pragma once

#include "core/cl_string.h"

#include <cstdarg>
#include <string>
#include <vector>

class CLArray;
class CLAutoreleasePool;
class CLData;
class CLError;
class CLFileWrapper;
class CLMutableArray;
class CLObject;
class CLString;
class XMLElement;
class XMLNode;

// Helpers shared by the converter's classes.
namespace cvt {

// An autorelease pool for the life of a scope, released also when an exception passes.
class PoolScope {
public:
    PoolScope();
    ~PoolScope();
    PoolScope(const PoolScope&) = delete;
    PoolScope& operator=(const PoolScope&) = delete;

private:
    CLAutoreleasePool* _pool;
};

// The zero-terminated UTF-8 text of a string value, "" for none.
const char* text(cl_string value);
bool isEmpty(cl_string value);
bool startsWith(cl_string value, const char* prefix);

// Each printf conversion of `format` applied to its own argument, in order; "%%" yields no entry.
std::vector<std::string> formattedArguments(const char* format, va_list arguments);
// Replaces the conversions of a text from outside (a translation) by the given texts, taken in order or
// by their "%n$" position; "%%" is a percent sign; the text is never handed to printf.
std::string substituteArguments(const std::string& text, const std::vector<std::string>& arguments);
std::string formatV(const char* format, va_list arguments);

// Every element below `node` (document order) with the name and, when `attribute` is given, whose
// attribute of that name equals `value`.
CLMutableArray* descendantsNamed(XMLNode* node, const char* name, const char* attribute = nullptr,
                                 cl_string value = nullptr);
// Sets an attribute, keeping its place when it exists; "&" and "<" in the value stay text.
void setAttribute(XMLElement* element, cl_string value, cl_string name);
// Index of `child` among the element children of `parent`, or -1.
long elementIndex(XMLElement* parent, XMLElement* child);

// Raises `exception` for an XML part that does not parse: the package's file name, the part and the
// parser's reason from `error`.
[[noreturn]] void raiseXMLPartFailure(cl_string exception, CLFileWrapper* package, cl_string part, CLError* error);

// A new packed-file name: a bracketed UUID plus the extension of the source's file name, when it has one.
CLString* packedName(CLFileWrapper* source, CLString** uuid);
// The packed file a "local:" target names, by its full path in the package; null otherwise.
CLFileWrapper* packedFile(CLFileWrapper* package, cl_string target);
// Removes the packed file a "local:" target names from its folder in the package.
void removePackedFile(CLFileWrapper* package, cl_string target);

// A text note's content as the package stores it at the note's "local:" target: RTF (an RTFD folder turned into
// RTF) or HTML (the form notes taken from Office documents keep), told by the bytes rather than the name.
struct NoteContent {
    enum class Form { None, RTF, HTML };
    Form form = Form::None;
    CLData* data = nullptr;
};
NoteContent textNoteContent(CLFileWrapper* package, cl_string target);

} // namespace cvt
