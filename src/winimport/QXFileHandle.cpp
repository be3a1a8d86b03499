/*
 * Keeps a file reference made of a path, a relative path and a base folder, and moves it between
 * XML, persistent storage and memory. Both loaders normalize the main path but keep the relative
 * one as stored; its backslashes are converted only when the importer asks for a path. Setting a
 * new path clears the relative one, which would otherwise still win in that choice.
 */
#include "winimport/QXFileHandle.h"

#include "winimport/QXBasePersistentStorage.h"

#include "utilities/QXCustomXMLAttributes.h"

#include <filesystem>

namespace {

void replaceAllIn(std::string& text, const std::string& what, const std::string& with) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop. The searched text must not be empty.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

bool QXFileHandle::setFilePath(const std::string& path) {
    m_filePath = path;
    m_relativeFilePath = std::string();
    setDirty(true);
    return true;
}

std::string QXFileHandle::fileExtention() const {
    // The extension comes with its dot, which is cut off: "img/a.png" gives "png", and a name
    // without an extension gives empty text.
    const std::string extension = std::filesystem::path(m_filePath).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

std::string QXFileHandle::fileName() const {
    return std::filesystem::path(m_filePath).stem().string();
}

std::string QXFileHandle::removeTagFromFilePath(const std::optional<std::string>& path) {
    // For example "$MMCDIR\img\a.png" becomes "/img/a.png", and a missing path becomes empty text.
    std::string text = path.value_or(std::string());
    replaceAllIn(text, "$MMCDIR", "");
    replaceAllIn(text, "\\", "/");
    return text;
}

std::string QXFileHandle::getFilePathForWinImporting() const {
    if (!m_filePath.starts_with("mmc:") && m_relativeFilePath && !m_relativeFilePath->empty()) {
        std::string path = *m_relativeFilePath;
        replaceAllIn(path, "\\", "/");
        return path;
    }
    return m_filePath;
}

bool QXFileHandle::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    // Missing values are written as empty text; getFilePathForWinImporting treats both alike, so
    // the difference lost here does not change its answer.
    setStringValueForAttribute(element, addTagToFilePath(m_filePath), "FilePath");
    setStringValueForAttribute(element, m_relativeFilePath.value_or(std::string()), "RelFilePath");
    setStringValueForAttribute(element, m_baseDir.value_or(std::string()), "BaseDir");
    return QXPersistentObject::saveToXMLElement(element, recursive);
}

bool QXFileHandle::loadFromXMLElement(const platform::XMLElement& element) {
    m_filePath = removeTagFromFilePath(element.attributeValue("FilePath"));
    m_relativeFilePath = element.attributeValue("RelFilePath");
    m_baseDir = element.attributeValue("BaseDir");
    return QXPersistentObject::loadFromXMLElement(element);
}

bool QXFileHandle::loadFromStorage(QXBasePersistentStorage& storage) {
    m_filePath = removeTagFromFilePath(storage.loadStringWithPropertyName("FilePath"));
    m_relativeFilePath = storage.loadStringWithPropertyName("RelFilePath");
    m_baseDir = storage.loadStringWithPropertyName("BaseDir");
    // File data is read from the storage alone; loading from XML leaves this field untouched.
    m_fileData =
        storage.hasPropertyWithName("FileStream") ? storage.loadBinaryDataWithPropertyName("FileStream") : std::nullopt;
    return QXPersistentObject::loadFromStorage(storage);
}

std::shared_ptr<QXPersistentObject> QXFileHandle::copy() const {
    auto object = std::dynamic_pointer_cast<QXFileHandle>(QXPersistentObject::copy());
    if (object) {
        object->m_filePath = m_filePath;
        object->m_relativeFilePath = m_relativeFilePath;
        object->m_baseDir = m_baseDir;
    }
    return object;
}
