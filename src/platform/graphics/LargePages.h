#pragma once

#include <cstddef>

namespace platform {

// The size of a large page, and a hint that the whole large pages within [address, address + length) be backed by
// large pages: memory of many megabytes filled at once then takes one fault per large page instead of one per small
// page, which on some machines costs more than filling the memory itself. Harmless where the kernel ignores it.
constexpr size_t LargePageBytes = size_t(2) << 20;
void adviseLargePages(void* address, size_t length);

} // namespace platform
