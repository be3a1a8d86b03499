/*
 * Builds the link target from a file path and an object id, which are loaded as separate
 * properties.
 */
#include "winimport/QXWINRelationLinkExternal.h"

#include "winimport/QXFileHandle.h"

std::optional<std::string> QXWINRelationLinkExternal::targetFilePath() const {
    auto handle = m_fileHandle.lock();
    return handle ? std::optional<std::string>(handle->getFilePathForWinImporting()) : std::nullopt;
}

std::optional<std::string> QXWINRelationLinkExternal::linkTarget() const {
    // Each missing half becomes "(null)", so the result is never none: object id 7 without a file
    // gives "(null)/7".
    return targetFilePath().value_or("(null)") + "/" + m_targetObjectId.value_or("(null)");
}

bool QXWINRelationLinkExternal::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("TargetOId"))
        m_targetObjectId = text;
    loadWINRef(storage, "FileHandle", m_fileHandle);
    return QXWINObjectLink::loadFromStorage(storage);
}
