/*
 * Extends a link definition with three optional image files, reached from outside by path only,
 * while the handles stay private and count as children of the button.
 */
#pragma once

#include "htmlexport/QXLinkDef.h"

#include <optional>

class QXFileHandle;

// A link drawn as an image button, with an image for each of its three states.
class QXButtonDef : public QXLinkDef {
public:
    QXButtonDef() = default;
    const char* className() const override { return "QXButtonDef"; }

    std::optional<std::string> defaultImagePath() const;
    std::optional<std::string> hoveredImagePath() const;
    std::optional<std::string> pressedImagePath() const;
    // The three setters differ only in the handle they pass by reference, so setImagePath can fill
    // in the member itself and name this button as the owner.
    void setDefaultImagePath(const std::string& path) { setImagePath(m_defaultImageFile, path); }
    void setHoveredImagePath(const std::string& path) { setImagePath(m_hoveredImageFile, path); }
    void setPressedImagePath(const std::string& path) { setImagePath(m_pressedImageFile, path); }

    void removeAllChildren() override;
    bool removeChild(QXPersistentObject* child) override;
    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    void setImagePath(std::shared_ptr<QXFileHandle>& handle, const std::string& path);

    // Null as long as the state has no image file; the getter then returns no value.
    std::shared_ptr<QXFileHandle> m_defaultImageFile;
    std::shared_ptr<QXFileHandle> m_hoveredImageFile;
    std::shared_ptr<QXFileHandle> m_pressedImageFile;
};
