#pragma once

#include "winimport/QXPersistentObject.h"

#include "platform/foundation/Data.h"

// A file reference: a path (absolute, relative to an image root, or a media-library path "mmc:..."), the
// path relative to a base folder as the Windows edition stored it, and, read from the Windows edition's
// stream, the file's bytes.
class QXFileHandle : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXFileHandle)

    const std::string& filePath() const { return m_filePath; }
    const std::optional<std::string>& relativeFilePath() const { return m_relativeFilePath; }
    const std::optional<std::string>& baseDir() const { return m_baseDir; }
    const std::optional<platform::Data>& fileData() const { return m_fileData; }
    // The path becomes the text, the relative path empty; marks the reference dirty.
    bool setFilePath(const std::string& path);
    std::string fileExtention() const;
    std::string fileName() const;

    // "$MMCDIR" removed (there is no media library to map such paths onto), backslashes made slashes.
    static std::string removeTagFromFilePath(const std::optional<std::string>& path);
    static std::string addTagToFilePath(const std::string& path) { return path; }
    // The relative path (slashes for backslashes) unless the file path is a media-library path or there is
    // none; else the file path.
    std::string getFilePathForWinImporting() const;

    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;
    bool loadFromStorage(QXBasePersistentStorage& storage) override;
    std::shared_ptr<QXPersistentObject> copy() const override;

private:
    std::string m_filePath;
    std::optional<std::string> m_relativeFilePath = std::string();
    std::optional<std::string> m_baseDir = std::string();
    std::optional<platform::Data> m_fileData;
};
