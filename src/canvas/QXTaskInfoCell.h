#pragma once

#include "canvas/QXLabelCell.h"
#include "canvas/QXLayoutCell.h"

#include <map>
#include <string>
#include <vector>

// The framed table of a branch's planning data under its body: rows of label cells in a box 180 wide.
class QXTaskInfoCell : public QXLayoutCell {
public:
    using QXLayoutCell::QXLayoutCell;

    // Row keys in display order.
    static const std::vector<std::string>& rowKeys();
    // The names of assigned resources joined by ";", empty names left out.
    static std::string resourcesText(const std::vector<std::string>& names);
    // The priority text of a task-management document: "Low", "Normal" or "High" by priority / 500.
    static std::string priorityText(int64_t priority, int32_t timeScaleType);

    void reload();
    void layout() override;
    float rowHeight() const { return m_rowHeight == 0 ? 16 : m_rowHeight; }
    void setRowHeight(float height) { m_rowHeight = height; }
    const std::vector<std::shared_ptr<QXLabelCell>>* cellsForKey(const std::string& key) const;
    const std::vector<std::shared_ptr<QXLabelCell>>* cellsForRow(size_t index) const;
    const std::vector<std::string>& orderList() const { return m_orderList; }
    std::vector<QXLabelCell*> allSubcells() const;
    void invalidate() override;
    void invalidateLayout() override;
    void transformDidInvalidate() override;
    void display() override;
    void draw() override;
    bool hitTest(platform::Point point) override { return bounds().contains(point); }

private:
    bool isRowShown(const std::string& key, int32_t timeScaleType);

    std::map<std::string, std::vector<std::shared_ptr<QXLabelCell>>> m_subcells;
    std::vector<std::string> m_orderList;
    float m_rowHeight = 0;
};
