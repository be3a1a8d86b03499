/*
 * Rounds the start up and the end down to large-page boundaries, so 3 MiB to 9 MiB advises 4 to 8,
 * and a range without a whole page nothing.
 */
#include "platform/graphics/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void adviseLargePages(void* address, size_t length) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
    const uintptr_t first = (start + LargePageBytes - 1) / LargePageBytes * LargePageBytes;
    const uintptr_t last = (start + length) / LargePageBytes * LargePageBytes;
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace platform
