/*
 * Holds a template page's settings together with its two bars, content area and image-folder
 * reference, which are created, loaded and copied with the page passed as their owner. Layout runs
 * from the top bar to the left bar to the content area, because each later position is computed
 * from the frames before it. Copying, saving and loading handle the page's own values here and
 * call the QXPersistentObject version for the rest.
 */
#include "htmlexport/QXPageDef.h"

#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXContentAreaDef.h"
#include "winimport/QXFileHandle.h"
#include "htmlexport/TemplateChildren.h"

#include "utilities/QXCustomXMLAttributes.h"

// Asking a non-const page for the path can change it, since a missing folder reference is created
// first. The const overload leaves the page alone and returns an empty string instead.
std::string QXPageDef::imageRootFolder() {
    if (!m_imageFolderPath)
        createChild(m_imageFolderPath, "CFileHandle", this);
    return m_imageFolderPath ? m_imageFolderPath->filePath() : std::string();
}

std::string QXPageDef::imageRootFolder() const {
    return m_imageFolderPath ? m_imageFolderPath->filePath() : std::string();
}

void QXPageDef::setImageRootFolder(const std::string& path) {
    setFileHandlePath(m_imageFolderPath, path, this);
}

std::shared_ptr<QXBarDef> QXPageDef::createNewTopBarDef() { return createChild(m_topBar, "CBarDef", this); }

std::shared_ptr<QXBarDef> QXPageDef::createNewLeftBarDef() { return createChild(m_leftBar, "CBarDef", this); }

std::shared_ptr<QXContentAreaDef> QXPageDef::createNewContentAreaDef() {
    return createChild(m_contentArea, "CContentAreaDef", this);
}

void QXPageDef::autoPositionChildItems() {
    if (m_topBar) {
        auto frame = m_topBar->frame();
        frame.size.width = m_pageSize.width;
        m_topBar->setFrame(frame);
        m_topBar->autoPositionChildItems();
    }
    if (m_leftBar)
        m_leftBar->autoPositionChildItems();
    // The top bar's frame is read again after its own positioning, so a height set there counts. A
    // top bar at y 0 with height 80 puts the left bar at y 80, while its x stays as it was.
    if (m_topBar && m_leftBar) {
        auto frame = m_leftBar->frame();
        frame.origin.y = m_topBar->frame().origin.y + m_topBar->frame().size.height;
        m_leftBar->setFrame(frame);
    }
    if (m_contentArea) {
        // Starts as the whole page, and only the origin is shifted below. A left bar's origin
        // replaces both coordinates; with a top bar present the y is the same either way, because
        // the left bar has just been aligned to it.
        platform::Rect frame{0, 0, m_pageSize.width, m_pageSize.height};
        if (m_topBar)
            frame.origin.y = m_topBar->frame().origin.y + m_topBar->frame().size.height;
        if (m_leftBar)
            frame.origin = m_leftBar->frame().origin;
        m_contentArea->setFrame(frame);
    }
}

void QXPageDef::removeAllChildren() {
    detachChild(m_topBar);
    detachChild(m_leftBar);
    detachChild(m_contentArea);
    detachChild(m_imageFolderPath);
}

bool QXPageDef::removeChild(QXPersistentObject* child) {
    return removeFromField(m_topBar, child) || removeFromField(m_leftBar, child) ||
           removeFromField(m_contentArea, child) || removeFromField(m_imageFolderPath, child) ||
           QXPersistentObject::removeChild(child);
}

std::shared_ptr<QXPersistentObject> QXPageDef::copy() const {
    auto object = QXPersistentObject::copy();
    if (auto page = std::dynamic_pointer_cast<QXPageDef>(object)) {
        page->m_pageSize = m_pageSize;
        attachChild(page->m_topBar, copyChild(m_topBar), page.get());
        attachChild(page->m_leftBar, copyChild(m_leftBar), page.get());
        attachChild(page->m_contentArea, copyChild(m_contentArea), page.get());
        // Inside this const method the const getter is chosen, so copying does not create a folder
        // reference in the source page.
        page->setImageRootFolder(imageRootFolder());
        page->m_siteDescriptionMetaData = m_siteDescriptionMetaData;
        page->m_siteKeywordsMetaData = m_siteKeywordsMetaData;
        page->m_showHomeButton = m_showHomeButton;
        page->m_showSiteMapButton = m_showSiteMapButton;
        page->m_showBackButton = m_showBackButton;
    }
    return object;
}

bool QXPageDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    // width() and height() drop fractions, so a page 640.5 wide is stored as 640.
    setIntValueForAttribute(element, width(), "m_iWidth");
    setIntValueForAttribute(element, height(), "m_iHeight");
    setStringValueForAttribute(element, m_siteDescriptionMetaData.value_or(""), "m_siteDescriptionMetaData");
    setStringValueForAttribute(element, m_siteKeywordsMetaData.value_or(""), "m_siteKeywordsMetaData");
    setBoolValueForAttribute(element, m_showHomeButton, "m_bShowHomeButton");
    setBoolValueForAttribute(element, m_showSiteMapButton, "m_bShowSiteMapButton");
    setBoolValueForAttribute(element, m_showBackButton, "ShowBackButton");
    // The folder reference is written even for a non-recursive save, unlike the bars and the
    // content area.
    saveObjectRef(element, m_imageFolderPath.get(), "ImageFolderPath", pom(), true);
    if (recursive) {
        saveObjectRef(element, m_topBar.get(), "m_pTopBar", pom(), true);
        saveObjectRef(element, m_leftBar.get(), "m_pLeftBar", pom(), true);
        saveObjectRef(element, m_contentArea.get(), "m_pContentArea", pom(), true);
    }
    return QXPersistentObject::saveToXMLElement(element, recursive);
}

bool QXPageDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_pageSize.width = intValueForAttributeValue(element, "m_iWidth", 0);
    m_pageSize.height = intValueForAttributeValue(element, "m_iHeight", 0);
    // A height that is missing or 0 is derived from the width at 4:3, so width 800 gives 600. If
    // the width is 0 as well, both stay 0.
    if (m_pageSize.height == 0)
        m_pageSize.height = m_pageSize.width * 0.75;
    m_siteDescriptionMetaData = element.attributeValue("m_siteDescriptionMetaData");
    m_siteKeywordsMetaData = element.attributeValue("m_siteKeywordsMetaData");
    m_showHomeButton = boolValueForAttributeValue(element, "m_bShowHomeButton", false);
    m_showSiteMapButton = boolValueForAttributeValue(element, "m_bShowSiteMapButton", false);
    // Without this attribute a loaded page has no back button, whereas a newly constructed page
    // starts with one.
    m_showBackButton = boolValueForAttributeValue(element, "ShowBackButton", false);
    loadChild(m_imageFolderPath, element, "ImageFolderPath", this);
    // This plain path is applied after the reference has been loaded, so it wins when an element
    // carries both.
    if (auto folder = element.attributeValue("m_imageFolderPath"))
        setImageRootFolder(*folder);
    loadChild(m_topBar, element, "m_pTopBar", this);
    loadChild(m_leftBar, element, "m_pLeftBar", this);
    loadChild(m_contentArea, element, "m_pContentArea", this);
    return QXPersistentObject::loadFromXMLElement(element);
}
