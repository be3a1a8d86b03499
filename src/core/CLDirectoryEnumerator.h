#pragma once

#include "core/CLEnumerator.h"
#include "core/cl_string.h"

class CLDictionary;
struct _CLDirEntry;

// The names of the directories, regular files and symbolic links in one directory, in stream order.
class CLDirectoryEnumerator : public CLEnumerator {
public:
    static CLDirectoryEnumerator* alloc();

    void dealloc() override;
    CLDirectoryEnumerator* autorelease() override;
    CLObject* nextObject() override;

    virtual CLDirectoryEnumerator* initWithPath(cl_string path);
    virtual CLDictionary* fileAttributes();
    virtual CLDictionary* directoryAttributes();
    virtual void skipDescendents();

private:
    CLDirectoryEnumerator() = default;
    void _close();

    bool _skipDescendents = false;
    _CLDirEntry* _dirEntry = nullptr;
    CLString* _fullpath = nullptr;
};
