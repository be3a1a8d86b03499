#include "core/CLStringConst.h"

#include "core/CLException.h"
#include "core/CLString.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <set>

namespace {

struct cstr_t {
    const char* address;
    CLString* string;

    bool operator<(const cstr_t& other) const { return std::less<const char*>()(address, other.address); }
};

} // namespace

CLString* _stringWithPtr(const char* literal, int32_t encoding) {
    CL_PARAMETER_ASSERT(literal, "cptr");
    // Shared by every thread; never destroyed, so its strings stay reachable for the process.
    static std::recursive_mutex tableLock;
    static auto* strings = new std::set<cstr_t>();
    std::lock_guard<std::recursive_mutex> guard(tableLock);
    auto found = strings->lower_bound(cstr_t{literal, nullptr});
    if (found != strings->end() && found->address == literal)
        return found->string;
    CLString* string = encoding == 0
                           ? CLString::alloc()->initWithCStringNoCopyLengthFreeWhenDone(const_cast<char*>(literal),
                                                                                        strlen(literal), false)
                           : CLString::alloc()->initWithBytesLengthEncoding(literal, strlen(literal), encoding);
    strings->insert(cstr_t{literal, string});
    return string;
}

CLString* CLStringConst::clString() const {
    CLString* string = cached.load(std::memory_order_acquire);
    if (!string) {
        string = _stringWithPtr(literal, encoding);
        cached.store(string, std::memory_order_release);
    }
    return string;
}
