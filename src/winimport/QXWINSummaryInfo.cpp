/*
 * Copies the summary properties it finds in the storage into two maps keyed by property name,
 * which string() and time() search later.
 */
#include "winimport/QXWINSummaryInfo.h"

#include "winimport/QXBasePersistentStorage.h"

void QXWINSummaryInfo::loadFromStorage(QXBasePersistentStorage& storage) {
    // A name without a text gets no entry, which is why string() gives none for it instead of an
    // empty text.
    for (const char* name :
         {"SummaryTitle", "Subject", "Author", "Keywords", "Comments", "RevisionNumber", "LastAuthor", "AppName",
          "Manager", "Category", "Company", "PrintFooterFont", "PrintFooterFormatString"})
        if (auto text = storage.loadStringWithPropertyName(name))
            m_strings[name] = *text;
    for (const char* name : {"CreatedTime", "LastSaveTime", "LastPrintedTime", "EditTime", "AccessedTime"}) {
        int64_t value = 0;
        if (storage.loadInt64(value, name))
            m_times[name] = value;
    }
    storage.loadLong(m_printFooterAlignment, "PrintFooterAlignment");
}

std::optional<std::string> QXWINSummaryInfo::string(const std::string& name) const {
    auto found = m_strings.find(name);
    return found != m_strings.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

// A time that was never loaded and one stored as 0 both come back as 0, so a caller cannot tell
// them apart.
int64_t QXWINSummaryInfo::time(const std::string& name) const {
    auto found = m_times.find(name);
    return found != m_times.end() ? found->second : 0;
}
