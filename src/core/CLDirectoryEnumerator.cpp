#include "core/CLDirectoryEnumerator.h"

#include "core/CLAssertionHandler.h"
#include "core/CLException.h"
#include "core/CLString.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

struct _CLDirEntry {
    DIR* stream;
    struct dirent* entry;
    struct stat status;
    char path[1024];
    char fullPath[1024];
    const char* name;
};

CLDirectoryEnumerator* CLDirectoryEnumerator::alloc() {
    return new CLDirectoryEnumerator();
}

void CLDirectoryEnumerator::dealloc() {
    CLRelease(_fullpath);
    _close();
    CLEnumerator::dealloc();
}

CLDirectoryEnumerator* CLDirectoryEnumerator::autorelease() {
    return static_cast<CLDirectoryEnumerator*>(CLObject::autorelease());
}

CLDirectoryEnumerator* CLDirectoryEnumerator::initWithPath(cl_string path) {
    CL_PARAMETER_ASSERT(_dirEntry == nullptr && _fullpath == nullptr, "_dirEntry==NULL && _fullpath == NULL");
    init();
    _dirEntry = static_cast<_CLDirEntry*>(calloc(1, sizeof(_CLDirEntry)));
    _fullpath = path.clString()->retain();
    const char* cpath = _fullpath->fileSystemRepresentation();
    _dirEntry->stream = opendir(cpath);
    strncpy(_dirEntry->path, cpath, sizeof(_dirEntry->path) - 1);
    if (!_dirEntry->stream && errno != EACCES && errno != 0) {
        CLRelease(_fullpath);
        _close();
    }
    return this;
}

CLObject* CLDirectoryEnumerator::nextObject() {
    while (_dirEntry && _dirEntry->stream) {
        struct dirent* entry = readdir(_dirEntry->stream);
        if (!entry)
            break;
        if (entry->d_type != DT_DIR && entry->d_type != DT_REG && entry->d_type != DT_LNK)
            continue;
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        std::string full = _dirEntry->path;
        if (full.empty() || full.back() != '/')
            full += '/';
        full += entry->d_name;
        if (full.size() >= sizeof(_dirEntry->fullPath))
            continue;
        memcpy(_dirEntry->fullPath, full.c_str(), full.size() + 1);
        if (lstat(_dirEntry->fullPath, &_dirEntry->status) != 0 && errno != EACCES)
            break;
        _dirEntry->entry = entry;
        _dirEntry->name = entry->d_name;
        return CLString::stringWithCString(entry->d_name);
    }
    _close();
    return nullptr;
}

CLDictionary* CLDirectoryEnumerator::fileAttributes() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

CLDictionary* CLDirectoryEnumerator::directoryAttributes() {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void CLDirectoryEnumerator::skipDescendents() {
    _skipDescendents = true;
}

void CLDirectoryEnumerator::_close() {
    if (!_dirEntry)
        return;
    if (_dirEntry->stream)
        closedir(_dirEntry->stream);
    free(_dirEntry);
    _dirEntry = nullptr;
}
