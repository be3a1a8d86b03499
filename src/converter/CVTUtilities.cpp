/*
 * Helpers for conversion code: null-tolerant string access, printf-style formatting, XML searches
 * and edits, and access to files packed in a document package. Formatting can be split in two,
 * with formattedArguments printing each argument to text and substituteArguments placing those
 * texts into another format, both relying on parseConversion. Targets of packed files carry the
 * prefix "local:", which packedFile resolves for both removePackedFile and textNoteContent.
 * Strings pass through text(), so a null one behaves as an empty one.
 */
#include "converter/CVTUtilities.h"

#include "core/CLArray.h"
#include "core/CLAutoreleasePool.h"
#include "core/CLData.h"
#include "core/CLDictionary.h"
#include "core/CLError.h"
#include "core/CLException.h"
#include "core/CLFileWrapper.h"
#include "core/CLMutableArray.h"
#include "core/CLRTFUtility.h"
#include "core/CLString.h"
#include "core/XMLElement.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

namespace cvt {

PoolScope::PoolScope() : _pool(CLAutoreleasePool::alloc()->init()) {}

PoolScope::~PoolScope() {
    _pool->release();
}

// Never returns null, which lets callers pass the result straight to strcmp, strlen or a "%s".
const char* text(cl_string value) {
    const char* bytes = value.isNull() ? nullptr : value.cstr();
    return bytes ? bytes : "";
}

void raiseXMLPartFailure(cl_string exception, CLFileWrapper* package, cl_string part, CLError* error) {
    CLObject* reason = error && error->userInfo()
                           ? error->userInfo()->objectForKey(CLLocalizedFailureReasonErrorKey.clString())
                           : nullptr;
    auto* reasonText = dynamic_cast<CLString*>(reason);
    // The slash is printed only after a non-empty package name: package "a" and part "b.xml" give
    // "a/b.xml", without a package just "b.xml".
    const char* name = text(package ? package->preferredFilename() : nullptr);
    CLException::raiseFormat(exception, "Failed to load XML from %s%s%s\n%s", name, *name ? "/" : "", text(part),
                             reasonText ? text(reasonText) : "the part is empty or not XML");
    // Guarantees that callers never continue past a failed load, even if raiseFormat were to
    // return.
    std::abort();
}

bool isEmpty(cl_string value) {
    return value.isNull() || !*text(value);
}

bool startsWith(cl_string value, const char* prefix) {
    return std::strncmp(text(value), prefix, std::strlen(prefix)) == 0;
}

namespace {

// One conversion "%[n$][flags][width][.precision][length]c" at `p` (after the "%"); false at the end.
struct Conversion {
    std::string spec; // the conversion without a position, ready for snprintf
    std::string length;
    char type = 0;
    int position = 0; // 1-based "%n$", 0 when none
    size_t consumed = 0;
};

// For "2$-5.1lf" this gives position 2, spec "%-5.1lf", length "l", type 'f' and 8 consumed
// characters. The position is left out of the spec because each spec is later printed with a
// single argument.
bool parseConversion(const char* p, Conversion& c) {
    const char* start = p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (*p == '$' && p > digits) {
        c.position = std::atoi(digits);
        ++p;
    } else {
        // Digits without a "$" are not a position, so they are read again as flags and width: in
        // "08x" the 0 becomes a flag and the 8 the width.
        p = digits;
    }
    c.spec.assign(1, '%');
    // strchr also finds the terminating zero of its set, so *p has to be tested first or the loop
    // would run past the end of the string.
    while (*p && std::strchr("-+ #0'", *p))
        c.spec += *p++;
    while (*p >= '0' && *p <= '9')
        c.spec += *p++;
    if (*p == '.') {
        c.spec += *p++;
        while (*p >= '0' && *p <= '9')
            c.spec += *p++;
    }
    while (*p && std::strchr("hlqLjzt", *p))
        c.length += *p++;
    if (!*p)
        return false;
    c.type = *p++;
    c.spec += c.length;
    c.spec += c.type;
    c.consumed = static_cast<size_t>(p - start);
    return true;
}

// Prints twice: the first call only measures, the second fills a buffer with one extra byte for
// the terminator, which is then cut off. A formatting error gives an empty string.
template <typename T> std::string printOne(const std::string& spec, T value) {
    int size = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (size < 0)
        return {};
    std::string out(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), spec.c_str(), value);
    out.resize(static_cast<size_t>(size));
    return out;
}

} // namespace

// Prints each argument on its own with its own conversion, so the format "%d of %s" with 3 and "x"
// yields {"3", "x"}. "%%" takes no argument and adds no entry. An incomplete conversion at the end
// stops the walk, keeping what was collected so far.
std::vector<std::string> formattedArguments(const char* format, va_list arguments) {
    std::vector<std::string> result;
    va_list args;
    // Reading from a copy leaves the caller's list unread, so the caller can still pass it on.
    va_copy(args, arguments);
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        Conversion c;
        if (!parseConversion(p + 1, c))
            break;
        p += c.consumed;
        // The h and hh lengths are not listed because variadic arguments narrower than int are
        // promoted and must be read as int.
        const bool wide = c.length == "l" || c.length == "ll" || c.length == "q" || c.length == "j" ||
                          c.length == "z" || c.length == "t";
        switch (c.type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c':
            result.push_back(wide ? printOne(c.spec, va_arg(args, long long)) : printOne(c.spec, va_arg(args, int)));
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            result.push_back(c.length == "L" ? printOne(c.spec, va_arg(args, long double))
                                             : printOne(c.spec, va_arg(args, double)));
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            // Passing a null pointer to "%s" is undefined, so a visible text replaces it.
            result.push_back(printOne(c.spec, s ? s : "(null)"));
            break;
        }
        case 'p':
            result.push_back(printOne(c.spec, va_arg(args, void*)));
            break;
        default:
            result.emplace_back();
            break;
        }
    }
    va_end(args);
    return result;
}

// A position picks its argument and leaves the running index alone; conversions without one take
// the next argument in turn. With {"3", "x"}, "%2$@: %1$@%%" becomes "x: 3%". The flags, width and
// precision in this text have no effect, since the arguments are already printed. An index past
// the end inserts nothing, and an incomplete conversion ends the output.
std::string substituteArguments(const std::string& text, const std::vector<std::string>& arguments) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Conversion c;
        if (!parseConversion(text.c_str() + i + 1, c))
            break;
        // Leaves i on the conversion's last character; the loop's increment then steps past it.
        i += c.consumed;
        size_t index = c.position > 0 ? static_cast<size_t>(c.position - 1) : next++;
        if (c.type == '@' || std::strchr("diuxXocseEfFgGaAp", c.type)) {
            if (index < arguments.size())
                out += arguments[index];
        } else {
            out += c.type;
        }
    }
    return out;
}

std::string formatV(const char* format, va_list arguments) {
    va_list args;
    va_copy(args, arguments);
    int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (size < 0)
        return {};
    std::string out(static_cast<size_t>(size) + 1, '\0');
    // vsnprintf uses up the list it is given, so the measuring and the printing call each need a
    // fresh copy.
    va_copy(args, arguments);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(static_cast<size_t>(size));
    return out;
}

namespace {

// Walks depth first and adds matches in document order. A matching element is still searched, so
// nested matches are found too. When an attribute is asked for, an element with a null attribute
// value does not match, even if the wanted value is empty.
void collect(XMLNode* node, const char* name, const char* attributeName, const char* value, CLMutableArray* out) {
    CLArray* list = node->children();
    for (size_t i = 0; list && i < list->count(); ++i) {
        auto* child = dynamic_cast<XMLElement*>(list->objectAtIndex(i));
        if (!child)
            continue;
        if (std::strcmp(text(child->name()), name) == 0) {
            if (!attributeName) {
                out->addObject(child);
            } else if (CLString* v = child->stringValueForAttributeName(attributeName)) {
                if (std::strcmp(text(v), value) == 0)
                    out->addObject(child);
            }
        }
        collect(child, name, attributeName, value, out);
    }
}

} // namespace

// A null node gives an empty array rather than null.
CLMutableArray* descendantsNamed(XMLNode* node, const char* name, const char* attributeName, cl_string value) {
    CLMutableArray* result = CLMutableArray::arrayWithCapacity(0);
    if (node)
        collect(node, name, attributeName, text(value), result);
    return result;
}

void setAttribute(XMLElement* element, cl_string value, cl_string name) {
    // The core's replacing setter reads entity references in the new value; encoding them first keeps
    // the value as it is.
    if (XMLNode* existing = element->attributeForName(name))
        existing->setStringValueResolvingEntities(text(value), true);
    else
        element->addAttribute(XMLNode::attributeWithNameStringValue(name, text(value)));
}

// Compares by identity and counts every child node, not just elements, so the result is a position
// in the parent's full child list. It is -1 when the element is not a direct child.
long elementIndex(XMLElement* parent, XMLElement* child) {
    CLArray* list = parent->children();
    for (size_t i = 0; i < list->count(); ++i) {
        if (list->objectAtIndex(i) == child)
            return static_cast<long>(i);
    }
    return -1;
}

// The caller's uuid receives the bare name, while the returned name also carries the source's
// extension if the source has a name. The actual filename is tried before the preferred one.
CLString* packedName(CLFileWrapper* source, CLString** uuid) {
    CLString* name = CLString::bracketedUUID();
    if (uuid)
        *uuid = name;
    CLString* sourceName = source ? source->filename() : nullptr;
    if (!sourceName && source)
        sourceName = source->preferredFilename();
    if (sourceName && sourceName->length())
        return name->stringByAppendingPathExtension(sourceName->pathExtension());
    return name;
}

CLFileWrapper* packedFile(CLFileWrapper* package, cl_string target) {
    // Index 6 is the first character after "local:", so a target with nothing behind the prefix is
    // rejected before the lookup.
    if (!package || !startsWith(target, "local:") || !text(target)[6])
        return nullptr;
    return package->lookupFileWrapperAtPath(text(target) + 6);
}

void removePackedFile(CLFileWrapper* package, cl_string target) {
    CLFileWrapper* file = packedFile(package, target);
    if (!file)
        return;
    CLString* path = CLString::stringWithUTF8String(text(target) + 6);
    CLString* folderPath = path->stringByDeletingLastPathComponent();
    // The file has to be removed from the folder that directly holds it: "local:media/a.rtf" leads
    // to the folder "media", whereas "local:a.rtf" has no parent path and leads to the package
    // itself.
    CLFileWrapper* folder = folderPath->length() ? package->lookupFileWrapperAtPath(folderPath) : package;
    if (folder)
        folder->removeFileWrapper(file);
}

// The content decides the form before the name does, so a file named ".rtf" that starts with "<"
// counts as HTML. A directory is converted to a single RTF first. A missing or empty file gives a
// default NoteContent.
NoteContent textNoteContent(CLFileWrapper* package, cl_string target) {
    CLFileWrapper* file = packedFile(package, target);
    if (!file)
        return {};
    if (file->isDirectory()) {
        CLData* rtf = CLRTFUtility::rtf_wordRTFFromQXRTFFileWrapper(file);
        return rtf && rtf->length() ? NoteContent{NoteContent::Form::RTF, rtf} : NoteContent{};
    }
    CLData* data = file->isRegularFile() ? file->regularFileContents() : nullptr;
    if (!data || !data->length())
        return {};
    // Only this view skips the byte order mark and leading white space to look at the first
    // characters; the data returned is the whole file, unchanged.
    std::string_view bytes(static_cast<const char*>(data->bytes()), data->length());
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    while (!bytes.empty() && std::isspace(static_cast<unsigned char>(bytes.front())))
        bytes.remove_prefix(1);
    if (bytes.starts_with("{\\rtf"))
        return {NoteContent::Form::RTF, data};
    if (bytes.starts_with("<"))
        return {NoteContent::Form::HTML, data};
    // Neither: the name decides, RTF as notes were written before.
    std::string name = text(target);
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const bool html = name.ends_with(".html") || name.ends_with(".htm");
    return {html ? NoteContent::Form::HTML : NoteContent::Form::RTF, data};
}

} // namespace cvt
