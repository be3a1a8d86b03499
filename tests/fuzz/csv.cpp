// Semicolon lists: the lines of the input are the items. Joining keeps every item, appending skips empty
// ones; when no item holds ";", splitting either list at ";" gives its items back.
#include "utilities/CSV.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    for (size_t start = 0;;) {
        const size_t end = list.find(';', start);
        items.push_back(list.substr(start, end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> items(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            items.emplace_back();
        else
            items.back() += static_cast<char>(data[i]);
    }
    const std::string joined = stringCSVFromList(items);
    std::string appended;
    std::vector<std::string> kept;
    bool plain = true;
    for (const auto& item : items) {
        appendCSVString(appended, item);
        if (!item.empty())
            kept.push_back(item);
        plain = plain && item.find(';') == std::string::npos;
    }
    if (!plain)
        return 0;
    if (split(joined) != items)
        std::abort();
    if (kept.empty() ? !appended.empty() : split(appended) != kept)
        std::abort();
    return 0;
}
