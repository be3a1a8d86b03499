/*
 * Loads a resource's text, its export flag and its references to a file and a link. The file
 * handle is looked up on each call, and without it both the path and the data are none.
 */
#include "winimport/QXWINObjectRes.h"

#include "winimport/QXFileHandle.h"
#include "winimport/QXWINObjectLink.h"

std::optional<std::string> QXWINObjectRes::path() const {
    auto handle = fileHandle();
    return handle ? std::optional<std::string>(handle->getFilePathForWinImporting()) : std::nullopt;
}

std::optional<platform::Data> QXWINObjectRes::resourceData() const {
    auto handle = fileHandle();
    return handle ? handle->fileData() : std::nullopt;
}

// The answer is that of the base class, loaded last.
bool QXWINObjectRes::loadFromStorage(QXBasePersistentStorage& storage) {
    if (auto text = storage.loadStringWithPropertyName("Text"))
        m_text = text;
    loadWINRef(storage, "FileHandle", m_fileHandle);
    loadWINRef(storage, "LinkObject", m_link);
    storage.loadBOOL(m_includeInExport, "IncludeInExport");
    return QXWINDisplayableObject::loadFromStorage(storage);
}
