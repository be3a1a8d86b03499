/*
 * Loads a picture view's settings and reaches its image through a weakly held file reference. Both
 * accessors lock that reference first, giving an empty path or no data without it.
 */
#include "winimport/QXWINImageView.h"

#include "winimport/QXFileHandle.h"

std::string QXWINImageView::imagePath() const {
    auto handle = fileHandle();
    return handle ? handle->getFilePathForWinImporting() : std::string();
}

std::optional<platform::Data> QXWINImageView::embeddedImageData() const {
    auto handle = fileHandle();
    return handle ? handle->fileData() : std::nullopt;
}

bool QXWINImageView::loadFromStorage(QXBasePersistentStorage& storage) {
    loadWINRef(storage, "FileHandle", m_fileHandle);
    storage.loadBOOL(m_includeInExport, "IncludeInExport");
    storage.loadBOOL(m_maintainAspectRatio, "MaintainAspectRatio");
    if (auto text = storage.loadStringWithPropertyName("Name"))
        m_name = text;
    // A percentage: 50 makes macOpacity return 0.5.
    storage.loadInt(m_pictureOpacity, "PictureOpacity");
    return QXWINNodeView::loadFromStorage(storage);
}
