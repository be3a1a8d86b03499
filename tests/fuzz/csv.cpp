// Semicolon lists: the lines of the input are the items. A list is the items that are not empty joined by
// ";", so splitting it again gives them back when none holds ";".
#include "utilities/CSV.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> items;
    std::string item;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            items.push_back(item);
            item.clear();
        } else {
            item += static_cast<char>(data[i]);
        }
    }
    const std::string joined = stringCSVFromList(items);
    std::string appended;
    std::vector<std::string> kept;
    bool plain = true;
    for (const auto& each : items) {
        appendCSVString(appended, each);
        if (!each.empty())
            kept.push_back(each);
        plain = plain && each.find(';') == std::string::npos;
    }
    if (appended != joined)
        std::abort();
    if (plain) {
        std::vector<std::string> split;
        for (size_t start = 0; !joined.empty();) {
            size_t end = joined.find(';', start);
            split.push_back(joined.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        if (split != kept)
            std::abort();
    }
    return 0;
}
