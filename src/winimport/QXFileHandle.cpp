#include "winimport/QXFileHandle.h"

#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <filesystem>

bool QXFileHandle::setFilePath(const std::string& path) {
    m_filePath = path;
    m_relativeFilePath = std::string();
    setDirty(true);
    return true;
}

std::string QXFileHandle::fileExtention() const {
    auto extension = std::filesystem::path(m_filePath).extension().string();
    return extension.empty() ? extension : extension.substr(1);
}

std::string QXFileHandle::fileName() const { return std::filesystem::path(m_filePath).stem().string(); }

std::string QXFileHandle::removeTagFromFilePath(const std::optional<std::string>& path) {
    std::string text = path.value_or("");
    constexpr std::string_view tag = "$MMCDIR";
    for (size_t found = text.find(tag); found != std::string::npos; found = text.find(tag, found))
        text.erase(found, tag.size());
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string QXFileHandle::getFilePathForWinImporting() const {
    if (!m_filePath.starts_with("mmc:") && m_relativeFilePath && !m_relativeFilePath->empty()) {
        std::string path = *m_relativeFilePath;
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    return m_filePath;
}

std::shared_ptr<QXPersistentObject> QXFileHandle::copy() const {
    auto object = QXPersistentObject::copy();
    if (auto handle = std::dynamic_pointer_cast<QXFileHandle>(object)) {
        handle->m_filePath = m_filePath;
        handle->m_relativeFilePath = m_relativeFilePath;
        handle->m_baseDir = m_baseDir;
    }
    return object;
}

bool QXFileHandle::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    setStringValueForAttribute(element, addTagToFilePath(m_filePath), "FilePath");
    setStringValueForAttribute(element, m_relativeFilePath.value_or(""), "RelFilePath");
    setStringValueForAttribute(element, m_baseDir.value_or(""), "BaseDir");
    return QXPersistentObject::saveToXMLElement(element, recursive);
}

bool QXFileHandle::loadFromXMLElement(const platform::XMLElement& element) {
    m_filePath = removeTagFromFilePath(element.attributeValue("FilePath"));
    m_relativeFilePath = element.attributeValue("RelFilePath");
    m_baseDir = element.attributeValue("BaseDir");
    return QXPersistentObject::loadFromXMLElement(element);
}
