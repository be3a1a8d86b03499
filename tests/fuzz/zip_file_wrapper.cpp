// The core library's zip wrapper: open, walk the tree and read every member, write the tree back. Its
// refusals are CLZipFileException, the library's way of failing.
#include "core/CLAutoreleasePool.h"
#include "core/CLData.h"
#include "core/CLFileHandle.h"
#include "core/CLMutableArray.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLZipFileWrapper.h"
#include "core/cl_exception.h"

#include <vector>

// Opens the bytes as a zip tree, visits its folders and reads the contents of each file, then
// writes a small tree back into memory. A cl_exception from opening, walking or writing ends the
// input as a refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CLAutoreleasePool* pool = CLAutoreleasePool::alloc()->init();
    try {
        CLZipFileWrapper* root =
            CLZipFileWrapper::alloc()->initWithData(CLData::dataWithBytesLength(data, size))->autorelease();
        // Folders wait on this list instead of being visited by recursion, so deep nesting in the
        // input does not deepen the call stack here.
        std::vector<CLFileWrapper*> folders{root};
        size_t members = 0;
        while (!folders.empty()) {
            CLFileWrapper* folder = folders.back();
            folders.pop_back();
            CLMutableArray* children = folder->fileWrappers()->allValues();
            for (size_t i = 0; i < children->count(); ++i) {
                auto* child = static_cast<CLFileWrapper*>(children->objectAtIndex(i));
                ++members;
                if (child->isDirectory()) {
                    folders.push_back(child);
                    continue;
                }
                // Has its own try, so that one unreadable member does not stop the walk or the
                // writing.
                try {
                    child->regularFileContents();
                } catch (const cl_exception&) {
                }
            }
        }
        // Files and folders both count, the root does not: a tree of 63 members is written, one of
        // 64 is not.
        if (members < 64)
            root->writeZipToFileHandle(CLFileHandle::fileHandleForWritingWithData(CLMutableData::dataWithCapacity(0)));
    } catch (const cl_exception&) {
    }
    pool->release();
    return 0;
}
