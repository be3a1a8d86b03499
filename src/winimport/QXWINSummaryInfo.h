#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

class QXBasePersistentStorage;

// The summary of a Windows-edition document, read from the document object's storage; not imported.
class QXWINSummaryInfo {
public:
    void loadFromStorage(QXBasePersistentStorage& storage);

    std::optional<std::string> string(const std::string& name) const;
    int64_t time(const std::string& name) const;

private:
    std::map<std::string, std::string> m_strings;
    std::map<std::string, int64_t> m_times;
    int32_t m_printFooterAlignment = 0;
};
