#pragma once

#include "winimport/QXPersistentObject.h"

#include "platform/foundation/Data.h"

#include <optional>
#include <string>

// A file reference of a template (images, the image root folder): a path, absolute, relative to the image
// root folder or "mmc:" of the media library, with the relative path and base folder the older edition kept.
class QXFileHandle : public QXPersistentObject {
public:
    QX_PERSISTENT_CLASS(QXFileHandle)

    const std::string& filePath() const { return m_filePath; }
    // Sets the path, clears the relative path and marks the reference dirty.
    bool setFilePath(const std::string& path);
    const std::optional<std::string>& relativeFilePath() const { return m_relativeFilePath; }
    const std::optional<std::string>& baseDir() const { return m_baseDir; }
    const std::optional<platform::Data>& fileData() const { return m_fileData; }

    std::string fileExtention() const;
    std::string fileName() const;

    // Reading drops the "$MMCDIR" tag (no media library answers here) and turns backslashes into slashes.
    static std::string removeTagFromFilePath(const std::optional<std::string>& path);
    static std::string addTagToFilePath(const std::string& path) { return path; }
    // The relative path (with slashes) unless the path is a media-library path or there is none.
    std::string getFilePathForWinImporting() const;

    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    std::string m_filePath;
    std::optional<std::string> m_relativeFilePath = std::string();
    std::optional<std::string> m_baseDir = std::string();
    std::optional<platform::Data> m_fileData;
};
