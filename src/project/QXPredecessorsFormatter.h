#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QXBranchNode;
class QXNode;

// A task's links as one line of text and back: items joined by ";", each the predecessor's entry number (its
// place among all branches, from 1), the two-letter link type unless it is finish-to-start without lag, and
// the lag with its sign ("3", "5SS", "4FS+2 days", "7SF-1.5 hrs", "2FF+50%").
class QXPredecessorsFormatter {
public:
    // One parsed item: the lag is seconds for a time format, the percentage for a percent format, 0 without
    // lag (format 21).
    struct Item {
        int64_t entry = 0;
        int32_t type = 1;
        double value = 0;
        int32_t format = 21;
        bool operator==(const Item&) const = default;
    };

    // The branch whose task is edited; its project converts lags. Not owned.
    QXBranchNode* branch() const { return m_branch; }
    void setBranch(QXBranchNode* branch) { m_branch = branch; }

    // The text of a task's links; empty for anything that is not a task in a document.
    std::string stringForObjectValue(const QXNode* object) const;
    // Pieces without a leading number, with a negative one, or empty are skipped; parsing needs the branch.
    std::vector<Item> itemsForString(const std::string& text) const;

private:
    QXBranchNode* m_branch = nullptr;
};
