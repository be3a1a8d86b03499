#pragma once

#include "htmlexport/QXPageItemDef.h"

#include <memory>
#include <vector>

// A group of items of one kind (buttons or links) laid out in rows: a grid of equal cells, or flowing rows
// of items of their own widths. New items are copies of the child-item definition.
class QXPageItemGroupDef : public QXPageItemDef {
public:
    QXPageItemGroupDef() = default;
    const char* className() const override { return "QXPageItemGroupDef"; }

    // Refuses (false) limits where a largest value is below the smallest.
    bool setChildPosProperties(int gapX, int gapY, int minItemWidth, int maxItemWidth, int minItemHeight,
                               int maxItemHeight, int itemAlignment);
    int childItemGapX() const { return m_gapX; }
    int childItemGapY() const { return m_gapY; }
    int childItemMinWidth() const { return m_minItemWidth; }
    int childItemMaxWidth() const { return m_maxItemWidth; }
    int childItemMinHeight() const { return m_minItemHeight; }
    int childItemMaxHeight() const { return m_maxItemHeight; }
    int childItemAlignment() const { return m_alignment; }
    bool makeAllChildItemsSameWidth() const { return m_makeAllChildItemsSameWidth; }
    void setMakeAllChildItemsSameWidth(bool flag) { m_makeAllChildItemsSameWidth = flag; }
    bool extendToRightParentEdge() const { return m_extendToRightParentEdge; }
    void setExtendToRightParentEdge(bool flag) { m_extendToRightParentEdge = flag; }

    const std::shared_ptr<QXPageItemDef>& childItemDefinitionObject() const { return m_childItemDef; }
    // Refuses none; the old definition loses its owner.
    bool setChildItemDefinitionObject(std::shared_ptr<QXPageItemDef> definition);

    size_t childItemCount() const { return m_childItems.size(); }
    std::shared_ptr<QXPageItemDef> childItemAtIndex(size_t index) const;
    const std::vector<std::shared_ptr<QXPageItemDef>>& childItems() const { return m_childItems; }
    // Adds a copy of the child-item definition leading to the link id, with the text (texts grow to fit it).
    bool createNewChildItem(const std::string& linkId, const std::string& text);
    void clearChildItems();

    void autoPositionChildItems() override;

    void removeAllChildren() override;
    bool removeChild(QXPersistentObject* child) override;
    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    void layOutGrid(double width);
    void layOutFlow(double width);

    bool m_extendToRightParentEdge = false;
    int m_gapX = 0, m_gapY = 0;
    int m_minItemWidth = 0, m_maxItemWidth = 0, m_minItemHeight = 0, m_maxItemHeight = 0;
    int m_alignment = 0;
    bool m_makeAllChildItemsSameWidth = true;
    std::shared_ptr<QXPageItemDef> m_childItemDef;
    std::vector<std::shared_ptr<QXPageItemDef>> m_childItems;
};
