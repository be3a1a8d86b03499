#pragma once

#include <memory>
#include <string>
#include <vector>

class QXTemplateItem;
class QXTemplateStorage;

// One category of templates: the file paths of its templates (a pack's or the user's category), or
// sub-categories (the "All" category). A marked category is drawn in the marked colour.
class QXTemplateFolder {
public:
    QXTemplateFolder(QXTemplateStorage& storage, std::string title, std::vector<std::string> paths);
    QXTemplateFolder(QXTemplateStorage& storage, std::string title,
                     std::vector<std::shared_ptr<QXTemplateFolder>> folders);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    std::vector<std::string> pathes() const { return m_paths; }
    void setPathes(std::vector<std::string> paths) { m_paths = std::move(paths); }
    size_t numberOfItems() const { return m_paths.size(); }
    // The storage's item for the path at the index; null when that path has no item.
    std::shared_ptr<QXTemplateItem> itemAtIndex(size_t index) const;
    // The items of all paths, in order, without the paths that have none.
    std::vector<std::shared_ptr<QXTemplateItem>> items() const;
    std::vector<std::shared_ptr<QXTemplateFolder>> folders() const { return m_folders; }
    size_t numberOfFolders() const { return m_folders.size(); }
    bool isDynamic() const;
    bool marker() const { return m_marker; }
    void setMarker(bool marker) { m_marker = marker; }

private:
    QXTemplateStorage* m_storage; // owns this category
    std::string m_title;
    std::vector<std::string> m_paths;
    std::vector<std::shared_ptr<QXTemplateFolder>> m_folders;
    bool m_marker = false;
};
