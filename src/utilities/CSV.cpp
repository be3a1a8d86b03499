#include "utilities/CSV.h"

std::string stringCSVFromList(const std::vector<std::string>& items) {
    std::string list;
    for (size_t i = 0; i < items.size(); ++i)
        list += i + 1 < items.size() ? items[i] + ";" : items[i];
    return list;
}

void appendCSVString(std::string& list, const std::string& item) {
    if (item.empty())
        return;
    if (!list.empty())
        list += ';';
    list += item;
}
