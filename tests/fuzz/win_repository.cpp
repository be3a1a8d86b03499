// The Windows edition's repository container: header, inflated payload and the walk over its sections.
#include "FuzzSupport.h"
#include "winimport/QXWINRepository.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    QXWINRepository repository;
    if (repository.load(platform::Data(data, size)) != 0)
        return 0;
    for (const char* name : {"QuennixData", "", "A"})
        repository.loadSectionForName(name);
    return 0;
}
