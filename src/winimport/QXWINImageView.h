#pragma once

#include "winimport/QXWINNodeView.h"

class QXFileHandle;

// The picture of a node; also the base of floating pictures.
class QXWINImageView : public QXWINNodeView {
public:
    QX_PERSISTENT_CLASS(QXWINImageView)

    std::shared_ptr<QXFileHandle> fileHandle() const { return m_fileHandle.lock(); }
    // The file reference's path for the import; "" without one.
    std::string imagePath() const;
    std::optional<platform::Data> embeddedImageData() const;
    bool includeInExport() const { return m_includeInExport; }
    bool maintainAspectRatio() const { return m_maintainAspectRatio; }
    const std::optional<std::string>& name() const { return m_name; }
    int32_t pictureOpacity() const { return m_pictureOpacity; }
    // The opacity in percent divided by 100.
    float macOpacity() const { return static_cast<float>(m_pictureOpacity) / 100.0f; }

    bool loadFromStorage(QXBasePersistentStorage& storage) override;

private:
    QXWINRef<QXFileHandle> m_fileHandle;
    bool m_includeInExport = false, m_maintainAspectRatio = false;
    std::optional<std::string> m_name;
    int32_t m_pictureOpacity = 100;
};
