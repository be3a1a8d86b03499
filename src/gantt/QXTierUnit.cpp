/*
 * Holds one time unit's texts and labels and answers lookups by id. The allowed bottom tiers are
 * kept as comma-separated text; the split list is derived from it on first request and cached
 * until a different text is set, and the membership test goes through that same cache.
 */
#include "gantt/QXTierUnit.h"

#include <algorithm>

QXTierUnit::QXTierUnit(std::string uid, std::string unitLabel, std::string timeSpan, std::string bottomTiers,
                       std::string defBottomTier, std::string defTopLabel, std::string defBottomLabel)
    : m_uid(std::move(uid)), m_unitLabel(std::move(unitLabel)), m_timeSpan(std::move(timeSpan)),
      m_bottomTiers(std::move(bottomTiers)), m_defBottomTier(std::move(defBottomTier)),
      m_defTopLabel(std::move(defTopLabel)), m_defBottomLabel(std::move(defBottomLabel)) {}

void QXTierUnit::setBottomTiers(const std::string& bottomTiers) {
    if (bottomTiers == m_bottomTiers)
        return;
    m_bottomTiers = bottomTiers;
    // The cached split belongs to the old text; the next bottomTiersList() rebuilds it. References
    // handed out earlier end here.
    m_bottomTiersList.reset();
}

const std::vector<std::string>& QXTierUnit::bottomTiersList() const {
    if (!m_bottomTiersList) {
        m_bottomTiersList.emplace();
        // Without this test an empty text would yield one empty entry instead of an empty list.
        // Otherwise empty pieces stay: "A,,B" gives "A", "" and "B".
        if (!m_bottomTiers.empty()) {
            size_t start = 0;
            for (size_t comma; (comma = m_bottomTiers.find(',', start)) != std::string::npos; start = comma + 1)
                m_bottomTiersList->push_back(m_bottomTiers.substr(start, comma - start));
            m_bottomTiersList->push_back(m_bottomTiers.substr(start));
        }
    }
    return *m_bottomTiersList;
}

bool QXTierUnit::hasBottomTierForId(const std::string& uid) const {
    const auto& list = bottomTiersList();
    return std::find(list.begin(), list.end(), uid) != list.end();
}

// With duplicate ids the label added first wins.
std::shared_ptr<QXTierLabel> QXTierUnit::labelForId(const std::string& uid) const {
    for (const auto& label : m_labelList)
        if (label->uid() == uid)
            return label;
    return nullptr;
}

std::string QXTierUnit::description() const {
    std::string labels;
    for (const auto& label : m_labelList)
        labels += (labels.empty() ? "" : ", ") + label->description();
    return m_uid + " " + m_unitLabel + " bottom tiers: " + (m_bottomTiers.empty() ? "NONE" : m_bottomTiers) + " (" +
           labels + ")";
}
