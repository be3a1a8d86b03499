#pragma once

#include "core/CLLog.h"
#include "core/CLString.h"

// The property list that the text file at `path` holds when it is a T; null when the file does not read
// or holds no property list, and a log line when it holds another kind ("array", "dictionary").
template <typename T> T* CLPropertyListOfClassFromFile(cl_string path, const char* kind) {
    CLString* text = CLString::stringWithContentsOfFile(path);
    CLObject* plist = text ? text->propertyList() : nullptr;
    if (!plist)
        return nullptr;
    if (auto* result = dynamic_cast<T*>(plist))
        return result;
    CLLog("Contents of file '%s' does not contain a %s", path.cstr(), kind);
    return nullptr;
}
