/*
 * Manages the three image files of a button link, each through its own file handle that may be
 * null. Setting, removing, copying, saving and loading treat the three alike and then, except for
 * setting and removeAllChildren, rely on QXLinkDef for the link itself.
 */
#include "htmlexport/QXButtonDef.h"

#include "winimport/QXFileHandle.h"
#include "htmlexport/TemplateChildren.h"

namespace {

// A null handle gives no value, which callers can tell apart from a handle whose path is empty.
std::optional<std::string> pathOf(const std::shared_ptr<QXFileHandle>& handle) {
    return handle ? std::optional<std::string>(handle->filePath()) : std::nullopt;
}

} // namespace

std::optional<std::string> QXButtonDef::defaultImagePath() const { return pathOf(m_defaultImageFile); }
std::optional<std::string> QXButtonDef::hoveredImagePath() const { return pathOf(m_hoveredImageFile); }
std::optional<std::string> QXButtonDef::pressedImagePath() const { return pathOf(m_pressedImageFile); }

void QXButtonDef::setImagePath(std::shared_ptr<QXFileHandle>& handle, const std::string& path) {
    setFileHandlePath(handle, path, this);
}

void QXButtonDef::removeAllChildren() {
    detachChild(m_defaultImageFile);
    detachChild(m_hoveredImageFile);
    detachChild(m_pressedImageFile);
}

bool QXButtonDef::removeChild(QXPersistentObject* child) {
    return removeFromField(m_defaultImageFile, child) || removeFromField(m_hoveredImageFile, child) ||
           removeFromField(m_pressedImageFile, child) || QXLinkDef::removeChild(child);
}

std::shared_ptr<QXPersistentObject> QXButtonDef::copy() const {
    auto object = QXLinkDef::copy();
    if (auto button = std::dynamic_pointer_cast<QXButtonDef>(object)) {
        // An unset image is skipped, so its handle is not touched in the copy. A set one is passed
        // on by path, which gives the copy a handle of its own instead of sharing one that belongs
        // to this button.
        if (m_defaultImageFile)
            button->setDefaultImagePath(m_defaultImageFile->filePath());
        if (m_hoveredImageFile)
            button->setHoveredImagePath(m_hoveredImageFile->filePath());
        if (m_pressedImageFile)
            button->setPressedImagePath(m_pressedImageFile->filePath());
    }
    return object;
}

bool QXButtonDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    // The image handles are saved with true whatever the caller asked for; the recursive argument
    // reaches only the base class.
    saveObjectRef(element, m_defaultImageFile.get(), "m_pDefaultImageFile", pom(), true);
    saveObjectRef(element, m_hoveredImageFile.get(), "m_pHoveredImageFile", pom(), true);
    saveObjectRef(element, m_pressedImageFile.get(), "m_pPressedImageFile", pom(), true);
    return QXLinkDef::saveToXMLElement(element, recursive);
}

bool QXButtonDef::loadFromXMLElement(const platform::XMLElement& element) {
    loadChild(m_defaultImageFile, element, "m_pDefaultImageFile", this);
    loadChild(m_hoveredImageFile, element, "m_pHoveredImageFile", this);
    loadChild(m_pressedImageFile, element, "m_pPressedImageFile", this);
    return QXLinkDef::loadFromXMLElement(element);
}
