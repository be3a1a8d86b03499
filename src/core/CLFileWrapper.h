#pragma once

#include "core/CLObject.h"
#include "core/cl_string.h"

class CLArray;
class CLData;
class CLDictionary;
class CLMutableArray;
class CLMutableDictionary;

// A tree of files and folders in memory: read from disk at once or one level at a time, written back,
// navigated by relative paths. A wrapper is a directory exactly when it has children.
class CLFileWrapper : public CLObject {
public:
    static CLFileWrapper* alloc();

    void dealloc() override;
    CLFileWrapper* retain() override;
    CLFileWrapper* autorelease() override;

    virtual CLFileWrapper* initDirectoryWithFileWrappers(CLDictionary* wrappers);
    virtual CLFileWrapper* initRegularFileWithContents(CLData* contents);
    virtual CLFileWrapper* initWithPath(cl_string path);
    virtual CLFileWrapper* initWithPathDeferLoading(cl_string path, bool defer);
    virtual CLFileWrapper* initWithSerializedRepresentation(CLData* data);
    // Regular files go to a temporary file renamed over the target; a child name that would leave the
    // folder ("", ".", "..", or one holding "/") is refused.
    virtual bool writeToFileAtomicallyUpdateFilenames(cl_string path, bool atomically, bool updateFilenames);
    virtual CLData* serializedRepresentation();
    virtual void setFilename(cl_string name);
    virtual CLString* filename();
    virtual void setPreferredFilename(cl_string name);
    virtual CLString* preferredFilename();
    virtual void setFileAttributes(CLDictionary* attributes);
    virtual CLDictionary* fileAttributes();
    virtual bool isRegularFile();
    virtual bool isDirectory();
    virtual bool needsToBeUpdatedFromPath(cl_string path);
    virtual bool updateFromPath(cl_string path);
    virtual CLString* addFileWrapper(CLFileWrapper* child);
    virtual void removeFileWrapper(CLFileWrapper* child);
    virtual CLMutableDictionary* fileWrappers();
    virtual CLString* keyForFileWrapper(CLFileWrapper* child);
    virtual CLString* addFileWithPath(cl_string path);
    virtual CLString* addRegularFileWithContentsPreferredFilename(CLData* data, cl_string name);
    virtual void removeAllFileWrappers();
    virtual void addFileWrappersFromArray(CLArray* files);
    virtual CLFileWrapper* lookupFilename(cl_string name);
    virtual CLFileWrapper* lookupFilenameRecursively(cl_string name, bool recursive);
    virtual CLFileWrapper* lookupFileWrapperAtPath(cl_string path);
    virtual CLMutableArray* lookupUsingMask(cl_string mask);
    virtual CLMutableArray* lookupUsingSuffix(cl_string suffix);
    virtual CLFileWrapper* addDirectoryWrapperAtPath(cl_string path);
    virtual CLFileWrapper* addFileWrapperAtPath(cl_string path);
    virtual CLData* regularFileContents();
    virtual void setRegularFileContents(CLData* data);
    virtual CLMutableDictionary* metadata();
    virtual CLString* metadataString(cl_string key);
    virtual int metadataInt(cl_string key, int defaultValue);
    virtual void updateFilenames();

protected:
    CLFileWrapper() = default;
    void _updateIfNeeded();
    // The children in ascending key order.
    CLMutableArray* _children();

    CLString* _preferredFilename = nullptr;
    CLString* _filename = nullptr;
    CLMutableDictionary* _metadata = nullptr;
    CLString* _deferredPath = nullptr;
    CLData* _contents = nullptr;
    CLMutableDictionary* _docs = nullptr;

private:
    struct NameIndex;
    // The folder's index, rebuilt when stale.
    NameIndex& _index();
    // The child of that file name that comes first in key order, through the name index.
    CLFileWrapper* _childNamed(CLString* name);
    void _setNameKeepingIndex(CLString*& slot, cl_string name);
    // Where to start numbering keys of that stem and extension; null when the folder keeps no hints.
    int* _keyHintFor(CLString* stem, CLString* extension);
    // The child folder of that name, added when there is none; null when a regular file has the name.
    CLFileWrapper* _addDirectoryNamed(CLString* name);

    // Each folder keeps an index of its children's file names (of those not named as their keys; the others are
    // found through the folder's dictionary), so that adding to a folder of n children costs no scan of them;
    // it is rebuilt when the folder changed behind it or a member was renamed. It also finds the key a child is
    // held under, so that removing one of many children of one name costs no scan of the others.
    NameIndex* _names = nullptr;
    struct KeyHints;
    // Per preferred name that was taken, the first number whose key may still be free, so that adding many files
    // of one name does not try every number from 1 again; lowered when removeFileWrapper frees a key below it,
    // forgotten when the folder changed behind it.
    KeyHints* _keyHints = nullptr;
    // Set once the wrapper is held by a folder: only then does its renaming make indexes stale.
    bool _isMember = false;
};
