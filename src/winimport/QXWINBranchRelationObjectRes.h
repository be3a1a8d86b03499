/*
 * Adds an optional font description, kept as unparsed text, to a resource object.
 */
#pragma once

#include "winimport/QXWINObjectRes.h"

// A connection to another node.
class QXWINBranchRelationObjectRes : public QXWINObjectRes {
public:
    QX_PERSISTENT_CLASS(QXWINBranchRelationObjectRes)
    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    std::optional<std::string> m_fontInfo;
};
