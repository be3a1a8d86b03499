/*
 * Describes how the content part of a page looks and behaves, mostly as plain values with a getter
 * and a setter. Two parts are child objects instead, the background image file and the link
 * definition, and these take part in the removal, copying and storing declared at the end of the
 * class. The you-are-here trail is working data that is changed in place through a reference.
 */
#pragma once

#include "htmlexport/QXPageItemDef.h"
#include "htmlexport/QXWhereAmILocatorLink.h"

#include "platform/graphics/Color.h"

#include <memory>
#include <vector>

// A declaration is enough for the two classes held by shared_ptr. QXWhereAmILocatorLink is held by
// value in a vector that inline code touches, hence its full header above.
class QXFileHandle;
class QXLinkDef;

// The area of a page that shows the page's branch: background, how links and media are shown, the
// you-are-here trail and the style of its text links.
class QXContentAreaDef : public QXPageItemDef {
public:
    QXContentAreaDef() = default;
    const char* className() const override { return "QXContentAreaDef"; }

    const platform::Color& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const platform::Color& color) { m_backgroundColor = color; }
    // Also sets the flag returned by useBackgroundImage: on for a path that is not empty, off
    // otherwise.
    void setBackgroundImage(const std::optional<std::string>& path);
    std::string backgroundImage() const;
    bool useBackgroundImage() const { return m_useBackgroundImage; }
    // Switches the image on or off without touching its path, so it can be turned back on later.
    void setUseBackgroundImage(bool flag) { m_useBackgroundImage = flag; }
    int backgroundImagePlacement() const { return m_backgroundImagePlacement; }
    void setBackgroundImagePlacement(int placement) { m_backgroundImagePlacement = placement; }
    bool placeBranchConnectionsOnButtons() const { return m_placeBranchConnectionsOnButtons; }
    void setPlaceBranchConnectionsOnButtons(bool flag) { m_placeBranchConnectionsOnButtons = flag; }
    bool placeSoundOnButtons() const { return m_placeSoundOnButtons; }
    void setPlaceSoundOnButtons(bool flag) { m_placeSoundOnButtons = flag; }
    bool placeTextDocumentsOnButtons() const { return m_placeTextDocumentsOnButtons; }
    void setPlaceTextDocumentsOnButtons(bool flag) { m_placeTextDocumentsOnButtons = flag; }
    const std::string& btnFile() const { return m_btnFile; }
    void setBtnFile(const std::string& name) { m_btnFile = name; }
    bool showWhereAmILocator() const { return m_showWhereAmILocator; }
    void setShowWhereAmILocator(bool flag) { m_showWhereAmILocator = flag; }
    bool centerAlignWhereAmILocator() const { return m_centerAlignWhereAmILocator; }
    void setCenterAlignWhereAmILocator(bool flag) { m_centerAlignWhereAmILocator = flag; }
    int whereAmILocatorOffsetX() const { return m_whereAmILocatorOffsetX; }
    void setWhereAmILocatorOffsetX(int offset) { m_whereAmILocatorOffsetX = offset; }
    int whereAmILocatorOffsetY() const { return m_whereAmILocatorOffsetY; }
    void setWhereAmILocatorOffsetY(int offset) { m_whereAmILocatorOffsetY = offset; }
    const std::string& whereAmILocatorSeperatorText() const { return m_whereAmILocatorSeperatorText; }
    void setWhereAmILocatorSeperatorText(const std::string& text) { m_whereAmILocatorSeperatorText = text; }
    int getContentTopMargin() const { return m_contentTopMargin; }
    void setContentTopMargin(int margin) { m_contentTopMargin = margin; }

    // The link definition, made on first request.
    std::shared_ptr<QXLinkDef> linkDefinitionObject();
    // The trail, filled per page by the site generator; not stored.
    std::vector<QXWhereAmILocatorLink>& getWhereAmILocatorLinks() { return m_whereAmILocatorLinks; }

    void removeAllChildren() override;
    bool removeChild(QXPersistentObject* child) override;
    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    // White, as the components run from 0 to 1.
    platform::Color m_backgroundColor = platform::Color::rgb(1, 1, 1);
    bool m_useBackgroundImage = false;
    std::shared_ptr<QXFileHandle> m_backgroundImageFile;
    // Kept as a bare number; nothing in this class checks its range.
    int m_backgroundImagePlacement = 0;
    bool m_placeBranchConnectionsOnButtons = false;
    bool m_placeSoundOnButtons = false;
    bool m_placeTextDocumentsOnButtons = false;
    // Name of the button set, stored as text and not checked here against the sets that exist.
    std::string m_btnFile;
    bool m_showWhereAmILocator = false;
    bool m_centerAlignWhereAmILocator = false;
    int m_whereAmILocatorOffsetX = 0;
    int m_whereAmILocatorOffsetY = 0;
    // Null until linkDefinitionObject is called or a stored one is loaded, so code inside the
    // class must allow for null.
    std::shared_ptr<QXLinkDef> m_linkDef;
    // Initial value for new areas only: loading replaces it, with an empty text if the attribute
    // is missing.
    std::string m_whereAmILocatorSeperatorText = " : ";
    int m_contentTopMargin = 20;
    // Left out by copy, save and load, so it has to be filled again for a copied or loaded area.
    std::vector<QXWhereAmILocatorLink> m_whereAmILocatorLinks;
};
