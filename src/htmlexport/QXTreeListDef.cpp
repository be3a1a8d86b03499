/*
 * Keeps the look of a tree list and its icon reference, and carries them through copying, saving
 * and loading. The icon path lives in a child file handle that is made on first use and owned by
 * the list, so changes to it go through helpers that also keep its owner right. Base class fields
 * are left to QXPageItemDef, which is called first when copying and last when saving or loading.
 */
#include "htmlexport/QXTreeListDef.h"

#include "winimport/QXFileHandle.h"
#include "htmlexport/QXStringTree.h"
#include "htmlexport/TemplateAttributes.h"
#include "htmlexport/TemplateChildren.h"

#include "utilities/QXCustomXMLAttributes.h"

QXTreeListDef::QXTreeListDef() : m_font(defaultTemplateFont()) { setFrame({0, 0, 300, 600}); }

// An absent path is stored as an empty one in the handle, not by dropping the handle. Making the
// first handle uses pom() and shared_from_this(), so the list must already be held by a shared
// pointer.
void QXTreeListDef::setIconFile(const std::optional<std::string>& path) {
    m_useIcons = path && !path->empty();
    setFileHandlePath(m_iconFile, path.value_or(""), this);
}

// No value means there is no handle; a handle with an empty path still gives a string.
std::optional<std::string> QXTreeListDef::iconFile() const {
    return m_iconFile ? std::optional<std::string>(m_iconFile->filePath()) : std::nullopt;
}

void QXTreeListDef::removeAllChildren() { detachChild(m_iconFile); }

bool QXTreeListDef::removeChild(QXPersistentObject* child) {
    if (!child)
        return false;
    // The own field is tried first, and the base class is asked only when the child is not the
    // icon handle.
    return removeFromField(m_iconFile, child) || QXPageItemDef::removeChild(child);
}

std::shared_ptr<QXPersistentObject> QXTreeListDef::copy() const {
    auto object = QXPageItemDef::copy();
    if (auto list = std::dynamic_pointer_cast<QXTreeListDef>(object)) {
        list->m_maxLevels = m_maxLevels;
        list->m_textColor = m_textColor;
        list->m_pressedTextColor = m_pressedTextColor;
        list->m_hoveredTextColor = m_hoveredTextColor;
        list->m_font = m_font;
        list->m_fontUnderline = m_fontUnderline;
        list->m_useIcons = m_useIcons;
        // Goes through the copy's own handle, because a child has one owner and a shared pointer
        // to it would still name the source list.
        list->setIconFile(iconFile());
        list->m_useLines = m_useLines;
        list->m_lineColor = m_lineColor;
        list->m_useExpandButtons = m_useExpandButtons;
    }
    return object;
}

bool QXTreeListDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    if (m_stringTree)
        QXStringTree::saveStringTree(element, *m_stringTree, "m_stringTree");
    setIntValueForAttribute(element, m_maxLevels, "m_iMaxLevels");
    setTemplateColor(element, m_textColor, "m_textColor");
    setTemplateColor(element, m_pressedTextColor, "m_pressedTextColor");
    setTemplateColor(element, m_hoveredTextColor, "m_hoveredTextColor");
    setTemplateFont(element, m_font, m_fontUnderline);
    setBoolValueForAttribute(element, m_useIcons, "m_bUseIcons");
    // The last argument is true whatever the caller passed as recursive.
    saveObjectRef(element, m_iconFile.get(), "m_pIconFile", pom(), true);
    setBoolValueForAttribute(element, m_useLines, "m_bUseLines");
    setTemplateColor(element, m_lineColor, "m_lineColor");
    setBoolValueForAttribute(element, m_useExpandButtons, "m_bUseExpandButtons");
    return QXPageItemDef::saveToXMLElement(element, recursive);
}

bool QXTreeListDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_stringTree = QXStringTree::loadStringTreeForAttributeName(element, "m_stringTree");
    m_maxLevels = intValueForAttributeValue(element, "m_iMaxLevels", 0);
    m_textColor = templateColor(element, "m_textColor");
    m_pressedTextColor = templateColor(element, "m_pressedTextColor");
    m_hoveredTextColor = templateColor(element, "m_hoveredTextColor");
    m_font = templateFont(element);
    m_fontUnderline = boolValueForAttributeValue(element, "m_bUnderline", false);
    m_useIcons = boolValueForAttributeValue(element, "m_bUseIcons", false);
    // Detaches the current handle before reading, so reloading cannot leave an old icon behind.
    loadChild(m_iconFile, element, "m_pIconFile", this);
    m_useLines = boolValueForAttributeValue(element, "m_bUseLines", false);
    m_lineColor = templateColor(element, "m_lineColor");
    m_useExpandButtons = boolValueForAttributeValue(element, "m_bUseExpandButtons", false);
    return QXPageItemDef::loadFromXMLElement(element);
}
