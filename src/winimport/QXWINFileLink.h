#pragma once

#include "winimport/QXWINObjectLink.h"

class QXFileHandle;

// A file or folder, through a file reference (made from "LinkPath" when none is stored).
class QXWINFileLink : public QXWINObjectLink {
public:
    QX_PERSISTENT_CLASS(QXWINFileLink)

    std::optional<std::string> linkTarget() const override;
    std::optional<platform::Data> linkData() const;
    // Sets the file reference's path, making the reference first when there is none.
    void setLinkTarget(const std::optional<std::string>& path);
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    // Strong: a reference made here is owned by the link as well as by the manager.
    std::shared_ptr<QXFileHandle> m_linkHandle;
};
