/*
 * Holds the settings of a page's content area together with two child objects, a background image
 * file and a link definition. The plain settings travel through copy, save and load one by one, so
 * a new field has to be added to all three. The children go through the shared child helpers,
 * which are told the owner, and the base class handles what all page items have in common.
 */
#include "htmlexport/QXContentAreaDef.h"

#include "winimport/QXFileHandle.h"
#include "htmlexport/QXLinkDef.h"
#include "htmlexport/TemplateAttributes.h"
#include "htmlexport/TemplateChildren.h"

#include "utilities/QXCustomXMLAttributes.h"

void QXContentAreaDef::setBackgroundImage(const std::optional<std::string>& path) {
    // No path and an empty path both turn the image off. This overwrites whatever
    // setUseBackgroundImage set before, so a caller wanting a path with the flag off must set the
    // flag afterwards.
    m_useBackgroundImage = path && !path->empty();
    setFileHandlePath(m_backgroundImageFile, path.value_or(""), this);
}

std::string QXContentAreaDef::backgroundImage() const {
    return m_backgroundImageFile ? m_backgroundImageFile->filePath() : std::string();
}

std::shared_ptr<QXLinkDef> QXContentAreaDef::linkDefinitionObject() {
    // Created once and then kept: later calls return the same object, so changes made through the
    // returned pointer stay with this area. Until the first call or a load that supplies one, the
    // member is null.
    if (!m_linkDef)
        createChild(m_linkDef, "CLinkDef", this);
    return m_linkDef;
}

void QXContentAreaDef::removeAllChildren() {
    detachChild(m_linkDef);
    detachChild(m_backgroundImageFile);
}

bool QXContentAreaDef::removeChild(QXPersistentObject* child) {
    if (!child)
        return false;
    // The two single fields are tried first and the base class last; the first one to report a
    // removal ends the search.
    return removeFromField(m_linkDef, child) || removeFromField(m_backgroundImageFile, child) ||
           QXPageItemDef::removeChild(child);
}

std::shared_ptr<QXPersistentObject> QXContentAreaDef::copy() const {
    auto object = QXPageItemDef::copy();
    if (auto area = std::dynamic_pointer_cast<QXContentAreaDef>(object)) {
        area->m_backgroundColor = m_backgroundColor;
        // This call derives the flag from the path, so the stored flag must be copied after it.
        // With the path "a.png" and the flag off, the call turns the flag on and the next line
        // turns it off again.
        area->setBackgroundImage(backgroundImage());
        area->m_useBackgroundImage = m_useBackgroundImage;
        area->m_backgroundImagePlacement = m_backgroundImagePlacement;
        area->m_placeBranchConnectionsOnButtons = m_placeBranchConnectionsOnButtons;
        area->m_placeSoundOnButtons = m_placeSoundOnButtons;
        area->m_placeTextDocumentsOnButtons = m_placeTextDocumentsOnButtons;
        area->m_showWhereAmILocator = m_showWhereAmILocator;
        area->m_centerAlignWhereAmILocator = m_centerAlignWhereAmILocator;
        area->m_whereAmILocatorOffsetX = m_whereAmILocatorOffsetX;
        area->m_whereAmILocatorOffsetY = m_whereAmILocatorOffsetY;
        area->m_whereAmILocatorSeperatorText = m_whereAmILocatorSeperatorText;
        area->m_contentTopMargin = m_contentTopMargin;
        // The button set too, so that a copy draws the buttons its template names.
        area->m_btnFile = m_btnFile;
        // The link definition is copied and attached to the new area, so that restyling the links
        // of one area leaves the other alone.
        attachChild(area->m_linkDef, copyChild(m_linkDef), area.get());
    }
    return object;
}

bool QXContentAreaDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    setTemplateColor(element, m_backgroundColor, "m_bckgColor");
    setBoolValueForAttribute(element, m_useBackgroundImage, "m_bUseBckgImage");
    // Both child objects are saved with true, independent of the recursive argument, which only
    // the base class receives.
    saveObjectRef(element, m_backgroundImageFile.get(), "m_pBckgImageFile", pom(), true);
    setIntValueForAttribute(element, m_backgroundImagePlacement, "m_bckgImagePlacement");
    setBoolValueForAttribute(element, m_placeBranchConnectionsOnButtons, "m_bPlaceBranchConnectionsOnButtons");
    setBoolValueForAttribute(element, m_placeSoundOnButtons, "m_bPlaceSoundOnButtons");
    setBoolValueForAttribute(element, m_placeTextDocumentsOnButtons, "m_bPlaceTextDocumentsOnButtons");
    setStringValueForAttribute(element, m_btnFile, "m_btnFile");
    setBoolValueForAttribute(element, m_showWhereAmILocator, "m_bShowWhereAmILocator");
    setBoolValueForAttribute(element, m_centerAlignWhereAmILocator, "m_bCenterAlignWhereAmILocator");
    setIntValueForAttribute(element, m_whereAmILocatorOffsetX, "m_iWhereAmILocatorOffsetX");
    setIntValueForAttribute(element, m_whereAmILocatorOffsetY, "m_iWhereAmILocatorOffsetY");
    // The member is used directly instead of linkDefinitionObject, so saving does not create a
    // link definition as a side effect.
    saveObjectRef(element, m_linkDef.get(), "m_pLinkDef", pom(), true);
    setStringValueForAttribute(element, m_whereAmILocatorSeperatorText, "m_whereAmILocatorSeperatorText");
    setIntValueForAttribute(element, m_contentTopMargin, "m_iContentTopMargin");
    return QXPageItemDef::saveToXMLElement(element, recursive);
}

bool QXContentAreaDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_backgroundColor = templateColor(element, "m_bckgColor");
    m_useBackgroundImage = boolValueForAttributeValue(element, "m_bUseBckgImage", false);
    loadChild(m_backgroundImageFile, element, "m_pBckgImageFile", this);
    m_backgroundImagePlacement = intValueForAttributeValue(element, "m_bckgImagePlacement", 0);
    m_placeBranchConnectionsOnButtons = boolValueForAttributeValue(element, "m_bPlaceBranchConnectionsOnButtons", false);
    m_placeSoundOnButtons = boolValueForAttributeValue(element, "m_bPlaceSoundOnButtons", false);
    m_placeTextDocumentsOnButtons = boolValueForAttributeValue(element, "m_bPlaceTextDocumentsOnButtons", false);
    // A missing attribute becomes an empty name, since btnFile returns a plain string and has no
    // way to say that nothing was stored.
    m_btnFile = element.attributeValue("m_btnFile").value_or("");
    m_showWhereAmILocator = boolValueForAttributeValue(element, "m_bShowWhereAmILocator", false);
    m_centerAlignWhereAmILocator = boolValueForAttributeValue(element, "m_bCenterAlignWhereAmILocator", false);
    m_whereAmILocatorOffsetX = intValueForAttributeValue(element, "m_iWhereAmILocatorOffsetX", 0);
    m_whereAmILocatorOffsetY = intValueForAttributeValue(element, "m_iWhereAmILocatorOffsetY", 0);
    loadChild(m_linkDef, element, "m_pLinkDef", this);
    // An element without this attribute ends up with an empty separator, not with the " : " of a
    // newly made area.
    m_whereAmILocatorSeperatorText = element.attributeValue("m_whereAmILocatorSeperatorText").value_or("");
    // Here too the fallback differs from a new area: 0 when the attribute is missing, against an
    // initial 20.
    m_contentTopMargin = intValueForAttributeValue(element, "m_iContentTopMargin", 0);
    return QXPageItemDef::loadFromXMLElement(element);
}
