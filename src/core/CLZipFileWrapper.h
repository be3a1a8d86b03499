#pragma once

#include "core/CLFileWrapper.h"
#include "core/CLStringConst.h"

#include <cstdint>

class CLFileHandle;
class CLMutableData;
class CLZipFileInfo;

extern const CLStringConst CLZipFileException;

// A file wrapper whose tree lives in a zip archive (stored and raw-deflated members only, zip64 included).
// Opening reads the central directory; each member inflates its bytes on first access.
class CLZipFileWrapper : public CLFileWrapper {
public:
    static CLZipFileWrapper* alloc();

    CLZipFileWrapper* init() override;
    void dealloc() override;
    CLZipFileWrapper* autorelease() override;
    CLZipFileWrapper* initWithPath(cl_string path) override;
    // A root is written as a zip archive through a temporary file renamed over the target.
    bool writeToFileAtomicallyUpdateFilenames(cl_string path, bool atomically, bool updateFilenames) override;
    bool updateFromPath(cl_string path) override;
    CLData* regularFileContents() override;

    virtual CLZipFileWrapper* initWithFileHandleZipInfo(CLFileHandle* fileHandle, CLZipFileInfo* zipInfo);
    virtual CLZipFileWrapper* initWithData(CLData* data);
    virtual void writeZipToFileHandle(CLFileHandle* fileHandle);
    virtual void updateZip();
    virtual void resetCachedContents();
    virtual void _addZipFileWithPath(CLFileWrapper* item, CLString* name);
    virtual void _readCatalog();

    static bool _canReadCatalogFromFileHandle(CLFileHandle* fileHandle);
    static CLData* _decompressZipInfoFromFileHandle(CLZipFileInfo* info, CLFileHandle* fileHandle);
    static CLData* _decompressData(CLData* data, uint64_t size);
    // Fills the sizes, method and CRC-32 of `info`; the bytes to store.
    static CLData* _compressZipInfoData(CLZipFileInfo* info, CLData* data);
    // The raw-deflated bytes, or null when the data is short or does not shrink by 32 bytes.
    static CLData* _compressData(CLData* data);
    static int _zipPathFilesHandleCatalog(CLString* path, CLArray* files, CLFileHandle* fileHandle,
                                          CLMutableData* catalog);

private:
    CLZipFileWrapper() = default;
    CLZipFileWrapper* _initWithFileHandle(CLFileHandle* fileHandle, cl_string failureFormat, cl_string path);

    CLFileHandle* _zipFileHandle = nullptr;
    CLZipFileInfo* _zipInfo = nullptr;
};
