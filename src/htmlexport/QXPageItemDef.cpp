/*
 * Gives page items their position, image lookup, copying and XML form. A frame is relative to the
 * owning item, so global positions and the image root folder are both found by climbing the owners
 * until one is not a page item.
 */
#include "htmlexport/QXPageItemDef.h"

#include "htmlexport/QXPageDef.h"

#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/FileManager.h"

QXPageItemDef::QXPageItemDef() = default;

platform::Rect QXPageItemDef::localToGlobal(const platform::Rect& rect) const {
    // For an item at (10, 20) whose owner is at (100, 50), a rect at (1, 2) becomes (11, 22) here
    // and (111, 72) in the owner's call.
    auto offset = rect.offsetBy(m_frame.origin.x, m_frame.origin.y);
    if (auto* owner = dynamic_cast<QXPageItemDef*>(this->owner().get()))
        return owner->localToGlobal(offset);
    return offset;
}

platform::Rect QXPageItemDef::globalRect() const {
    // The frame is already in the owner's coordinates, so the conversion starts at the owner;
    // starting at this item would add its origin twice.
    if (auto* owner = dynamic_cast<QXPageItemDef*>(this->owner().get()))
        return owner->localToGlobal(m_frame);
    return m_frame;
}

std::string QXPageItemDef::imageRootFolder() const {
    if (auto* item = dynamic_cast<QXPageItemDef*>(owner().get()))
        return item->imageRootFolder();
    if (auto* page = dynamic_cast<QXPageDef*>(owner().get()))
        return page->imageRootFolder();
    return {};
}

std::string joinTemplatePath(const std::string& folder, const std::string& path) {
    // An absolute path ignores the folder. Otherwise exactly one slash is supplied if the folder
    // lacks it: /t and /t/ both turn a.png into /t/a.png.
    if (folder.empty() || (!path.empty() && path.front() == '/'))
        return path;
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}

std::string QXPageItemDef::getAbsoluteFilePath(const std::string& path) const {
    if (!path.empty() && platform::FileManager::defaultManager().fileExists(path))
        return path;
    // The joined path is returned without checking that a file exists there.
    return joinTemplatePath(imageRootFolder(), path);
}

std::shared_ptr<QXPersistentObject> QXPageItemDef::copy() const {
    auto object = QXPersistentObject::copy();
    if (auto item = std::dynamic_pointer_cast<QXPageItemDef>(object)) {
        item->m_frame = m_frame;
        item->m_isVisible = m_isVisible;
        item->m_linkId = m_linkId;
    }
    return object;
}

bool QXPageItemDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    // Coordinates are stored as whole numbers, so 10.7 is written as 10.
    setIntValueForAttribute(element, static_cast<int>(m_frame.origin.x), "m_iPosX");
    setIntValueForAttribute(element, static_cast<int>(m_frame.origin.y), "m_iPosY");
    setIntValueForAttribute(element, static_cast<int>(m_frame.size.width), "m_iWidth");
    setIntValueForAttribute(element, static_cast<int>(m_frame.size.height), "m_iHeight");
    setBoolValueForAttribute(element, m_isVisible, "m_bIsVisible");
    return QXPersistentObject::saveToXMLElement(element, recursive);
}

bool QXPageItemDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_frame = {double(intValueForAttributeValue(element, "m_iPosX", 0)),
               double(intValueForAttributeValue(element, "m_iPosY", 0)),
               double(intValueForAttributeValue(element, "m_iWidth", 0)),
               double(intValueForAttributeValue(element, "m_iHeight", 0))};
    m_isVisible = boolValueForAttributeValue(element, "m_bIsVisible", false);
    return QXPersistentObject::loadFromXMLElement(element);
}
