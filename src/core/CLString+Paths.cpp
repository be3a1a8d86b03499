// Path operations of CLString: "/" separates components; "\" is accepted on input.
#include "core/CLString.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableString.h"

#include <cstring>

const CLStringConst kPathSeparator{"/"};

namespace {

// Position (in characters) of the last occurrence, or CLNotFound.
uint64_t _lastIndexOf(CLString* string, const char* text) {
    return string->rangeOfStringOptions(text, CLBackwardsSearch).location;
}

// The position of the extension's "." in the forward-slash form, or CLNotFound.
uint64_t _extensionDot(CLString* path) {
    uint64_t slash = _lastIndexOf(path, "/");
    uint64_t dot = _lastIndexOf(path, ".");
    if (dot == CLNotFound || (slash != CLNotFound && dot < slash))
        return CLNotFound;
    return dot;
}

// A byte string is looked at through a UTF-8 copy.
CLString* _unicodeForm(CLString* string) {
    return string->isUnicode() ? string : CLMutableString::stringWithString(string);
}

} // namespace

CLString* CLString::stringWithForwardSlashPathSepartor() {
    if (rangeOfString("\\").location == CLNotFound)
        return this;
    CLMutableString* copy = CLMutableString::stringWithString(this);
    copy->replaceOccurrencesOfStringWithString("\\", "/");
    return copy;
}

CLMutableArray* CLString::pathComponents() {
    CLString* path = stringWithForwardSlashPathSepartor();
    if (!path->hasPrefix("/"))
        return path->componentsSeparatedByString("/");
    CLMutableArray* components = CLMutableArray::arrayWithObject(CLString::string());
    components->addObjectsFromArray(path->substringFromIndex(1)->componentsSeparatedByString("/"));
    return components;
}

CLString* CLString::pathWithComponents(CLArray* components) {
    CL_PARAMETER_ASSERT(components, "components");
    CLMutableString* path = CLMutableString::stringWithCapacity(0);
    for (size_t i = 0; i < components->count(); ++i) {
        CLObject* component = components->objectAtIndex(i);
        if (i == 0) {
            path->appendString(component->description());
            continue;
        }
        if (!path->hasSuffix("/"))
            path->appendString("/");
        path->appendString(component->description());
    }
    return path;
}

CLString* CLString::lastPathComponent() {
    CLString* path = stringWithForwardSlashPathSepartor();
    uint64_t slash = _lastIndexOf(path, "/");
    if (slash == CLNotFound)
        return path == this ? this : path;
    return path->substringFromIndex(slash + 1);
}

CLString* CLString::stringByDeletingLastPathComponent() {
    CLString* path = stringWithForwardSlashPathSepartor();
    uint64_t slash = _lastIndexOf(path, "/");
    if (slash == CLNotFound)
        return CLString::string();
    return path->substringToIndex(slash);
}

CLString* CLString::stringByAppendingPathComponent(cl_string component) {
    CL_PARAMETER_ASSERT(!component.isNull(), "str");
    CLString* addition = component.clString()->stringWithForwardSlashPathSepartor();
    CLString* path = this;
    if (length() > 0 && !hasSuffix("/"))
        path = stringByAppendingString("/");
    return path->stringByAppendingString(addition);
}

CLString* CLString::pathExtension() {
    CLString* path = _unicodeForm(this)->stringWithForwardSlashPathSepartor();
    uint64_t dot = _extensionDot(path);
    if (dot == CLNotFound)
        return CLString::string();
    return path->substringFromIndex(dot + 1);
}

CLString* CLString::stringByDeletingPathExtension() {
    CLString* copy = _unicodeForm(this);
    uint64_t dot = _extensionDot(copy->stringWithForwardSlashPathSepartor());
    if (dot == CLNotFound)
        return this;
    return copy->substringToIndex(dot);
}

CLString* CLString::stringByAppendingPathExtension(cl_string extension) {
    CL_PARAMETER_ASSERT(!extension.isNull(), "str");
    CLString* path = this;
    if (!extension.clString()->hasPrefix(".") && !hasSuffix("."))
        path = stringByAppendingString(".");
    return path->stringByAppendingString(extension);
}

bool CLString::isAbsolutePath() {
    if (hasPrefix("/"))
        return true;
    uint64_t colonBackslash = rangeOfString(":\\").location;
    uint64_t colonSlash = rangeOfString(":/").location;
    if (colonBackslash == 1 || colonSlash == 1)
        return true;
    return rangeOfString("\\\\").location == 0;
}

CLString* CLString::stringByStandardizingPath() {
    if (length() == 0)
        return CLString::string();
    CLString* path = this;
    if (hasPrefix("~"))
        path = stringByExpandingTildeInPath();
    if (!path)
        return nullptr;
    CLMutableString* copy = CLMutableString::stringWithString(path);
    static const char* const replacements[][2] = {{"\\", "/"}, {"//", "/"}, {"/./", "/"}};
    for (const auto& replacement : replacements) {
        if (copy->rangeOfString(replacement[0]).location != CLNotFound)
            copy->replaceOccurrencesOfStringWithString(replacement[0], replacement[1]);
    }
    return copy;
}

CLString* CLString::absolutePathWithLocation(cl_string location) {
    CLString* base = location.clString();
    if (isAbsolutePath() || !base || !base->isAbsolutePath())
        return this;
    CLMutableArray* result = CLMutableArray::arrayWithArray(base->stringByStandardizingPath()->pathComponents());
    CLArray* parts = stringByStandardizingPath()->pathComponents();
    for (size_t i = 0; i < parts->count(); ++i) {
        auto* part = dynamic_cast<CLString*>(parts->objectAtIndex(i));
        CL_PARAMETER_ASSERT(part, "part");
        if (part->isEqualToString("..")) {
            if (result->count() > 0)
                result->removeLastObject();
        } else {
            result->addObject(part);
        }
    }
    return pathWithComponents(result);
}

CLString* CLString::relativePathWithLocation(cl_string location) {
    CLString* base = location.clString();
    if (!isAbsolutePath() || !base || !base->isAbsolutePath())
        return this;
    CLArray* baseParts = base->stringByStandardizingPath()->pathComponents();
    CLArray* parts = stringByStandardizingPath()->pathComponents();
    size_t shorter = baseParts->count() < parts->count() ? baseParts->count() : parts->count();
    size_t common = 0;
    while (common < shorter && static_cast<CLString*>(baseParts->objectAtIndex(common))
                                   ->isEqualToString(static_cast<CLString*>(parts->objectAtIndex(common))))
        ++common;
    CLMutableArray* result = CLMutableArray::arrayWithCapacity(baseParts->count() + parts->count());
    for (size_t i = common; i < baseParts->count(); ++i)
        result->addObject(cl_string("..").clString());
    for (size_t i = common; i < parts->count(); ++i)
        result->addObject(parts->objectAtIndex(i));
    return pathWithComponents(result);
}

CLString* CLString::stringByExpandingTildeInPath() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLString::stringByAbbreviatingWithTildeInPath() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLString* CLString::stringByResolvingSymlinksInPath() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLArray* CLString::stringsByAppendingPaths(CLArray*) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

uint64_t CLString::completePathIntoStringCaseSensitiveMatchesIntoArrayFilterTypes(CLString**, bool, CLArray**,
                                                                                  CLArray*) {
    CL_NOT_IMPLEMENTED();
    return 0;
}
