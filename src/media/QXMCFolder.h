#pragma once

#include "media/QXMCItem.h"

// A section of the catalog: its children are the items that name it as parent, in sort order.
class QXMCFolder : public QXMCItem {
public:
    static constexpr size_t NoIndex = size_t(-1);
    using QXMCItem::QXMCItem;

    bool isFolder() const override { return true; }
    virtual std::vector<std::shared_ptr<QXMCItem>> subitems();
    virtual void addSubitem(const std::shared_ptr<QXMCItem>& item) { insertSubitemAtIndex(item, NoIndex); }
    // Files the item at the index among the other children (renumbering them when it goes before the end) and
    // makes this folder its parent; a second link to the same item is refused.
    virtual void insertSubitemAtIndex(const std::shared_ptr<QXMCItem>& item, size_t index);
    virtual void removeSubitem(const std::shared_ptr<QXMCItem>& item);
    virtual void removeAllSubitems();
    virtual bool hasFolderInSubitems();

    std::optional<platform::Image> icon() const override;
    std::optional<platform::Image> altIcon() const override;
};
