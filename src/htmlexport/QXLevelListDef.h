#pragma once

#include "htmlexport/QXPageItemDef.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QXLinkDef;
class QXStringTree;

// A list of links in up to three indented levels around the page's branch. Its items are copies of one
// link definition per level, which carries that level's font and underline and the list's colours.
class QXLevelListDef : public QXPageItemDef {
public:
    static constexpr int LevelCount = 3;

    QXLevelListDef();
    const char* className() const override { return "QXLevelListDef"; }

    int maxLevels() const { return m_maxLevels; }
    void setMaxLevels(int levels) { m_maxLevels = levels; }
    int indentPerLevel() const { return m_indentPerLevel; }
    void setIndentPerLevel(int indent) { m_indentPerLevel = indent; }
    int verticalLineSpacing() const { return m_verticalLineSpacing; }
    void setVerticalLineSpacing(int spacing) { m_verticalLineSpacing = spacing; }

    // Per level (0 to 2; any other level is an internal inconsistency, "Incorrect level.").
    void setFont(const std::optional<platform::Font>& font, int level);
    const std::optional<platform::Font>& fontForLevel(int level) const;
    std::string fontFaceForLevel(int level) const;
    double fontSizeForLevel(int level) const;
    int fontWeightForLevel(int level) const;
    bool fontItalicForLevel(int level) const;
    void setFontUnderline(bool flag, int level);
    bool fontUnderlineForLevel(int level) const;
    // Shared by the levels.
    const platform::Color& textColor() const { return m_textColor; }
    void setTextColor(const platform::Color& color);
    const platform::Color& pressedTextColor() const { return m_pressedTextColor; }
    void setPressedTextColor(const platform::Color& color);
    const platform::Color& hoveredTextColor() const { return m_hoveredTextColor; }
    void setHoveredTextColor(const platform::Color& color);

    // Replaces the items by those of the tree's first three levels below its root, in pre-order.
    void setTreeStrings(const std::shared_ptr<QXStringTree>& tree);
    void clearChildItems();
    bool createNewChildItemWithLevel(int level, const std::string& linkId, const std::string& text);
    size_t childCount() const { return m_childItems.size(); }
    const std::vector<std::shared_ptr<QXPageItemDef>>& childItems() const { return m_childItems; }
    const std::vector<int>& childItemLevels() const { return m_childItemLevels; }
    const std::shared_ptr<QXLinkDef>& itemDefinitionForLevel(int level) const;

    void autoPositionChildItems() override;

    void removeAllChildren() override;
    bool removeChild(QXPersistentObject* child) override;
    std::shared_ptr<QXPersistentObject> copy() const override;
    bool saveToXMLElement(platform::XMLElement& element, bool recursive) override;
    bool loadFromXMLElement(const platform::XMLElement& element) override;

protected:
    void populateLevelList(const QXStringTree& tree, int level);
    void updateChildItemDefinitions();

private:
    static void checkLevel(int level);
    void checkCounts() const;

    int m_maxLevels = 3;
    int m_indentPerLevel = 10;
    int m_verticalLineSpacing = 20;
    platform::Color m_textColor = platform::Color::rgb(0, 0, 0);
    platform::Color m_pressedTextColor = platform::Color::rgb(0, 0, 0);
    platform::Color m_hoveredTextColor = platform::Color::rgb(0, 0, 0);
    std::array<std::optional<platform::Font>, LevelCount> m_fonts;
    std::array<bool, LevelCount> m_underlines{};
    std::array<std::shared_ptr<QXLinkDef>, LevelCount> m_itemDefinitions;
    std::vector<std::shared_ptr<QXPageItemDef>> m_childItems;
    std::vector<int> m_childItemLevels;
};
