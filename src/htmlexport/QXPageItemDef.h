#pragma once

#include "winimport/QXPersistentObject.h"

#include "platform/foundation/Geometry.h"

#include <string>

// Everything placed on a template page: a frame (relative to the item that owns it; bars and the content
// area in page coordinates, y down), a visibility flag and the id of the branch the item leads to.
class QXPageItemDef : public QXPersistentObject {
public:
    QXPageItemDef();
    const char* className() const override { return "QXPageItemDef"; }

    const platform::Rect& frame() const { return m_frame; }
    void setFrame(const platform::Rect& frame) { m_frame = frame; }
    bool isVisible() const { return m_isVisible; }
    void setIsVisible(bool flag) { m_isVisible = flag; }
    const std::string& linkId() const { return m_linkId; }
    void setLinkId(const std::string& linkId) { m_linkId = linkId; }

    // Places the item's children; nothing here.
    virtual void autoPositionChildItems() {}
    platform::Rect localToGlobal(const platform::Rect& rect) const;
    platform::Rect globalRect() const;

    // The owner's image root folder (a page item's or the page's); empty without one.
    std::string imageRootFolder() const;
    // The path when a file exists there; otherwise the path joined to the image root folder.
    std::string getAbsoluteFilePath(const std::string& path) const;

    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    platform::Rect m_frame;
    bool m_isVisible = true;
    std::string m_linkId = kID_NULL_OBJECT;
};

// Joins a relative path to a folder; an absolute path or an empty folder leaves the path as it is.
std::string joinTemplatePath(const std::string& folder, const std::string& path);
