#pragma once

#include "media/QXMCFolder.h"

// A folder with its own list of members in insertion order: the recent, favourite and search-result folders.
class QXMCSmartFolder : public QXMCFolder {
public:
    using QXMCFolder::QXMCFolder;

    bool isSmartFolder() const override { return true; }
    std::vector<std::shared_ptr<QXMCItem>> subitems() override;
    void addSubitem(const std::shared_ptr<QXMCItem>& item) override;
    void insertSubitemAtIndex(const std::shared_ptr<QXMCItem>& item, size_t index) override;
    void addSubitems(const std::vector<std::shared_ptr<QXMCItem>>& items);
    void removeSubitem(const std::shared_ptr<QXMCItem>& item) override;
    void removeAllSubitems() override;
    bool hasFolderInSubitems() override;
    bool containsItem(const QXMCItem& item) const;

private:
    std::vector<std::shared_ptr<QXMCItem>> m_subitems;
};
