/*
 * Keeps a flat list of link items with an indent level for each, styled from one definition item
 * per level. The style setters store a value and push it into the definitions; setTreeStrings then
 * flattens a tree into items copied from them, and autoPositionChildItems lays these out as rows.
 * So style comes first, then the tree, then positions. The item and level lists run in parallel
 * and must change together.
 */
#include "htmlexport/QXLevelListDef.h"

#include "htmlexport/QXLinkDef.h"
#include "htmlexport/QXStringTree.h"
#include "htmlexport/TemplateAttributes.h"
#include "htmlexport/TemplateChildren.h"

#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/Exception.h"

// The definition items are not created here, but by the first style setter or by loading.
QXLevelListDef::QXLevelListDef() {
    setFrame({0, 0, 300, 600});
    m_fonts = {defaultTemplateFont(true), defaultTemplateFont(), defaultTemplateFont()};
}

// Guards the per-level arrays, so it has to run before a caller's level is used as an index.
void QXLevelListDef::checkLevel(int level) {
    if (level < 0 || level >= LevelCount)
        platform::assertionFailure("Incorrect level.");
}

// Entry i of the level list belongs to item i; code that walks both lists relies on equal lengths.
void QXLevelListDef::checkCounts() const {
    if (m_childItems.size() != m_childItemLevels.size())
        platform::assertionFailure("The level list's items and levels differ in number.");
}

// Reaches the definitions only. Items already in the list are copies and keep their old font until
// the tree is set again.
void QXLevelListDef::setFont(const std::optional<platform::Font>& font, int level) {
    checkLevel(level);
    m_fonts[level] = font;
    updateChildItemDefinitions();
}

const std::optional<platform::Font>& QXLevelListDef::fontForLevel(int level) const {
    checkLevel(level);
    return m_fonts[level];
}

std::string QXLevelListDef::fontFaceForLevel(int level) const {
    auto& font = fontForLevel(level);
    return font ? font->familyName() : std::string();
}

double QXLevelListDef::fontSizeForLevel(int level) const {
    auto& font = fontForLevel(level);
    return font ? font->pointSize() : 0;
}

// A level without a font is passed on as weight 0.
int QXLevelListDef::fontWeightForLevel(int level) const {
    auto& font = fontForLevel(level);
    return templateFontWeight(font ? font->weight() : 0);
}

bool QXLevelListDef::fontItalicForLevel(int level) const { return fontIsItalic(fontForLevel(level)); }

void QXLevelListDef::setFontUnderline(bool flag, int level) {
    checkLevel(level);
    m_underlines[level] = flag;
    updateChildItemDefinitions();
}

bool QXLevelListDef::fontUnderlineForLevel(int level) const {
    checkLevel(level);
    return m_underlines[level];
}

void QXLevelListDef::setTextColor(const platform::Color& color) {
    m_textColor = color;
    updateChildItemDefinitions();
}

void QXLevelListDef::setPressedTextColor(const platform::Color& color) {
    m_pressedTextColor = color;
    updateChildItemDefinitions();
}

void QXLevelListDef::setHoveredTextColor(const platform::Color& color) {
    m_hoveredTextColor = color;
    updateChildItemDefinitions();
}

const std::shared_ptr<QXLinkDef>& QXLevelListDef::itemDefinitionForLevel(int level) const {
    checkLevel(level);
    return m_itemDefinitions[level];
}

// Creates the missing definitions and copies the current style into each one. Every style setter
// ends here, as does loading, so the definitions do not lag behind the fields.
void QXLevelListDef::updateChildItemDefinitions() {
    for (int level = 0; level < LevelCount; ++level) {
        auto& definition = m_itemDefinitions[level];
        // Alignment is set only on creation, so a later change to a definition's alignment
        // survives style updates.
        if (!definition && createChild(definition, "CLinkDef", this))
            definition->setTextAlignment(0);
        // A definition that could not be created is passed over; adding an item at that level then
        // fails its assertion.
        if (!definition)
            continue;
        definition->setFont(m_fonts[level]);
        definition->setFontUnderline(m_underlines[level]);
        definition->setTextColor(m_textColor);
        definition->setPressedTextColor(m_pressedTextColor);
        definition->setHoveredTextColor(m_hoveredTextColor);
    }
}

// The levels go with the items to keep the two lists paired.
void QXLevelListDef::clearChildItems() {
    detachChildren(m_childItems);
    m_childItemLevels.clear();
}

// Replaces the previous items; a null tree just empties the list. The new items are not positioned
// here.
void QXLevelListDef::setTreeStrings(const std::shared_ptr<QXStringTree>& tree) {
    clearChildItems();
    if (tree)
        populateLevelList(*tree, 0);
}

// Adds each entry before its children, so the flat list is in reading order. Entries below the
// third level are left out, which also bounds the recursion.
void QXLevelListDef::populateLevelList(const QXStringTree& tree, int level) {
    if (level > 2)
        return;
    for (const auto& child : tree.children()) {
        // An entry without a link still gets an item, pointing at the null object id.
        createNewChildItemWithLevel(level, child->linkId().value_or(kID_NULL_OBJECT), child->string());
        populateLevelList(*child, level + 1);
    }
}

bool QXLevelListDef::createNewChildItemWithLevel(int level, const std::string& linkId, const std::string& text) {
    // Unlike the accessors, this takes a level out of range and moves it to the nearest valid one:
    // -1 becomes 0.
    level = std::clamp(level, 0, LevelCount - 1);
    if (!m_itemDefinitions[level])
        platform::assertionFailure("No definition item exists.");
    // On a failed copy neither list has been touched yet, so they still match.
    auto item = copyChild(m_itemDefinitions[level]);
    if (!item)
        return false;
    item->setLinkId(linkId);
    item->setText(text, true);
    // Needs the list itself to be held by a shared_ptr, so items cannot be added from a
    // constructor.
    item->setOwner(shared_from_this());
    m_childItems.push_back(item);
    m_childItemLevels.push_back(level);
    return true;
}

// Item i goes to row i, indented by its level. With an indent of 20 and a spacing of 30, the third
// item at level 1 lands at x 20, y 60. The width is the full list width whatever the indent.
void QXLevelListDef::autoPositionChildItems() {
    checkCounts();
    const double width = frame().size.width;
    for (size_t i = 0; i < m_childItems.size(); ++i)
        m_childItems[i]->setFrame({double(m_childItemLevels[i] * m_indentPerLevel), double(i) * m_verticalLineSpacing,
                                   width, double(m_verticalLineSpacing)});
}

// Drops the definitions as well, so they must be created again, for instance by a style setter,
// before a tree can be set.
void QXLevelListDef::removeAllChildren() {
    for (auto& definition : m_itemDefinitions)
        detachChild(definition);
    clearChildItems();
}

// Looks among the definitions, then the items, then in the base class. The result tells whether
// the child was found.
bool QXLevelListDef::removeChild(QXPersistentObject* child) {
    if (!child)
        return false;
    for (auto& definition : m_itemDefinitions)
        if (removeFromField(definition, child))
            return true;
    checkCounts();
    for (size_t i = 0; i < m_childItems.size(); ++i)
        if (m_childItems[i].get() == child) {
            // The owner is cleared before the erase, which may release the last reference and
            // leave the pointer dangling.
            child->setOwner(nullptr);
            m_childItems.erase(m_childItems.begin() + static_cast<std::ptrdiff_t>(i));
            m_childItemLevels.erase(m_childItemLevels.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    return QXPageItemDef::removeChild(child);
}

// The base class makes the new object; this part fills it with copies of the definitions and
// items, so changing one list does not touch the other's.
std::shared_ptr<QXPersistentObject> QXLevelListDef::copy() const {
    auto object = QXPageItemDef::copy();
    if (auto list = std::dynamic_pointer_cast<QXLevelListDef>(object)) {
        list->m_maxLevels = m_maxLevels;
        list->m_indentPerLevel = m_indentPerLevel;
        list->m_verticalLineSpacing = m_verticalLineSpacing;
        list->m_textColor = m_textColor;
        list->m_pressedTextColor = m_pressedTextColor;
        list->m_hoveredTextColor = m_hoveredTextColor;
        list->m_fonts = m_fonts;
        list->m_underlines = m_underlines;
        for (int level = 0; level < LevelCount; ++level)
            attachChild(list->m_itemDefinitions[level], copyChild(m_itemDefinitions[level]), list.get());
        for (size_t i = 0; i < m_childItems.size(); ++i)
            if (auto item = copyChild(m_childItems[i])) {
                // The copied item belongs to the new list, not to this one.
                item->setOwner(list);
                list->m_childItems.push_back(std::move(item));
                // The level is added only along with its item, so an item that fails to copy
                // leaves no stray level behind. A missing level counts as 0.
                list->m_childItemLevels.push_back(i < m_childItemLevels.size() ? m_childItemLevels[i] : 0);
            }
    }
    return object;
}

// One font face and one size, those of level 0, are written for the whole list, with the size cut
// to an integer (12.5 becomes 12). Weight, italic and underline are stored per level.
bool QXLevelListDef::saveToXMLElement(platform::XMLElement& element, bool recursive) {
    setIntValueForAttribute(element, m_maxLevels, "m_iMaxLevels");
    setIntValueForAttribute(element, m_indentPerLevel, "m_iIndentPerLevel");
    setIntValueForAttribute(element, m_verticalLineSpacing, "m_iVerticalLineSpacing");
    setTemplateColor(element, m_textColor, "m_textColor");
    setTemplateColor(element, m_pressedTextColor, "m_pressedTextColor");
    setTemplateColor(element, m_hoveredTextColor, "m_hoveredTextColor");
    setStringValueForAttribute(element, fontFaceForLevel(0), "m_fontFace");
    setIntValueForAttribute(element, static_cast<int>(fontSizeForLevel(0)), "m_iFontSize");
    for (int level = 0; level < LevelCount; ++level) {
        const std::string suffix = "_" + std::to_string(level);
        setIntValueForAttribute(element, fontWeightForLevel(level), "m_iFontWeight" + suffix);
        setBoolValueForAttribute(element, fontItalicForLevel(level), "m_bItalic" + suffix);
        setBoolValueForAttribute(element, m_underlines[level], "m_bUnderline" + suffix);
    }
    saveChildren(element, m_childItems, "m_childItemsList", pom(), true);
    // The levels are stored beside the items as a count and numbered attributes, which loading
    // reads back by the same names.
    setIntValueForAttribute(element, static_cast<int>(m_childItemLevels.size()), "m_childItemLevels_count");
    for (size_t i = 0; i < m_childItemLevels.size(); ++i)
        setIntValueForAttribute(element, m_childItemLevels[i], "m_childItemLevels_" + std::to_string(i));
    return QXPageItemDef::saveToXMLElement(element, recursive);
}

// Missing numbers read as 0 and missing flags as false. Each level's font is rebuilt from the
// shared face and size plus its own weight and italic flag.
bool QXLevelListDef::loadFromXMLElement(const platform::XMLElement& element) {
    m_maxLevels = intValueForAttributeValue(element, "m_iMaxLevels", 0);
    m_indentPerLevel = intValueForAttributeValue(element, "m_iIndentPerLevel", 0);
    m_verticalLineSpacing = intValueForAttributeValue(element, "m_iVerticalLineSpacing", 0);
    m_textColor = templateColor(element, "m_textColor");
    m_pressedTextColor = templateColor(element, "m_pressedTextColor");
    m_hoveredTextColor = templateColor(element, "m_hoveredTextColor");
    const std::string family = element.attributeValue("m_fontFace").value_or("");
    const int size = intValueForAttributeValue(element, "m_iFontSize", 0);
    for (int level = 0; level < LevelCount; ++level) {
        const std::string suffix = "_" + std::to_string(level);
        m_fonts[level] = templateFont(family, intValueForAttributeValue(element, "m_iFontWeight" + suffix, 0), size,
                                      boolValueForAttributeValue(element, "m_bItalic" + suffix, false));
        m_underlines[level] = boolValueForAttributeValue(element, "m_bUnderline" + suffix, false);
    }
    loadChildren(m_childItems, element, "m_childItemsList", this);
    m_childItemLevels.clear();
    // Counts from outside files are held to what the file can hold.
    const int count = std::clamp(intValueForAttributeValue(element, "m_childItemLevels_count", 0), 0, 100000);
    // Each level is held to 0 to 2, so a stored 7 becomes 2.
    for (int i = 0; i < count; ++i)
        m_childItemLevels.push_back(
            std::clamp(intValueForAttributeValue(element, "m_childItemLevels_" + std::to_string(i), 0), 0, 2));
    // A file whose counts disagree gets a level for every item (level 0 where it names none).
    m_childItemLevels.resize(m_childItems.size(), 0);
    // Runs after the fonts, underlines and colours are read, because it copies them into the
    // definitions.
    updateChildItemDefinitions();
    return QXPageItemDef::loadFromXMLElement(element);
}
