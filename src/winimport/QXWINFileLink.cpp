/*
 * Resolves a link to a path or file content through one file reference, which loading either takes
 * from storage or creates.
 */
#include "winimport/QXWINFileLink.h"

#include "winimport/QXFileHandle.h"

std::optional<std::string> QXWINFileLink::linkTarget() const {
    return m_linkHandle ? std::optional<std::string>(m_linkHandle->getFilePathForWinImporting()) : std::nullopt;
}

std::optional<platform::Data> QXWINFileLink::linkData() const {
    return m_linkHandle ? m_linkHandle->fileData() : std::nullopt;
}

void QXWINFileLink::setLinkTarget(const std::optional<std::string>& path) {
    if (!m_linkHandle)
        m_linkHandle = std::dynamic_pointer_cast<QXFileHandle>(createDefWithType("CFileHandle"));
    // Still null when the created object is not a QXFileHandle; the path is then dropped.
    if (m_linkHandle)
        m_linkHandle->setFilePath(path.value_or(std::string()));
}

bool QXWINFileLink::loadFromStorage(QXBasePersistentStorage& storage) {
    // A stored reference wins; "LinkPath" is read only when that is missing or has another type.
    if (auto handle = std::dynamic_pointer_cast<QXFileHandle>(storage.loadObjectRefWithPropertyName("LinkHandle")))
        m_linkHandle = handle;
    else
        setLinkTarget(storage.loadStringWithPropertyName("LinkPath"));
    return QXWINObjectLink::loadFromStorage(storage);
}
