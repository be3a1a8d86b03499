#pragma once

#include "gantt/QXTierLabel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One time unit a Gantt tier can show: its span text ("1W"), the units allowed below it, its default labels
// and its list of labels.
class QXTierUnit {
public:
    QXTierUnit(std::string uid, std::string unitLabel, std::string timeSpan, std::string bottomTiers,
               std::string defBottomTier, std::string defTopLabel, std::string defBottomLabel);

    const std::string& uid() const { return m_uid; }
    const std::string& unitLabel() const { return m_unitLabel; }
    const std::string& timeSpan() const { return m_timeSpan; }
    const std::string& bottomTiers() const { return m_bottomTiers; }
    void setBottomTiers(const std::string& bottomTiers);
    const std::string& defBottomTier() const { return m_defBottomTier; }
    const std::string& defTopLabel() const { return m_defTopLabel; }
    const std::string& defBottomLabel() const { return m_defBottomLabel; }

    // The bottom tiers split at every "," (no trimming); empty when there are none.
    const std::vector<std::string>& bottomTiersList() const;
    bool hasBottomTierForId(const std::string& uid) const;

    const std::vector<std::shared_ptr<QXTierLabel>>& labelList() const { return m_labelList; }
    void setLabelList(std::vector<std::shared_ptr<QXTierLabel>> labels) { m_labelList = std::move(labels); }
    void addLabel(std::shared_ptr<QXTierLabel> label) { m_labelList.push_back(std::move(label)); }
    bool hasLabelForId(const std::string& uid) const { return labelForId(uid) != nullptr; }
    std::shared_ptr<QXTierLabel> labelForId(const std::string& uid) const;

    std::string description() const;

private:
    std::string m_uid;
    std::string m_unitLabel;
    std::string m_timeSpan;
    std::string m_bottomTiers;
    std::string m_defBottomTier;
    std::string m_defTopLabel;
    std::string m_defBottomLabel;
    std::vector<std::shared_ptr<QXTierLabel>> m_labelList;
    mutable std::optional<std::vector<std::string>> m_bottomTiersList;
};
