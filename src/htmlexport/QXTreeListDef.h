/*
 * Describes a tree list item: the string tree it is given, its level count, colours, font, line
 * and button flags, and an icon file. The inline setters store their value and do nothing more,
 * while setIconFile also makes the file handle when needed and sets the icon flag. The string tree
 * is shared with whoever supplied it, but the file handle is a child whose owner is this object.
 */
#pragma once

#include "htmlexport/QXPageItemDef.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <memory>
#include <optional>

// Declaring these names is enough for shared pointers to them; code that uses their members needs
// the full headers.
class QXFileHandle;
class QXStringTree;

// An expandable tree of links in the left bar, fed per page with a string tree of the site's branches.
class QXTreeListDef : public QXPageItemDef {
public:
    QXTreeListDef();
    const char* className() const override { return "QXTreeListDef"; }

    const std::shared_ptr<QXStringTree>& treeStrings() const { return m_stringTree; }
    // The tree is shared, not cloned, so later changes by the caller show here too. With a null
    // tree, saving writes no tree.
    void setTreeStrings(std::shared_ptr<QXStringTree> tree) { m_stringTree = std::move(tree); }
    int maxLevels() const { return m_maxLevels; }
    void setMaxLevels(int levels) { m_maxLevels = levels; }
    const platform::Color& textColor() const { return m_textColor; }
    void setTextColor(const platform::Color& color) { m_textColor = color; }
    const platform::Color& pressedTextColor() const { return m_pressedTextColor; }
    void setPressedTextColor(const platform::Color& color) { m_pressedTextColor = color; }
    const platform::Color& hoveredTextColor() const { return m_hoveredTextColor; }
    void setHoveredTextColor(const platform::Color& color) { m_hoveredTextColor = color; }
    const std::optional<platform::Font>& font() const { return m_font; }
    void setFont(const std::optional<platform::Font>& font) { m_font = font; }
    bool fontUnderline() const { return m_fontUnderline; }
    void setFontUnderline(bool flag) { m_fontUnderline = flag; }
    bool useIcons() const { return m_useIcons; }
    // Changes the flag alone and leaves the icon path as it is; a later setIconFile call
    // overwrites the flag.
    void setUseIcons(bool flag) { m_useIcons = flag; }
    // Sets the icon path; icons are used exactly when it is not empty.
    void setIconFile(const std::optional<std::string>& path);
    std::optional<std::string> iconFile() const;
    bool useLines() const { return m_useLines; }
    void setUseLines(bool flag) { m_useLines = flag; }
    const platform::Color& lineColor() const { return m_lineColor; }
    void setLineColor(const platform::Color& color) { m_lineColor = color; }
    bool useExpandButtons() const { return m_useExpandButtons; }
    void setUseExpandButtons(bool flag) { m_useExpandButtons = flag; }

    void removeAllChildren() override;
    bool removeChild(QXPersistentObject* child) override;
    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

private:
    std::shared_ptr<QXStringTree> m_stringTree;
    // Starts at 3 for a new list, but loading an element without the attribute gives 0.
    int m_maxLevels = 3;
    platform::Color m_textColor = platform::Color::rgb(0, 0, 0);
    platform::Color m_pressedTextColor = platform::Color::rgb(0, 0, 0);
    platform::Color m_hoveredTextColor = platform::Color::rgb(0, 0, 0);
    // Empty when no font could be found or loaded, so readers must test it before use.
    std::optional<platform::Font> m_font;
    bool m_fontUnderline = false;
    bool m_useIcons = false;
    // Null until a path is first set or a reference is loaded. Replace or clear it through the
    // child helpers, which also update the handle's owner.
    std::shared_ptr<QXFileHandle> m_iconFile;
    bool m_useLines = true;
    platform::Color m_lineColor = platform::Color::rgb(0, 0, 0);
    bool m_useExpandButtons = false;
};
