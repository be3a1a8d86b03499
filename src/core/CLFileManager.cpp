#include "core/CLFileManager.h"

#include "core/CLAssertionHandler.h"
#include "core/CLData.h"
#include "core/CLDirectoryEnumerator.h"
#include "core/CLException.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLStdFileHandle.h"
#include "core/CLString.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t kCopyChunkLength = 0x400000;

bool _isEmpty(cl_string path) {
    return path.isNull() || path.cstr() == nullptr || path.cstr()[0] == '\0';
}

// Opens a new file beside `target` under a name no other writer uses, with the target's permissions
// when it exists (the usual 0666 less the creation mask otherwise).
int _openTemporaryBeside(const std::string& target, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    struct stat existing;
    mode_t mode = stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}

} // namespace

CLFileManager* CLFileManager::defaultManager() {
    static CLFileManager* manager = new CLFileManager();
    return manager;
}

CLString* CLFileManager::currentDirectoryPath() {
    char buffer[1023];
    if (!getcwd(buffer, sizeof(buffer)))
        return nullptr;
    return stringWithFileSystemRepresentationLength(buffer, strlen(buffer));
}

bool CLFileManager::changeCurrentDirectoryPath(cl_string path) {
    return chdir(fileSystemRepresentationWithPath(path)) == 0;
}

CLDictionary* CLFileManager::fileAttributesAtPathTraverseLink(cl_string, bool) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

bool CLFileManager::changeFileAttributesAtPath(CLDictionary*, cl_string) {
    CL_NOT_IMPLEMENTED();
    return false;
}

bool CLFileManager::fileExistsAtPath(cl_string path) {
    return fileExistsAtPathIsDirectory(path, nullptr);
}

bool CLFileManager::fileExistsAtPathIsDirectory(cl_string path, bool* isDirectory) {
    if (isDirectory)
        *isDirectory = false;
    if (_isEmpty(path))
        return false;
    struct stat status;
    if (stat(fileSystemRepresentationWithPath(path), &status) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(status.st_mode);
    return true;
}

bool CLFileManager::isReadableFileAtPath(cl_string path) {
    return !_isEmpty(path) && access(fileSystemRepresentationWithPath(path), R_OK) == 0;
}

bool CLFileManager::isWritableFileAtPath(cl_string path) {
    return !_isEmpty(path) && access(fileSystemRepresentationWithPath(path), W_OK) == 0;
}

bool CLFileManager::isExecutableFileAtPath(cl_string path) {
    return !_isEmpty(path) && access(fileSystemRepresentationWithPath(path), X_OK) == 0;
}

bool CLFileManager::isDeletableFileAtPath(cl_string path) {
    const char* cpath = fileSystemRepresentationWithPath(path);
    if (!cpath || !*cpath)
        return false;
    CLString* parent = path.clString()->stringByDeletingLastPathComponent();
    const char* cparent = parent->length() > 0 ? fileSystemRepresentationWithPath(parent) : ".";
    return access(cparent, W_OK | X_OK) == 0;
}

CLString* CLFileManager::displayNameAtPath(cl_string path) {
    return path.clString()->lastPathComponent();
}

bool CLFileManager::contentsEqualAtPathAndPath(cl_string path1, cl_string path2) {
    if (path1.clString()->isEqual(path2.clString()))
        return true;
    fileAttributesAtPathTraverseLink(path1, true);
    return false;
}

bool CLFileManager::linkPathToPathHandler(cl_string, cl_string, CLCopyLinkMoveHandler*) {
    CL_NOT_IMPLEMENTED();
    return false;
}

bool CLFileManager::copyPathToPathHandler(cl_string source, cl_string destination, CLCopyLinkMoveHandler*) {
    CLFileHandle* input = CLFileHandle::fileHandleForReadingAtPath(source);
    if (fileExistsAtPath(destination) && !isWritableFileAtPath(destination)) {
        input->closeFile();
        return false;
    }
    CLFileHandle* output = CLFileHandle::fileHandleForWritingAtPath(destination);
    uint64_t size = input->seekToEndOfFile();
    uint64_t chunk = size >= kCopyChunkLength ? kCopyChunkLength : size;
    std::string buffer(chunk, '\0');
    input->seekToFileOffset(0);
    for (uint64_t i = 0; chunk > 0 && i < size / chunk; ++i) {
        input->readBytesLength(buffer.data(), chunk);
        output->writeBytesLength(buffer.data(), chunk);
    }
    if (uint64_t rest = chunk > 0 ? size % chunk : 0; rest > 0) {
        input->readBytesLength(buffer.data(), rest);
        output->writeBytesLength(buffer.data(), rest);
    }
    input->closeFile();
    output->closeFile();
    return true;
}

bool CLFileManager::movePathToPathHandler(cl_string, cl_string, CLCopyLinkMoveHandler*) {
    CL_NOT_IMPLEMENTED();
    return false;
}

bool CLFileManager::removeFileAtPathHandler(cl_string path, CLCopyLinkMoveHandler* handler) {
    struct stat status;
    const char* cpath = _isEmpty(path) ? nullptr : fileSystemRepresentationWithPath(path);
    // A symbolic link is removed itself, never the tree it points to.
    if (!cpath || lstat(cpath, &status) != 0)
        return false;
    if (S_ISDIR(status.st_mode)) {
        CLString* directory = path.clString();
        if (CLArray* names = directoryContentsAtPath(directory)) {
            for (size_t i = 0; i < names->count(); ++i)
                removeFileAtPathHandler(
                    directory->stringByAppendingPathComponent(static_cast<CLString*>(names->objectAtIndex(i))),
                    handler);
        }
    }
    CL_PARAMETER_ASSERT(cpath, "cpath");
    remove(cpath);
    return true;
}

CLMutableArray* CLFileManager::directoryContentsAtPath(cl_string path) {
    bool isDirectory = false;
    if (!fileExistsAtPathIsDirectory(path, &isDirectory) || !isDirectory || !isReadableFileAtPath(path))
        return nullptr;
    CLDirectoryEnumerator* enumerator = CLDirectoryEnumerator::alloc()->initWithPath(path);
    enumerator->skipDescendents();
    CLMutableArray* names = CLMutableArray::arrayWithCapacity(128);
    while (CLObject* name = enumerator->nextObject())
        names->addObject(name);
    enumerator->release();
    return names;
}

CLDirectoryEnumerator* CLFileManager::enumeratorAtPath(cl_string path) {
    return CLDirectoryEnumerator::alloc()->initWithPath(path)->autorelease();
}

CLMutableArray* CLFileManager::subpathsAtPath(cl_string path) {
    CLArray* names = directoryContentsAtPath(path);
    CLMutableArray* result = CLMutableArray::arrayWithCapacity(names ? 2 * names->count() : 0);
    CLString* directory = path.clString();
    for (size_t i = 0; names && i < names->count(); ++i) {
        CLString* full = directory->stringByAppendingPathComponent(static_cast<CLString*>(names->objectAtIndex(i)));
        bool isDirectory = false;
        if (fileExistsAtPathIsDirectory(full, &isDirectory))
            result->addObject(full);
        if (isDirectory)
            result->addObjectsFromArray(subpathsAtPath(full));
    }
    return result;
}

bool CLFileManager::createDirectoryAtPathAttributes(cl_string path, CLDictionary*) {
    mkdir(fileSystemRepresentationWithPath(path), 0777);
    return true;
}

CLData* CLFileManager::contentsAtPath(cl_string path) {
    return CLData::dataWithContentsOfFile(path);
}

bool CLFileManager::createFileAtPathContentsAttributes(cl_string, CLData*, CLDictionary*) {
    CL_NOT_IMPLEMENTED();
    return false;
}

CLString* CLFileManager::pathContentOfSymbolicLinkAtPath(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

bool CLFileManager::createSymbolicLinkAtPathPathContent(cl_string, cl_string) {
    CL_NOT_IMPLEMENTED();
    return false;
}

CLDictionary* CLFileManager::fileSystemAttributesAtPath(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

const char* CLFileManager::fileSystemRepresentationWithPath(cl_string path) {
    if (_isEmpty(path))
        return "";
    const char* text = path.cstr();
    CLMutableData* buffer = CLMutableData::dataWithBytesLength(text, strlen(text) + 1);
    return static_cast<const char*>(buffer->mutableBytes());
}

const wchar_t* CLFileManager::fileSystemRepresentationWithPathUnicode(cl_string path) {
    if (_isEmpty(path))
        return L"";
    CL_ASSERTION_FAILURE("TODO");
    return nullptr;
}

CLString* CLFileManager::stringWithFileSystemRepresentationLength(const char* bytes, uint64_t length) {
    return CLString::stringWithCStringLength(bytes, length);
}

CLArray* CLFileManager::componentsToDisplayForPath(cl_string) {
    CL_NOT_IMPLEMENTED();
    return nullptr;
}

void CLFileManager::_writeFileAtomically(cl_string path, const std::function<void(CLFileHandle*)>& write) {
    CL_PARAMETER_ASSERT(!_isEmpty(path), "path");
    std::string target = fileSystemRepresentationWithPath(path);
    // The new file replaces the old one by renaming: a device, pipe or folder at the path is never replaced.
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
        CLException::raiseFormat(CLFileHandleOperationException, "could not write file %s: it is not a regular file",
                                 target.c_str());
    std::string temporary;
    int descriptor = _openTemporaryBeside(target, temporary);
    FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (!file) {
        const int reason = errno;
        if (descriptor >= 0) {
            close(descriptor);
            unlink(temporary.c_str());
        }
        CLException::raiseFormat(CLFileHandleOperationException, "could not open file %s: %s", target.c_str(),
                                 strerror(reason));
    }
    CLStdFileHandle* handle = CLStdFileHandle::alloc()->initWithNativeHandleCloseOnDealloc(file, true);
    try {
        write(handle);
        errno = 0;
        handle->synchronizeFile();
        int reason = handle->_lastError() != 0 ? (errno ? errno : EIO) : 0;
        handle->closeFile();
        if (!reason && rename(temporary.c_str(), target.c_str()) != 0)
            reason = errno;
        if (reason)
            CLException::raiseFormat(CLFileHandleOperationException, "could not write file %s: %s", target.c_str(),
                                     strerror(reason));
    } catch (...) {
        handle->release();
        unlink(temporary.c_str());
        throw;
    }
    handle->release();
}
