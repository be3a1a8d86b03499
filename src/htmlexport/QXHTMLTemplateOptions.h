#pragma once

#include "platform/foundation/PropertyValue.h"
#include "platform/graphics/Color.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QXBarDef;
class QXContentAreaDef;
class QXLevelListDef;
class QXLinkDef;
class QXPageDef;
class QXPageDefinitionGenerator;
class QXPageItemGroupDef;
class QXTextDef;
class QXTreeListDef;

// Told before and after a template field changes.
class QXHTMLTemplateOptionsDelegate {
public:
    virtual ~QXHTMLTemplateOptionsDelegate() = default;
    virtual void valueWillChanged() {}
    virtual void valueDidChanged() {}
};

// The user-editable settings of a site template as named values ("HTMLTemplateOption_..."), each mapped onto
// a field of the template's definitions. Every value set is also recorded in the customisation dictionary
// (colours as "NSColor::" and their text form), which can be applied to a fresh copy of the template.
class QXHTMLTemplateOptions {
public:
    // Flags, integers, texts, paths and font attribute dictionaries travel as property values; colours as
    // colours. Nothing (monostate) where a missing definition has no value.
    using Value = std::variant<std::monostate, platform::PropertyValue, platform::Color>;

    explicit QXHTMLTemplateOptions(std::shared_ptr<QXPageDefinitionGenerator> generator = nullptr);
    ~QXHTMLTemplateOptions();

    void setDelegate(QXHTMLTemplateOptionsDelegate* delegate) { m_delegate = delegate; }
    QXHTMLTemplateOptionsDelegate* delegate() const { return m_delegate; }
    // Holds the template and applies the customisations to it.
    void setPageDefGenerator(std::shared_ptr<QXPageDefinitionGenerator> generator);
    const std::shared_ptr<QXPageDefinitionGenerator>& pageDefGenerator() const { return m_pageDef; }
    // The dictionary (kept by its owner, the document's "export.html.customize" or an ".opt" file) is applied.
    void setCustomizedOptions(platform::PropertyValue::Dictionary* options);
    platform::PropertyValue::Dictionary* customizedOptions() const { return m_customizedOptions; }

    // Every key is announced to the observer before (false) and after (true) it changes.
    void setKeyObserver(std::function<void(const std::string& key, bool didChange)> observer) {
        m_observer = std::move(observer);
    }

    void setValueForKey(const Value& value, const std::string& key);
    // A key outside the table answers nothing.
    Value valueForKey(const std::string& key) const;
    // The keys of the table, in its order.
    static std::vector<std::string> keys();
    // A value of the key's type read from text: yes/no or a number for flags, a number for integers, "#rrggbb" or
    // the colour text form for colours, "FAMILY SIZE" for fonts, the text itself for texts and paths. Nothing for a
    // key outside the table, a read-only key or text that does not read as the key's type.
    static std::optional<Value> valueFromText(const std::string& key, const std::string& text);

    // The two values the site generator reads.
    bool _IncludeHomeButton() const;
    bool _IncludeSiteMapButton() const;

    // Names of the button sets (the shared button drawer's), sorted.
    static std::vector<std::string> buttonNames();

    // The definitions the values address.
    QXPageDef* page() const;
    QXBarDef* topBar() const;
    QXBarDef* leftBar() const;
    QXTextDef* topTitle() const;
    QXPageItemGroupDef* topGroup() const;
    QXLinkDef* topLink() const;
    QXPageItemGroupDef* leftGroup() const;
    QXLinkDef* leftLink() const;
    QXLevelListDef* levelList() const;
    QXTreeListDef* treeList() const;
    QXContentAreaDef* contentArea() const;
    QXLinkDef* contentLink() const;

    void _prechange();
    void _postchange();

private:
    void _saveCustomValue(const Value& value, const std::string& key);
    void _applyCustomizations();

    std::shared_ptr<QXPageDefinitionGenerator> m_pageDef;
    QXHTMLTemplateOptionsDelegate* m_delegate = nullptr;
    platform::PropertyValue::Dictionary* m_customizedOptions = nullptr;
    std::function<void(const std::string&, bool)> m_observer;
};
