/*
 * Keeps a page bar's child items and optional background image file as parts of a tree of
 * persistent objects. Items come in through addChildItem or loading, and leave through removeChild
 * or removeAllChildren. Copying, saving and loading handle the bar's own fields here and leave the
 * rest to QXPageItemDef; saving and loading must agree on the attribute names, because the strings
 * are written out separately in both.
 */
#include "htmlexport/QXBarDef.h"

#include "winimport/QXFileHandle.h"
#include "htmlexport/TemplateAttributes.h"
#include "htmlexport/TemplateChildren.h"

#include "utilities/QXCustomXMLAttributes.h"

void QXBarDef::setBackgroundImage(const std::optional<std::string>& path) {
    m_useBackgroundImage = path && !path->empty();
    // A missing path is passed on as an empty one, so the file handle is updated together with the
    // flag.
    setFileHandlePath(m_backgroundImageFile, path.value_or(""), this);
}

std::string QXBarDef::backgroundImage() const {
    return m_backgroundImageFile ? m_backgroundImageFile->filePath() : std::string();
}

void QXBarDef::addChildItem(std::shared_ptr<QXPageItemDef> item) {
    if (!item)
        return;
    // shared_from_this needs the bar to be held by a shared_ptr already, so items cannot be added
    // from a constructor. The owner is set before the move, which leaves item empty.
    item->setOwner(shared_from_this());
    m_childItems.push_back(std::move(item));
}

std::shared_ptr<QXPageItemDef> QXBarDef::childItemAtIndex(size_t index) const {
    return index < m_childItems.size() ? m_childItems[index] : nullptr;
}

void QXBarDef::autoPositionChildItems() {
    for (const auto& item : m_childItems)
        item->autoPositionChildItems();
}

void QXBarDef::removeAllChildren() {
    detachChildren(m_childItems);
    detachChild(m_backgroundImageFile);
}

bool QXBarDef::removeChild(QXPersistentObject* child) {
    if (!child)
        return false;
    // The chain stops at the first holder that reports the child as removed; the base class is
    // asked last.
    return removeFromField(m_backgroundImageFile, child) || removeFromChildren(m_childItems, child) ||
           QXPageItemDef::removeChild(child);
}

std::shared_ptr<QXPersistentObject> QXBarDef::copy() const {
    auto object = QXPageItemDef::copy();
    if (auto bar = std::dynamic_pointer_cast<QXBarDef>(object)) {
        bar->setBackgroundImage(backgroundImage());
        bar->m_backgroundColor = m_backgroundColor;
        bar->m_barCanHaveRegularLinks = m_barCanHaveRegularLinks;
        bar->m_barCanHaveHomeLink = m_barCanHaveHomeLink;
        bar->m_barCanHaveSiteMapLink = m_barCanHaveSiteMapLink;
        // The items go through copyChildren with the new bar instead of being assigned, as sharing
        // them would leave them owned by the old one.
        bar->m_childItems = copyChildren(m_childItems, bar.get());
    }
    return object;
}

bool QXBarDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    setBoolValueForAttribute(element, m_useBackgroundImage, "m_bUseBckgImage");
    saveObjectRef(element, m_backgroundImageFile.get(), "m_pBckgImageFile", pom(), recursive);
    setTemplateColor(element, m_backgroundColor, "m_bckgColor");
    saveChildren(element, m_childItems, "m_childItemsList", pom(), recursive);
    setBoolValueForAttribute(element, m_barCanHaveRegularLinks, "m_bBarCanHaveRegularLinks");
    setBoolValueForAttribute(element, m_barCanHaveHomeLink, "m_bBarCanHaveHomeLink");
    setBoolValueForAttribute(element, m_barCanHaveSiteMapLink, "m_bBarCanHaveSiteMapLink");
    return QXPageItemDef::saveToXMLElement(element, recursive);
}

bool QXBarDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_useBackgroundImage = boolValueForAttributeValue(element, "m_bUseBckgImage", false);
    loadChild(m_backgroundImageFile, element, "m_pBckgImageFile", this);
    m_backgroundColor = templateColor(element, "m_bckgColor");
    loadChildren(m_childItems, element, "m_childItemsList", this);
    // The fallback is false although a newly made bar starts with true: an element without this
    // attribute loads as a bar without regular links.
    m_barCanHaveRegularLinks = boolValueForAttributeValue(element, "m_bBarCanHaveRegularLinks", false);
    m_barCanHaveHomeLink = boolValueForAttributeValue(element, "m_bBarCanHaveHomeLink", false);
    m_barCanHaveSiteMapLink = boolValueForAttributeValue(element, "m_bBarCanHaveSiteMapLink", false);
    return QXPageItemDef::loadFromXMLElement(element);
}
