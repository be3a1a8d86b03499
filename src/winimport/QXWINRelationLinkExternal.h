#pragma once

#include "winimport/QXWINObjectLink.h"

class QXFileHandle;

// A connection to a node of another document: "%@/%@" of the file path and the object id.
class QXWINRelationLinkExternal : public QXWINObjectLink {
public:
    QX_PERSISTENT_CLASS(QXWINRelationLinkExternal)

    std::optional<std::string> linkTarget() const override;
    const std::optional<std::string>& targetObjectId() const { return m_targetObjectId; }
    std::optional<std::string> targetFilePath() const;
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<std::string> m_targetObjectId;
    QXWINRef<QXFileHandle> m_fileHandle;
};
