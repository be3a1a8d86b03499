#pragma once

#include "media/QXMCFolder.h"

// A folder of the file system connected to the catalog: its children mirror the folder's files whose extensions
// are among "FileTypes" (compared exactly) and, when "Recursive", its sub-folders as linked folders.
class QXMCSystemFolder : public QXMCFolder {
public:
    using QXMCFolder::QXMCFolder;

    bool isSystemFolder() const override { return true; }
    std::vector<std::shared_ptr<QXMCItem>> subitems() override;
    bool hasFolderInSubitems() override;
    void reloadSubitems();

    std::vector<std::string> filterTypes() const;
    void setFilterTypes(const std::vector<std::string>& types);
    bool isRecursiveLoading() const;
    void setRecursiveLoading(bool recursive);
    bool isLoaded() const;
    void setLoaded(bool loaded);

private:
    bool m_reloading = false;
};
