#pragma once

#include "core/CLLog.h"
#include "core/CLMutableData.h"
#include "core/CLPropertyListSerialization.h"
#include "core/CLString.h"
#include "core/cl_exception.h"

// The property list (XML or text form) that the file at `path` holds when it is a T; null when the
// file does not read or holds no property list, and a log line when it holds another kind ("array",
// "dictionary").
template <typename T> T* CLPropertyListOfClassFromFile(cl_string path, const char* kind) {
    CLData* data = nullptr;
    try {
        data = CLData::dataWithContentsOfFile(path);
    } catch (const cl_exception&) {
        return nullptr;
    }
    CLObject* plist = CLPropertyListSerialization::propertyListFromDataMutabilityOptionFormatErrorDescription(
        data, 0, nullptr, nullptr);
    if (!plist)
        return nullptr;
    if (auto* result = dynamic_cast<T*>(plist))
        return result;
    CLLog("Contents of file '%s' does not contain a %s", path.cstr(), kind);
    return nullptr;
}
