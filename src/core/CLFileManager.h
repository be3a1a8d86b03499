#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

#include <cstdint>
#include <functional>

class CLArray;
class CLCopyLinkMoveHandler;
class CLData;
class CLDictionary;
class CLDirectoryEnumerator;
class CLFileHandle;
class CLMutableArray;

// The library's one access point to the file system.
class CLFileManager : public CLObject {
public:
    static CLFileManager* defaultManager();

    virtual CLString* currentDirectoryPath();
    virtual bool changeCurrentDirectoryPath(cl_string path);
    virtual CLDictionary* fileAttributesAtPathTraverseLink(cl_string path, bool traverseLink);
    virtual bool changeFileAttributesAtPath(CLDictionary* attributes, cl_string path);
    virtual bool fileExistsAtPath(cl_string path);
    virtual bool fileExistsAtPathIsDirectory(cl_string path, bool* isDirectory);
    virtual bool isReadableFileAtPath(cl_string path);
    virtual bool isWritableFileAtPath(cl_string path);
    virtual bool isExecutableFileAtPath(cl_string path);
    virtual bool isDeletableFileAtPath(cl_string path);
    virtual CLString* displayNameAtPath(cl_string path);
    virtual bool contentsEqualAtPathAndPath(cl_string path1, cl_string path2);
    virtual bool linkPathToPathHandler(cl_string source, cl_string destination, CLCopyLinkMoveHandler* handler);
    virtual bool copyPathToPathHandler(cl_string source, cl_string destination, CLCopyLinkMoveHandler* handler);
    virtual bool movePathToPathHandler(cl_string source, cl_string destination, CLCopyLinkMoveHandler* handler);
    // Removes a file, or a directory tree without following symbolic links out of it.
    virtual bool removeFileAtPathHandler(cl_string path, CLCopyLinkMoveHandler* handler);
    virtual CLMutableArray* directoryContentsAtPath(cl_string path);
    virtual CLDirectoryEnumerator* enumeratorAtPath(cl_string path);
    virtual CLMutableArray* subpathsAtPath(cl_string path);
    virtual bool createDirectoryAtPathAttributes(cl_string path, CLDictionary* attributes);
    virtual CLData* contentsAtPath(cl_string path);
    virtual bool createFileAtPathContentsAttributes(cl_string path, CLData* contents, CLDictionary* attributes);
    virtual CLString* pathContentOfSymbolicLinkAtPath(cl_string path);
    virtual bool createSymbolicLinkAtPathPathContent(cl_string path, cl_string content);
    virtual CLDictionary* fileSystemAttributesAtPath(cl_string path);
    // UTF-8, zero-terminated, valid until the current autorelease pool drains; "" for an empty path.
    virtual const char* fileSystemRepresentationWithPath(cl_string path);
    virtual const wchar_t* fileSystemRepresentationWithPathUnicode(cl_string path);
    virtual CLString* stringWithFileSystemRepresentationLength(const char* bytes, uint64_t length);
    virtual CLArray* componentsToDisplayForPath(cl_string path);

    // Writes through `write` into a new file beside `path` that replaces `path` only once it is
    // complete; on a failure the target is untouched and the temporary file removed.
    void _writeFileAtomically(cl_string path, const std::function<void(CLFileHandle*)>& write);

private:
    CLFileManager() = default;
};
