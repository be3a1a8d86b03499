#pragma once

#include "winimport/QXWINDisplayableObject.h"

class QXFileHandle;
class QXWINObjectLink;

// One resource of a node (attachment, hyperlink, note, button, connection); its storage label is its kind.
class QXWINObjectRes : public QXWINDisplayableObject {
public:
    QX_PERSISTENT_CLASS(QXWINObjectRes)

    const std::optional<std::string>& text() const { return m_text; }
    std::shared_ptr<QXFileHandle> fileHandle() const { return m_fileHandle.lock(); }
    // The file reference's path for the import; none without one.
    std::optional<std::string> path() const;
    std::optional<platform::Data> resourceData() const;
    std::shared_ptr<QXWINObjectLink> link() const { return m_link.lock(); }
    bool includeInExport() const { return m_includeInExport; }

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<std::string> m_text;
    QXWINRef<QXFileHandle> m_fileHandle;
    QXWINRef<QXWINObjectLink> m_link;
    bool m_includeInExport = false;
};
