/*
 * Presents the settings of a page template as values under string keys, which can be read,
 * written, saved in a dictionary and parsed from text. A static table gives each option a kind, a
 * reader and, unless it is read-only, a writer; these reach the template's objects through the
 * accessors at the end. A write tells the observer, saves the value, changes the definition
 * between two delegate calls and tells the observer again. Replacing the generator or the
 * dictionary replays the saved options on the template. A template that lacks an object is no
 * error: its options read as empty, false or zero, and writes leave the template alone.
 */
#include "htmlexport/QXHTMLTemplateOptions.h"

#include "htmlexport/QXEHTButtonsDrawer.h"
#include "htmlexport/QXBarDef.h"
#include "htmlexport/QXContentAreaDef.h"
#include "htmlexport/QXLevelListDef.h"
#include "htmlexport/QXLinkDef.h"
#include "htmlexport/QXPageDef.h"
#include "htmlexport/QXPageDefinitionGenerator.h"
#include "htmlexport/QXPageItemGroupDef.h"
#include "htmlexport/QXTreeListDef.h"

#include "utilities/QXCustomXMLAttributes.h"

#include "platform/foundation/Bundle.h"
#include "platform/text/FontDescriptor.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using Value = QXHTMLTemplateOptions::Value;
using Options = QXHTMLTemplateOptions;

// Callers use keys with this prefix, while the table holds the bare names.
constexpr const char* Prefix = "HTMLTemplateOption_";
// Marks a saved string as a colour, so that it can be told from ordinary text when the options are
// read back.
constexpr const char* ColorPrefix = "NSColor::";

// The kind selects how valueFromText parses an option. Flag and IntFlag accept the same texts but
// differ in how flagOf reads the number.
enum class Kind { Flag, IntFlag, Integer, Text, Color, Font, Path, Picture };

// Gives null when the variant holds something else, such as a colour, and the readers below turn
// that into their own default.
const platform::PropertyValue* property(const Value& value) { return std::get_if<platform::PropertyValue>(&value); }

// An IntFlag looks at the low 8 bits of the integer, so 2 is true and 256 is false. A Flag leaves
// the decision to boolValue. A value that is not a property counts as false.
bool flagOf(const Value& value, Kind kind) {
    auto* number = property(value);
    if (!number)
        return false;
    return kind == Kind::IntFlag ? static_cast<int8_t>(number->integerValue()) != 0 : number->boolValue();
}

// The stored integer is narrowed to int, and a value that is not a property gives 0.
int optionsIntegerOf(const Value& value) {
    auto* number = property(value);
    return number ? static_cast<int>(number->integerValue()) : 0;
}

// Numbers are not converted: anything but a string gives empty text.
std::string textOf(const Value& value) {
    auto* text = property(value);
    return text && text->isString() ? text->stringValue() : std::string();
}

// Accepts a real colour value and does not parse strings. Saved colour strings are turned into
// colours by _applyCustomizations before they get here.
std::optional<platform::Color> colorOf(const Value& value) {
    if (auto* color = std::get_if<platform::Color>(&value))
        return *color;
    return std::nullopt;
}

// Needs a dictionary with a font name that is a string, otherwise there is no font. A missing size
// is passed on as 0.
std::optional<platform::Font> fontOf(const Value& value) {
    auto* attributes = property(value);
    if (!attributes || !attributes->isDictionary())
        return std::nullopt;
    auto* name = attributes->find(platform::FontNameAttribute);
    auto* size = attributes->find(platform::FontSizeAttribute);
    if (!name || !name->isString())
        return std::nullopt;
    return platform::Font::withName(name->stringValue(), size ? size->realValue() : 0);
}

// The reverse of fontOf: the font becomes a dictionary of name and point size, a form that can be
// saved with the other options. No font gives an empty value, which _saveCustomValue treats as a
// removal.
Value fontValue(const std::optional<platform::Font>& font) {
    if (!font)
        return {};
    platform::PropertyValue::Dictionary attributes{{platform::FontNameAttribute, font->fontName()},
                                                   {platform::FontSizeAttribute, font->pointSize()}};
    return platform::PropertyValue(std::move(attributes));
}

Value flagValue(bool flag) { return platform::PropertyValue(flag); }

// One option: how to read it from the template and how to change it there. Both functions receive
// the options object at each call, so a row holds no template state and one table serves all
// instances.
struct Row {
    // The key without the common prefix.
    std::string name;
    Kind kind;
    std::function<Value(const Options&)> read;
    // Null for the read-only keys.
    std::function<void(Options&, const Value&)> write;
};

// Changes a definition that is there, telling the delegate around the change.
template <typename T, typename F> void change(Options& options, T* target, F&& body) {
    // When the template has no such object, the delegate is not told of a change that does not
    // happen.
    if (!target)
        return;
    options._prechange();
    body(*target);
    options._postchange();
}

// A row over one colour of an object.
template <typename Get, typename Read, typename Write> Row colorRow(std::string name, Get object, Read get, Write set) {
    // The object is looked up anew on each read and write, because the generator behind the
    // options can be replaced. A value that is not a colour is ignored, so clearing a colour
    // option removes the saved entry but leaves the definition's present colour.
    return {std::move(name), Kind::Color,
            [object, get](const Options& options) -> Value {
                auto* target = object(options);
                return target ? Value(platform::Color(get(*target))) : Value();
            },
            [object, set](Options& options, const Value& value) {
                if (auto color = colorOf(value))
                    change(options, object(options), [&](auto& target) { set(target, *color); });
            }};
}

// The table is built on first use and not changed afterwards, so pointers to its rows stay valid.
// The accessors are captured by value because the rows outlive the building function, while the
// row-making helpers capture the table by reference and run just during the building. The order
// here is the order that keys() returns.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = [] {
        std::vector<Row> r;
        auto page = [](const Options& o) { return o.page(); };
        auto topTitle = [](const Options& o) { return o.topTitle(); };
        auto topBar = [](const Options& o) { return o.topBar(); };
        auto leftBar = [](const Options& o) { return o.leftBar(); };
        auto topGroup = [](const Options& o) { return o.topGroup(); };
        auto topLink = [](const Options& o) { return o.topGroup() ? o.topLink() : nullptr; };
        auto leftLink = [](const Options& o) { return o.leftGroup() ? o.leftLink() : nullptr; };
        auto levelList = [](const Options& o) { return o.levelList(); };
        auto treeList = [](const Options& o) { return o.treeList(); };
        auto area = [](const Options& o) { return o.contentArea(); };
        auto contentLink = [](const Options& o) { return o.contentLink(); };

        // Read-only, and derived from the template type: a type of 2 gives true, a type of 3 gives
        // false.
        r.push_back({"EnableHomeButton", Kind::Flag,
                     [](const Options& o) {
                         auto& generator = o.pageDefGenerator();
                         return flagValue(generator && generator->determineTemplateType() < 3);
                     },
                     nullptr});
        // Makes a row for a page flag from a getter and a setter given as member pointers. The
        // pointers are copied into the row's functions, and a missing page reads as false.
        auto pageFlag = [&](const char* name, bool (QXPageDef::*get)() const, void (QXPageDef::*set)(bool)) {
            r.push_back({name, Kind::IntFlag,
                         [page, get](const Options& o) { return flagValue(page(o) && (page(o)->*get)()); },
                         [page, set](Options& o, const Value& v) {
                             change(o, page(o), [&](QXPageDef& p) { (p.*set)(flagOf(v, Kind::IntFlag)); });
                         }});
        };
        pageFlag("IncludeHomeButton", &QXPageDef::showHomeButton, &QXPageDef::setShowHomeButton);
        pageFlag("IncludeSiteMapButton", &QXPageDef::showSiteMapButton, &QXPageDef::setShowSiteMapButton);
        r.push_back({"IncludeYouAreHereButton", Kind::IntFlag,
                     [area](const Options& o) { return flagValue(area(o) && area(o)->showWhereAmILocator()); },
                     [area](Options& o, const Value& v) {
                         change(o, area(o), [&](QXContentAreaDef& a) { a.setShowWhereAmILocator(flagOf(v, Kind::IntFlag)); });
                     }});
        // The page keeps these texts as optionals, so an unset text and an empty one stay
        // distinct: unset reads as an empty value, while an empty string reads as a string.
        auto pageText = [&](const char* name, const std::optional<std::string>& (QXPageDef::*get)() const,
                            void (QXPageDef::*set)(const std::optional<std::string>&)) {
            r.push_back({name, Kind::Text,
                         [page, get](const Options& o) -> Value {
                             if (!page(o) || !(page(o)->*get)())
                                 return {};
                             return platform::PropertyValue(*(page(o)->*get)());
                         },
                         [page, set](Options& o, const Value& v) {
                             change(o, page(o), [&](QXPageDef& p) {
                                 // A value that is not a string unsets the text instead of storing
                                 // an empty one.
                                 auto* text = property(v);
                                 (p.*set)(text && text->isString() ? std::optional(text->stringValue()) : std::nullopt);
                             });
                         }});
        };
        pageText("SiteMetadataDescription", &QXPageDef::siteDescriptionMetaData, &QXPageDef::setSiteDescriptionMetaData);
        pageText("SiteMetadataKeywords", &QXPageDef::siteKeywordsMetaData, &QXPageDef::setSiteKeywordsMetaData);

        // Writing a value that fontOf cannot read passes no font to the title.
        r.push_back({"TopBarTitleFont", Kind::Font, [topTitle](const Options& o) { return topTitle(o) ? fontValue(topTitle(o)->font()) : Value(); },
                     [topTitle](Options& o, const Value& v) { change(o, topTitle(o), [&](QXTextDef& t) { t.setFont(fontOf(v)); }); }});
        r.push_back(colorRow("TopBarTitleColor", topTitle, [](const QXTextDef& t) { return t.textColor(); },
                             [](QXTextDef& t, const platform::Color& c) { t.setTextColor(c); }));
        r.push_back({"TopBarSameTitleOnAllPages", Kind::Flag,
                     [topTitle](const Options& o) { return flagValue(topTitle(o) && topTitle(o)->textIsFixed()); },
                     [topTitle](Options& o, const Value& v) {
                         change(o, topTitle(o), [&](QXTextDef& t) { t.setTextIsFixed(flagOf(v, Kind::Flag)); });
                     }});
        // Here a value that is not a string sets an empty text, unlike the page's meta data, which
        // would become unset.
        r.push_back({"TopBarContentOfTheSameTitleOnAllPages", Kind::Text,
                     [topTitle](const Options& o) { return topTitle(o) ? Value(platform::PropertyValue(topTitle(o)->text())) : Value(); },
                     [topTitle](Options& o, const Value& v) {
                         change(o, topTitle(o), [&](QXTextDef& t) { t.setText(textOf(v), true); });
                     }});

        // Makes the three background rows of one bar. The prefix completes the names, so "TopBar"
        // gives TopBarBackgroundColor, TopBarUseBackgroundImage and TopBarBackgroundImagePath.
        auto barRows = [&](const char* prefix, auto bar) {
            const std::string p = prefix;
            r.push_back(colorRow(p + "BackgroundColor", bar,
                                 [](const QXBarDef& b) { return b.backgroundColor(); },
                                 [](QXBarDef& b, const platform::Color& c) { b.setBackgroundColor(c); }));
            r.push_back({p + "UseBackgroundImage", Kind::Flag,
                         [bar](const Options& o) { return flagValue(bar(o) && bar(o)->hasBackgroundImage()); },
                         [bar](Options& o, const Value& v) {
                             change(o, bar(o), [&](QXBarDef& b) { b.useBackgroundImage(flagOf(v, Kind::Flag)); });
                         }});
            // Reading and writing are not symmetrical: the definition stores the path as it was
            // given, while reading returns what the generator's makeFullImagePath makes of it.
            r.push_back({p + "BackgroundImagePath", Kind::Path,
                         [bar](const Options& o) -> Value {
                             if (!bar(o))
                                 return {};
                             // The generator needs no check of its own, since a bar can be found
                             // only through one.
                             return platform::PropertyValue(o.pageDefGenerator()->makeFullImagePath(bar(o)->backgroundImage()));
                         },
                         [bar](Options& o, const Value& v) {
                             change(o, bar(o), [&](QXBarDef& b) { b.setBackgroundImage(textOf(v)); });
                         }});
        };
        // Makes the normal, pressed and hovered colour rows. The generic functions accept any
        // target with these three pairs of getters and setters, which is why the level list can
        // use them as well as the links. With the prefix TopBarLinksTextColor the second row is
        // TopBarLinksTextColorPressed.
        auto linkColors = [&](const std::string& prefix, auto link, const char* normal) {
            r.push_back(colorRow(prefix + normal, link, [](const auto& l) { return l.textColor(); },
                                 [](auto& l, const platform::Color& c) { l.setTextColor(c); }));
            r.push_back(colorRow(prefix + "Pressed", link, [](const auto& l) { return l.pressedTextColor(); },
                                 [](auto& l, const platform::Color& c) { l.setPressedTextColor(c); }));
            r.push_back(colorRow(prefix + "Hovered", link, [](const auto& l) { return l.hoveredTextColor(); },
                                 [](auto& l, const platform::Color& c) { l.setHoveredTextColor(c); }));
        };
        barRows("TopBar", topBar);
        linkColors("TopBarLinksTextColor", topLink, "Normal");
        r.push_back({"TopBarLinksMakeAllLinksSameWidth", Kind::Flag,
                     [topGroup](const Options& o) { return flagValue(topGroup(o) && topGroup(o)->makeAllChildItemsSameWidth()); },
                     [topGroup](Options& o, const Value& v) {
                         change(o, topGroup(o), [&](QXPageItemGroupDef& g) { g.setMakeAllChildItemsSameWidth(flagOf(v, Kind::Flag)); });
                     }});
        barRows("SideBar", leftBar);
        // The link, level list and tree list rows of the side bar all look at the same child of
        // the left bar. Rows whose type does not match that child read as empty, false or 0 and do
        // not change it.
        linkColors("SideBarLinksColor", leftLink, "Normal");
        // The number is handed to the list as it comes, with no range check here.
        r.push_back({"SideBarLevelListNumberOfLevels", Kind::Integer,
                     [levelList](const Options& o) {
                         return Value(platform::PropertyValue(levelList(o) ? levelList(o)->maxLevels() : 0));
                     },
                     [levelList](Options& o, const Value& v) {
                         change(o, levelList(o), [&](QXLevelListDef& l) { l.setMaxLevels(optionsIntegerOf(v)); });
                     }});
        // Reading shows the font of level 0, but writing sets the font of all levels. A template
        // with different fonts per level therefore becomes uniform after one write.
        r.push_back({"SideBarLevelListFont", Kind::Font,
                     [levelList](const Options& o) { return levelList(o) ? fontValue(levelList(o)->fontForLevel(0)) : Value(); },
                     [levelList](Options& o, const Value& v) {
                         // The loop is inside a single change, so the delegate gets one pair of
                         // calls and not one per level.
                         change(o, levelList(o), [&](QXLevelListDef& l) {
                             for (int level = 0; level < QXLevelListDef::LevelCount; ++level)
                                 l.setFont(fontOf(v), level);
                         });
                     }});
        linkColors("SideBarLevelListColor", levelList, "Normal");
        r.push_back({"SideBarTreeListFont", Kind::Font,
                     [treeList](const Options& o) { return treeList(o) ? fontValue(treeList(o)->font()) : Value(); },
                     [treeList](Options& o, const Value& v) { change(o, treeList(o), [&](QXTreeListDef& t) { t.setFont(fontOf(v)); }); }});
        r.push_back({"SideBarTreeListFontUnderline", Kind::Flag,
                     [treeList](const Options& o) { return flagValue(treeList(o) && treeList(o)->fontUnderline()); },
                     [treeList](Options& o, const Value& v) {
                         change(o, treeList(o), [&](QXTreeListDef& t) { t.setFontUnderline(flagOf(v, Kind::Flag)); });
                     }});
        r.push_back(colorRow("SideBarTreeListColor", treeList, [](const QXTreeListDef& t) { return t.textColor(); },
                             [](QXTreeListDef& t, const platform::Color& c) { t.setTextColor(c); }));

        r.push_back(colorRow("ContentAreaBackgroundColor", area, [](const QXContentAreaDef& a) { return a.backgroundColor(); },
                             [](QXContentAreaDef& a, const platform::Color& c) { a.setBackgroundColor(c); }));
        r.push_back({"ContentAreaUseBackgroundImage", Kind::Flag,
                     [area](const Options& o) { return flagValue(area(o) && area(o)->useBackgroundImage()); },
                     [area](Options& o, const Value& v) {
                         change(o, area(o), [&](QXContentAreaDef& a) { a.setUseBackgroundImage(flagOf(v, Kind::Flag)); });
                     }});
        // As with the bars, reading gives the generator's full path and writing stores the given
        // text. A content area implies a generator, so the pointer can be used directly.
        r.push_back({"ContentAreaBackgroundImagePath", Kind::Path,
                     [area](const Options& o) -> Value {
                         if (!area(o))
                             return {};
                         return platform::PropertyValue(o.pageDefGenerator()->makeFullImagePath(area(o)->backgroundImage()));
                     },
                     [area](Options& o, const Value& v) {
                         change(o, area(o), [&](QXContentAreaDef& a) { a.setBackgroundImage(textOf(v)); });
                     }});
        r.push_back({"ContentAreaImagePlacement", Kind::Integer,
                     [area](const Options& o) {
                         return Value(platform::PropertyValue(area(o) ? area(o)->backgroundImagePlacement() : 0));
                     },
                     [area](Options& o, const Value& v) {
                         change(o, area(o),
                                [&](QXContentAreaDef& a) { a.setBackgroundImagePlacement(optionsIntegerOf(v)); });
                     }});
        // These keys ask for hypertext, while the content area stores the opposite, placement on
        // buttons, so both directions negate. If placeSoundOnButtons is true, the sound key reads
        // false, and writing true to the key stores false. Without a content area the read gives
        // false and not the negation of a missing value.
        auto hypertext = [&](const char* name, bool (QXContentAreaDef::*get)() const, void (QXContentAreaDef::*set)(bool)) {
            r.push_back({name, Kind::Flag,
                         [area, get](const Options& o) { return flagValue(area(o) && !(area(o)->*get)()); },
                         [area, set](Options& o, const Value& v) {
                             change(o, area(o), [&](QXContentAreaDef& a) { (a.*set)(!flagOf(v, Kind::Flag)); });
                         }});
        };
        hypertext("ContentAreaLinkTypePlaceBranchConnectionsOnHypertext", &QXContentAreaDef::placeBranchConnectionsOnButtons,
                  &QXContentAreaDef::setPlaceBranchConnectionsOnButtons);
        hypertext("ContentAreaLinkTypePlaceSoundsOnHypertext", &QXContentAreaDef::placeSoundOnButtons,
                  &QXContentAreaDef::setPlaceSoundOnButtons);
        hypertext("ContentAreaLinkTypePlaceTextDocumentsOnHypertext", &QXContentAreaDef::placeTextDocumentsOnButtons,
                  &QXContentAreaDef::setPlaceTextDocumentsOnButtons);
        // These rows edit the link definition inside the content area, which is a different object
        // from the links of the bars.
        r.push_back({"ContentAreaLinkStyleHypertextFont", Kind::Font,
                     [contentLink](const Options& o) { return contentLink(o) ? fontValue(contentLink(o)->font()) : Value(); },
                     [contentLink](Options& o, const Value& v) { change(o, contentLink(o), [&](QXLinkDef& l) { l.setFont(fontOf(v)); }); }});
        r.push_back({"ContentAreaLinkStyleHypertextUnderline", Kind::Flag,
                     [contentLink](const Options& o) { return flagValue(contentLink(o) && contentLink(o)->fontUnderline()); },
                     [contentLink](Options& o, const Value& v) {
                         change(o, contentLink(o), [&](QXLinkDef& l) { l.setFontUnderline(flagOf(v, Kind::Flag)); });
                     }});
        linkColors("ContentAreaLinkStyleHypertextColor", contentLink, "Normal");
        // While no button file is chosen, the first known button name is reported as the current
        // one. Nothing is stored by that, so the definition's own field stays empty. With no
        // button names at all the value is empty.
        r.push_back({"ContentAreaButtonTypeFilePath", Kind::Text,
                     [area](const Options& o) -> Value {
                         if (area(o) && !area(o)->btnFile().empty())
                             return platform::PropertyValue(area(o)->btnFile());
                         auto names = Options::buttonNames();
                         return names.empty() ? Value() : Value(platform::PropertyValue(names.front()));
                     },
                     [area](Options& o, const Value& v) { change(o, area(o), [&](QXContentAreaDef& a) { a.setBtnFile(textOf(v)); }); }});
        // The index is not stored in the template but worked out from the current button name.
        // With the names A, B and C and the current name B it reads 1; a name that is not in the
        // list reads as 0. It has no writer because setValueForKey translates a written index into
        // a name.
        r.push_back({"ContentAreaButtonStylesIndex", Kind::Integer,
                     [](const Options& o) {
                         auto names = Options::buttonNames();
                         auto current = textOf(o.valueForKey("HTMLTemplateOption_ContentAreaButtonTypeFilePath"));
                         auto found = std::find(names.begin(), names.end(), current);
                         return Value(platform::PropertyValue(found == names.end() ? 0 : found - names.begin()));
                     },
                     nullptr});
        r.push_back({"ContentAreaButtonStylesCount", Kind::Integer,
                     [](const Options&) { return Value(platform::PropertyValue(Options::buttonNames().size())); }, nullptr});
        // This row carries no picture. It makes the key known, and setValueForKey announces a
        // change under it when another button style is picked by index.
        r.push_back({"ContentAreaButtonStylePreview", Kind::Picture, [](const Options&) { return Value(); }, nullptr});
        return r;
    }();
    return table;
}

// Gives null for a key without the prefix and for an unknown name.
// HTMLTemplateOption_SideBarTreeListFont, for example, is looked up as SideBarTreeListFont, by a
// linear search that respects case.
const Row* rowForKey(const std::string& key) {
    if (!key.starts_with(Prefix))
        return nullptr;
    const std::string name = key.substr(std::string_view(Prefix).size());
    for (const auto& row : rows())
        if (name == row.name)
            return &row;
    return nullptr;
}

} // namespace

// Nothing is applied to the generator here; saved options reach it when setCustomizedOptions
// supplies a dictionary.
QXHTMLTemplateOptions::QXHTMLTemplateOptions(std::shared_ptr<QXPageDefinitionGenerator> generator)
    : m_pageDef(std::move(generator)) {}

QXHTMLTemplateOptions::~QXHTMLTemplateOptions() = default;

// Returns full keys with the prefix, the read-only ones included, so a caller cannot assume that
// each key can be written.
std::vector<std::string> QXHTMLTemplateOptions::keys() {
    std::vector<std::string> names;
    for (const auto& row : rows())
        names.push_back(Prefix + std::string(row.name));
    return names;
}

void QXHTMLTemplateOptions::setPageDefGenerator(std::shared_ptr<QXPageDefinitionGenerator> generator) {
    // Setting the same generator again must not replay the options, since that would send all the
    // change calls once more.
    if (generator == m_pageDef)
        return;
    m_pageDef = std::move(generator);
    // The saved choices are carried over to the new template. With a null generator the replay
    // still runs and notifies the observer, but there is no definition to change.
    _applyCustomizations();
}

// The dictionary is borrowed: the caller keeps ownership and must keep it alive while it is set
// here. Later writes go straight into it, and null ends the saving. Options that the new
// dictionary does not mention keep the values the template has at that moment.
void QXHTMLTemplateOptions::setCustomizedOptions(platform::PropertyValue::Dictionary* options) {
    if (options == m_customizedOptions)
        return;
    m_customizedOptions = options;
    _applyCustomizations();
}

// Paired with _postchange around each change of a definition; change() is what keeps the two
// together.
void QXHTMLTemplateOptions::_prechange() {
    if (m_delegate)
        m_delegate->valueWillChanged();
}

void QXHTMLTemplateOptions::_postchange() {
    if (m_delegate)
        m_delegate->valueDidChanged();
}

// Keeps the dictionary in step with a written value, before the key is looked up in the table, so
// a key without a row is saved too.
void QXHTMLTemplateOptions::_saveCustomValue(const Value& value, const std::string& key) {
    if (!m_customizedOptions)
        return;
    // The dictionary holds property values and has no colour type, so a colour is saved as marked
    // text that _applyCustomizations can recognise.
    if (auto* color = std::get_if<platform::Color>(&value))
        (*m_customizedOptions)[key] = ColorPrefix + NSStringFromColor(*color);
    else if (auto* stored = std::get_if<platform::PropertyValue>(&value); stored && !stored->isNull())
        (*m_customizedOptions)[key] = *stored;
    else
        m_customizedOptions->erase(key);
}

void QXHTMLTemplateOptions::_applyCustomizations() {
    if (!m_customizedOptions)
        return;
    // The copy is needed because setValueForKey writes to the same dictionary and may add or erase
    // entries, which would disturb a loop running over it directly.
    const auto snapshot = *m_customizedOptions;
    for (const auto& [key, stored] : snapshot) {
        Value value = stored;
        // Cuts off the nine characters of the marker and parses the rest. Text that yields no
        // colour becomes an empty value, and the call below then removes the entry from the
        // dictionary. Other strings pass through unchanged.
        if (stored.isString() && stored.stringValue().starts_with(ColorPrefix)) {
            auto color = NSColorFromString(stored.stringValue().substr(std::string_view(ColorPrefix).size()));
            value = color ? Value(*color) : Value();
        }
        setValueForKey(value, key);
    }
}

void QXHTMLTemplateOptions::setValueForKey(const Value& value, const std::string& key) {
    // The observer is called with false before anything changes and with true when all is done, so
    // it can still read the old value in the first call.
    if (m_observer)
        m_observer(key, false);
    // Saved before the definition changes, so the dictionary already holds the new value when the
    // delegate is called. It is also saved when there is no generator, and is then applied once
    // one is set.
    _saveCustomValue(value, key);
    const Row* row = rowForKey(key);
    // The index has no writer of its own. It is turned into a button name and set under the name's
    // key, which saves and announces that option as well.
    if (row && key == std::string(Prefix) + "ContentAreaButtonStylesIndex") {
        auto names = buttonNames();
        // The check also protects the clamp, whose upper bound would be -1 for an empty list,
        // below its lower bound.
        if (!names.empty()) {
            // With five names, an index of 9 picks the last one, 4, and -1 picks 0. The dictionary
            // keeps the index as it was given.
            const int index = std::clamp(optionsIntegerOf(value), 0, static_cast<int>(names.size()) - 1);
            setValueForKey(platform::PropertyValue(names[index]), std::string(Prefix) + "ContentAreaButtonTypeFilePath");
        }
        const std::string preview = std::string(Prefix) + "ContentAreaButtonStylePreview";
        // The preview follows from the chosen button and is never written itself, so its change is
        // announced here by hand, once the new name is set.
        if (m_observer) {
            m_observer(preview, false);
            m_observer(preview, true);
        }
    } else if (row && row->write && m_pageDef) {
        row->write(*this, value);
    }
    if (m_observer)
        m_observer(key, true);
}

QXHTMLTemplateOptions::Value QXHTMLTemplateOptions::valueForKey(const std::string& key) const {
    const Row* row = rowForKey(key);
    // Without a generator all options read as empty, even those that need no definition, such as
    // the count of button styles.
    if (!row || !m_pageDef)
        return {};
    return row->read(*this);
}

// Converts text to the kind of value the option takes and stores nothing; the caller passes the
// result to setValueForKey. No result means an unknown key, a read-only one or text that does not
// fit the kind.
std::optional<QXHTMLTemplateOptions::Value> QXHTMLTemplateOptions::valueFromText(const std::string& key,
                                                                                const std::string& text) {
    const Row* row = rowForKey(key);
    // The button index has no writer but can still be set, so it is exempt from the read-only
    // test.
    if (!row || (!row->write && key != std::string(Prefix) + "ContentAreaButtonStylesIndex"))
        return std::nullopt;
    // The whole text must be a number: "12" is accepted, while "12px" stops at the p and is
    // refused. Empty text needs its own test, because parsing it ends at the terminating zero,
    // just as a complete number does.
    auto number = [&](bool integer) -> std::optional<platform::PropertyValue> {
        char* end = nullptr;
        if (integer) {
            const long long value = std::strtoll(text.c_str(), &end, 10);
            return !text.empty() && !*end ? std::optional(platform::PropertyValue(int64_t(value))) : std::nullopt;
        }
        const double value = std::strtod(text.c_str(), &end);
        return !text.empty() && !*end ? std::optional(platform::PropertyValue(value)) : std::nullopt;
    };
    switch (row->kind) {
    case Kind::Flag:
    case Kind::IntFlag:
        // The words are matched in lower case only and become the integers 1 and 0. Any other
        // whole number is passed on unchanged for flagOf to judge.
        if (text == "yes" || text == "true" || text == "on")
            return Value(platform::PropertyValue(int64_t(1)));
        if (text == "no" || text == "false" || text == "off")
            return Value(platform::PropertyValue(int64_t(0)));
        if (auto value = number(true))
            return Value(*value);
        return std::nullopt;
    case Kind::Integer:
        if (auto value = number(true))
            return Value(*value);
        return std::nullopt;
    case Kind::Text:
    // Taken as it is, empty text included; whether a path exists is not checked.
    case Kind::Path:
        return Value(platform::PropertyValue(text));
    case Kind::Color: {
        // The digits are checked first because strtoul would also accept a sign or a 0x prefix.
        // For #ff8000 the components are 255, 128 and 0, which become 1, about 0.502 and 0.
        if (text.size() == 7 && text[0] == '#' && text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            const unsigned long rgb = std::strtoul(text.c_str() + 1, nullptr, 16);
            return Value(platform::Color::rgb(double((rgb >> 16) & 0xff) / 255, double((rgb >> 8) & 0xff) / 255,
                                                       double(rgb & 0xff) / 255));
        }
        // The text form: components, after "g:" or "cmyk:" for those spaces.
        const size_t start = text.starts_with("g:") ? 2 : text.starts_with("cmyk:") ? 5 : 0;
        // Something must follow the space's prefix, and it may consist of digits, dots, commas and
        // spaces alone. So "g:0.5" goes on to the parser, while "g:" and "-1,0,0" are refused
        // here.
        if (start < text.size() && text.find_first_not_of("0123456789., ", start) == std::string::npos)
            if (auto color = NSColorFromString(text))
                return Value(*color);
        return std::nullopt;
    }
    case Kind::Font: {
        // The last space divides name and size, so names may contain spaces: "Helvetica Neue 12"
        // gives the name Helvetica Neue and the size 12. A lone word, or a text whose last space
        // is its first character, is refused.
        const size_t space = text.find_last_of(' ');
        if (space == std::string::npos || space == 0)
            return std::nullopt;
        const std::string sizeText = text.substr(space + 1);
        char* end = nullptr;
        const double size = std::strtod(sizeText.c_str(), &end);
        // A trailing space leaves the size text empty, and that is refused along with units such
        // as "12pt" and sizes of 0 or less.
        if (sizeText.empty() || *end || size <= 0)
            return std::nullopt;
        // Builds the same dictionary form as fontValue, which fontOf reads back. Whether such a
        // font exists is not checked here.
        platform::PropertyValue::Dictionary attributes{{platform::FontNameAttribute, text.substr(0, space)},
                                                       {platform::FontSizeAttribute, size}};
        return Value(platform::PropertyValue(std::move(attributes)));
    }
    // A picture has no text form.
    case Kind::Picture:
        break;
    }
    return std::nullopt;
}

bool QXHTMLTemplateOptions::_IncludeHomeButton() const { return page() && page()->showHomeButton(); }

bool QXHTMLTemplateOptions::_IncludeSiteMapButton() const { return page() && page()->showSiteMapButton(); }

// The list comes from the shared drawer and does not depend on the generator, so an index into it
// means the same for all templates.
std::vector<std::string> QXHTMLTemplateOptions::buttonNames() {
    return QXEHTButtonsDrawer::sharedButtonsDrawer().buttonNames();
}

// This and the following accessors return borrowed pointers into the generator's objects, or null
// when a step on the way is missing. They should be fetched again after the generator is replaced,
// and not kept.
QXPageDef* QXHTMLTemplateOptions::page() const { return m_pageDef ? m_pageDef->page().get() : nullptr; }

QXBarDef* QXHTMLTemplateOptions::topBar() const { return m_pageDef ? m_pageDef->topBar().get() : nullptr; }

QXBarDef* QXHTMLTemplateOptions::leftBar() const { return m_pageDef ? m_pageDef->leftBar().get() : nullptr; }

// Relies on the order of the top bar's children: the title is the first and the group of links the
// second. A child of another type gives null.
QXTextDef* QXHTMLTemplateOptions::topTitle() const {
    return topBar() ? dynamic_cast<QXTextDef*>(topBar()->childItemAtIndex(0).get()) : nullptr;
}

QXPageItemGroupDef* QXHTMLTemplateOptions::topGroup() const {
    return topBar() ? dynamic_cast<QXPageItemGroupDef*>(topBar()->childItemAtIndex(1).get()) : nullptr;
}

// The link found here is the group's item definition and not one of its child items, so a change
// applies to the group's pattern.
QXLinkDef* QXHTMLTemplateOptions::topLink() const {
    return topGroup() ? dynamic_cast<QXLinkDef*>(topGroup()->childItemDefinitionObject().get()) : nullptr;
}

// The second child of the left bar is a group, a level list or a tree list, depending on the
// template. This accessor, levelList and treeList each cast that same child, and null tells that
// the template uses another type.
QXPageItemGroupDef* QXHTMLTemplateOptions::leftGroup() const {
    return leftBar() ? dynamic_cast<QXPageItemGroupDef*>(leftBar()->childItemAtIndex(1).get()) : nullptr;
}

QXLinkDef* QXHTMLTemplateOptions::leftLink() const {
    return leftGroup() ? dynamic_cast<QXLinkDef*>(leftGroup()->childItemDefinitionObject().get()) : nullptr;
}

QXLevelListDef* QXHTMLTemplateOptions::levelList() const {
    return leftBar() ? dynamic_cast<QXLevelListDef*>(leftBar()->childItemAtIndex(1).get()) : nullptr;
}

QXTreeListDef* QXHTMLTemplateOptions::treeList() const {
    return leftBar() ? dynamic_cast<QXTreeListDef*>(leftBar()->childItemAtIndex(1).get()) : nullptr;
}

QXContentAreaDef* QXHTMLTemplateOptions::contentArea() const {
    return m_pageDef ? m_pageDef->contentArea().get() : nullptr;
}

// The content area hands out its link definition with the right type, so no cast is needed as for
// the bars' links.
QXLinkDef* QXHTMLTemplateOptions::contentLink() const {
    return contentArea() ? contentArea()->linkDefinitionObject().get() : nullptr;
}
