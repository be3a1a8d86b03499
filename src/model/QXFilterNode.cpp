#include "model/QXFilterNode.h"

#include "model/QXBranchNode.h"
#include "model/QXFilterSetNode.h"
#include "platform/foundation/Exception.h"
#include "platform/text/TextUtilities.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"
#include "utilities/QuennixErrors.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* UndoName = "Filter";

bool isNegated(int32_t op) {
    return op / 100 == 1;
}

std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::string joinedWithCommas(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? "," : "") + parts[i];
    return text;
}

// Case-insensitive comparisons counted in UTF-16 units.
bool textMatches(const std::string& text, const std::string& pattern, int32_t op) {
    const bool negated = isNegated(op);
    if (pattern.empty())
        return !negated;
    if (text.empty())
        return negated;
    const std::u16string t = platform::utf8ToUtf16(platform::foldCase(text));
    const std::u16string p = platform::utf8ToUtf16(platform::foldCase(pattern));
    bool result;
    switch (op % 100) {
    case 0:
        result = t.size() >= p.size() && t.find(p) != std::u16string::npos;
        break;
    case 1:
        result = t.size() >= p.size() && t.compare(0, p.size(), p) == 0;
        break;
    case 2:
        result = t.size() >= p.size() && t.compare(t.size() - p.size(), p.size(), p) == 0;
        break;
    case 3:
        result = t == p;
        break;
    case 4:
        result = t > p;
        break;
    case 5:
        result = t < p;
        break;
    default:
        result = true;
    }
    return result != negated;
}

bool dateMatches(const std::optional<HSDateTime>& date, const HSDateTime* filterDate, int32_t op) {
    if (!filterDate)
        return true;
    if (!date)
        return false;
    bool result;
    switch (op % 100) {
    case 0:
    case 1:
    case 2:
        result = false;
        break;
    case 3:
        result = date->compare(*filterDate) == 0;
        break;
    case 4:
        result = date->compare(*filterDate) > 0;
        break;
    case 5:
        result = date->compare(*filterDate) < 0;
        break;
    default:
        result = true;
    }
    return result != isNegated(op);
}

bool iconsMatch(const std::vector<std::string>& icons, const std::vector<std::string>* filterIcons, int32_t op) {
    if (!filterIcons || filterIcons->empty())
        return true;
    if (icons.empty())
        return false;
    bool result;
    switch (op % 100) {
    case 0:
        result = std::all_of(filterIcons->begin(), filterIcons->end(), [&icons](const std::string& icon) {
            return std::find(icons.begin(), icons.end(), icon) != icons.end();
        });
        break;
    case 3:
        result = icons == *filterIcons;
        break;
    case 1:
    case 2:
    case 4:
    case 5:
        result = false;
        break;
    default:
        result = true;
    }
    return result != isNegated(op);
}

} // namespace

QXFilterNode::QXFilterNode(const QXFilterNode& other)
    : QXNode(other), m_name(other.m_name), m_type(other.m_type), m_op(other.m_op), m_value(other.m_value) {
    if (auto* filters = std::get_if<QXFilterSubfilters>(&m_value))
        for (auto& filter : *filters)
            filter = std::static_pointer_cast<QXFilterNode>(filter->copy());
}

std::shared_ptr<QXNode> QXFilterNode::copy() const {
    auto filter = std::make_shared<QXFilterNode>(*this);
    for (const auto& sub : filter->filters())
        sub->setParentNode(filter.get());
    return filter;
}

std::shared_ptr<QXFilterNode> QXFilterNode::withTypeOp(int32_t type, int32_t op) {
    auto filter = std::make_shared<QXFilterNode>();
    filter->m_type = type;
    filter->m_op = op;
    return filter;
}

namespace {

// Reads without storing anything: a branch without a title compares its default title.
std::optional<QXFilterBranchValues> readBranchValues(const QXNode& node) {
    const auto* branch = dynamic_cast<const QXBranchNode*>(&node);
    if (!branch)
        return std::nullopt;
    QXFilterBranchValues values;
    values.title = branch->storedTitle().empty() ? branch->defaultTitle() : branch->storedTitle();
    values.note = branch->commentText().value_or(std::string());
    values.beginDate = branch->beginDate();
    values.endDate = branch->endDate2() ? branch->endDate2() : branch->endDate();
    values.icons = branch->icons();
    return values;
}

} // namespace

QXFilterNode::BranchValuesReader& QXFilterNode::branchValuesReader() {
    static BranchValuesReader reader = readBranchValues;
    return reader;
}

QXFilterNode::BranchValuesReader QXFilterNode::setBranchValuesReader(BranchValuesReader reader) {
    return std::exchange(branchValuesReader(), std::move(reader));
}

bool QXFilterNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    std::string name = stringValueForAttributeValue(element, "name", {});
    m_name = name.empty() ? "unnamed" : name;
    m_type = intValueForAttributeValue(element, "type", 0);
    m_op = intValueForAttributeValue(element, "op", 0);
    std::string value = stringValueForAttributeValue(element, "value", {});
    if (m_type != QXFilterAggregateType && !value.empty()) {
        if (m_type == QXFilterBranchIconsType)
            m_value = splitAtCommas(value);
        else
            m_value = convertedValue(value);
    }
    if (m_type != QXFilterAggregateType)
        return true;
    QXFilterSubfilters filters;
    for (const auto& child : element.childElements()) {
        platform::Error childError;
        auto filter = withParentXMLElement(this, child, &childError);
        if (!filter) {
            platform::setError(
                error, !childError.domain.empty()
                           ? childError
                           : errorWithFailureReason("unknown error while creating QXFilterNode from NSXMLElement"));
            return false;
        }
        filters.push_back(filter);
    }
    if (!filters.empty())
        m_value = std::move(filters);
    return true;
}

platform::XMLElement QXFilterNode::XMLElement() const {
    platform::XMLElement element("filter");
    setStringValueForAttribute(element, uniqueId(), "uid");
    setStringValueForAttribute(element, m_name.value_or(std::string()), "name");
    setIntValueForAttribute(element, m_type, "type");
    setIntValueForAttribute(element, m_op, "op");
    if (m_type == QXFilterAggregateType) {
        for (const auto& filter : filters())
            if (platform::XMLElement child = filter->XMLElement())
                element.addChild(child);
    } else if (!std::holds_alternative<std::monostate>(m_value)) {
        setStringValueForAttribute(element, textOfValue(m_value), "value");
    }
    return element;
}

std::string QXFilterNode::textOfValue(const QXFilterValue& value) {
    if (auto* text = std::get_if<std::string>(&value))
        return *text;
    if (auto* date = std::get_if<HSDateTime>(&value))
        return date->stringRepresentation();
    if (auto* icons = std::get_if<QXFilterIconNames>(&value))
        return joinedWithCommas(*icons);
    return {};
}

void QXFilterNode::setName(const std::optional<std::string>& name) {
    if (name == m_name)
        return;
    registerUndo(UndoName, this, [old = m_name](QXFilterNode& node) { node.setName(old); });
    m_name = name;
    notifyPropertyChange("name");
}

void QXFilterNode::setType(int32_t type) {
    if (type == m_type)
        return;
    // Undo restores the type, then the operator, then the value.
    registerUndo(UndoName, this, [old = m_value](QXFilterNode& node) { node.setValue(old); });
    registerUndo(UndoName, this, [old = m_op](QXFilterNode& node) { node.setOp(old); });
    registerUndo(UndoName, this, [old = m_type](QXFilterNode& node) { node.setType(old); });
    m_type = type;
    QXFilterValue old = std::exchange(m_value, std::monostate());
    notifyPropertyChange("type");
    setOp(m_op);
    setValue(old);
}

void QXFilterNode::setOp(int32_t op) {
    const int32_t hundreds = op / 100 * 100;
    int32_t remainder = op % 100;
    switch (m_type) {
    case QXFilterAggregateType:
        op = std::min(remainder, 2);
        break;
    case QXFilterBranchTitleType:
    case QXFilterBranchNoteType:
    case QXFilterBranchIconsType:
        op = hundreds + std::min(remainder, 3);
        break;
    case QXFilterBranchBeginDateType:
    case QXFilterBranchEndDateType:
        if (remainder == 0)
            remainder = 4;
        op = hundreds + std::clamp(remainder, 3, 5);
        break;
    default:
        break;
    }
    if (op == m_op)
        return;
    registerUndo(UndoName, this, [old = m_op](QXFilterNode& node) { node.setOp(old); });
    m_op = op;
    notifyPropertyChange("op");
}

QXFilterValue QXFilterNode::convertedValue(const QXFilterValue& value) const {
    switch (m_type) {
    case QXFilterAggregateType:
        if (auto* filters = std::get_if<QXFilterSubfilters>(&value); filters && !filters->empty())
            return value;
        return std::monostate();
    case QXFilterBranchBeginDateType:
    case QXFilterBranchEndDateType:
        if (std::holds_alternative<HSDateTime>(value))
            return value;
        if (auto date = HSDateTime::dateWithString(textOfValue(value)))
            return *date;
        return std::monostate();
    case QXFilterBranchIconsType:
        if (auto* icons = std::get_if<QXFilterIconNames>(&value); icons && !icons->empty())
            return value;
        return std::monostate();
    case QXFilterBranchTitleType:
    case QXFilterBranchNoteType:
        if (std::holds_alternative<std::string>(value))
            return value;
        if (std::holds_alternative<HSDateTime>(value) || std::holds_alternative<QXFilterIconNames>(value))
            return textOfValue(value);
        return std::monostate();
    default:
        return value;
    }
}

namespace {

bool sameValue(const QXFilterValue& a, const QXFilterValue& b) {
    if (a.index() != b.index())
        return false;
    if (auto* filters = std::get_if<QXFilterSubfilters>(&a))
        return *filters == std::get<QXFilterSubfilters>(b);
    if (auto* date = std::get_if<HSDateTime>(&a))
        return date->isEqual(std::get<HSDateTime>(b));
    return a == b;
}

} // namespace

void QXFilterNode::setValue(const QXFilterValue& value) {
    QXFilterValue converted = convertedValue(value);
    if (sameValue(converted, m_value))
        return;
    registerUndo(UndoName, this, [old = m_value](QXFilterNode& node) { node.setValue(old); });
    setValueChanging(std::move(converted));
}

void QXFilterNode::setValueChanging(QXFilterValue value) {
    QXFilterValue old = std::exchange(m_value, std::move(value));
    if (m_type != QXFilterAggregateType) {
        notifyPropertyChange("value");
        return;
    }
    static const QXFilterSubfilters none;
    auto* oldFilters = std::get_if<QXFilterSubfilters>(&old);
    const QXFilterSubfilters& newFilters = filters();
    for (const auto& filter : oldFilters ? *oldFilters : none)
        if (std::find(newFilters.begin(), newFilters.end(), filter) == newFilters.end() && filter->parentNode() == this)
            filter->setParentNode(nullptr);
    for (const auto& filter : newFilters)
        if (!oldFilters || std::find(oldFilters->begin(), oldFilters->end(), filter) == oldFilters->end())
            filter->setParentNode(this);
    notifyPropertyChange("filters");
}

const QXFilterSubfilters& QXFilterNode::filters() const {
    static const QXFilterSubfilters none;
    auto* filters = std::get_if<QXFilterSubfilters>(&m_value);
    return m_type == QXFilterAggregateType && filters ? *filters : none;
}

const QXFilterIconNames& QXFilterNode::iconNames() const {
    static const QXFilterIconNames none;
    auto* icons = std::get_if<QXFilterIconNames>(&m_value);
    return m_type == QXFilterBranchIconsType && icons ? *icons : none;
}

void QXFilterNode::assertGroup() const {
    if (m_type != QXFilterAggregateType)
        platform::assertionFailure("Invalid parameter not satisfying: _type == QXFilterAggregateType");
}

void QXFilterNode::assertIcons() const {
    if (m_type != QXFilterBranchIconsType)
        platform::assertionFailure("Invalid parameter not satisfying: _type == QXFilterBranchIconsType");
}

void QXFilterNode::addFilter(const std::shared_ptr<QXFilterNode>& filter) {
    assertGroup();
    PLATFORM_PARAMETER_ASSERT(filter);
    QXFilterSubfilters filters = this->filters();
    filters.push_back(filter);
    setValue(filters);
}

void QXFilterNode::removeFilter(const std::shared_ptr<QXFilterNode>& filter) {
    assertGroup();
    QXFilterSubfilters filters = this->filters();
    auto found = std::find(filters.begin(), filters.end(), filter);
    if (found == filters.end())
        return;
    filters.erase(found);
    setValue(filters);
}

std::shared_ptr<QXFilterNode> QXFilterNode::filterForName(const std::string& name) const {
    for (const auto& filter : filters())
        if (filter->m_name == name)
            return filter;
    return nullptr;
}

std::shared_ptr<QXFilterNode> QXFilterNode::hasEmptyFilter() const {
    assertGroup();
    for (const auto& filter : filters())
        if (filter->isEmpty())
            return filter;
    return nullptr;
}

void QXFilterNode::addIconName(const std::string& name) {
    assertIcons();
    QXFilterIconNames icons = iconNames();
    icons.push_back(name);
    setValue(icons);
}

void QXFilterNode::removeIconName(const std::string& name) {
    assertIcons();
    QXFilterIconNames icons = iconNames();
    std::erase(icons, name);
    setValue(icons);
}

bool QXFilterNode::isEmpty() const {
    if (m_name && !m_name->empty())
        return false;
    if (std::holds_alternative<std::monostate>(m_value))
        return true;
    if (m_type != QXFilterAggregateType)
        return false;
    const auto& subfilters = filters();
    if (subfilters.empty())
        return true;
    return subfilters.size() == 1 && subfilters.front()->isEmpty();
}

QXFilterNode* QXFilterNode::parentFilter() const {
    return dynamic_cast<QXFilterNode*>(parentNode());
}

bool QXFilterNode::matchesNode(const QXNode* node) const {
    std::optional<QXFilterBranchValues> branch;
    if (node && node->isBranch() && branchValuesReader())
        branch = branchValuesReader()(*node);
    if (!node && m_type == QXFilterAggregateType && !isEmpty())
        return true;
    return matchesValues(branch ? &*branch : nullptr);
}

bool QXFilterNode::matchesValues(const QXFilterBranchValues* branch) const {
    if (isEmpty())
        return true;
    static const QXFilterBranchValues none;
    const QXFilterBranchValues& values = branch ? *branch : none;
    switch (m_type) {
    case QXFilterAggregateType: {
        std::vector<const QXFilterNode*> tested;
        for (const auto& filter : filters())
            if (!filter->isEmpty() && !std::holds_alternative<std::monostate>(filter->m_value))
                tested.push_back(filter.get());
        switch (m_op) {
        case 0:
            return tested.empty() || std::any_of(tested.begin(), tested.end(),
                                                 [branch](auto* filter) { return filter->matchesValues(branch); });
        case 1:
            return std::all_of(tested.begin(), tested.end(),
                               [branch](auto* filter) { return filter->matchesValues(branch); });
        case 2:
            return std::none_of(tested.begin(), tested.end(),
                                [branch](auto* filter) { return filter->matchesValues(branch); });
        default:
            return true;
        }
    }
    case QXFilterBranchTitleType:
        return textMatches(values.title, textOfValue(m_value), m_op);
    case QXFilterBranchNoteType:
        return textMatches(values.note, textOfValue(m_value), m_op);
    case QXFilterBranchBeginDateType:
        return dateMatches(values.beginDate, std::get_if<HSDateTime>(&m_value), m_op);
    case QXFilterBranchEndDateType:
        return dateMatches(values.endDate, std::get_if<HSDateTime>(&m_value), m_op);
    case QXFilterBranchIconsType:
        return iconsMatch(values.icons, std::get_if<QXFilterIconNames>(&m_value), m_op);
    default:
        return true;
    }
}

void QXFilterNode::attachToDocumentNode(QXDocumentNode* document) {
    QXNode::attachToDocumentNode(document);
    for (const auto& filter : filters())
        filter->attachToDocumentNode(document);
}

void QXFilterNode::detachFromDocumentNode() {
    for (const auto& filter : filters())
        filter->detachFromDocumentNode();
    QXNode::detachFromDocumentNode();
}

void QXFilterNode::detachChildNode(QXNode* child) {
    if (auto* filters = std::get_if<QXFilterSubfilters>(&m_value))
        std::erase_if(*filters, [child](const auto& filter) { return filter.get() == child; });
}

void QXFilterNode::notifyPropertyChange(const std::string& key) {
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfFilterNodeDidChangeProperty, this, key);
    if (auto* group = parentFilter())
        group->notifyPropertyChangeOfSubfilter(key, this);
    else if (auto* set = dynamic_cast<QXFilterSetNode*>(parentNode()))
        set->notifyPropertyChangeOfSubfilter(key, this);
}

void QXFilterNode::notifyPropertyChangeOfSubfilter(const std::string& /*key*/, QXFilterNode* subfilter) {
    if (m_type != QXFilterAggregateType)
        return;
    if (!m_name && subfilter && subfilter->m_type != QXFilterAggregateType)
        if (std::string text = textOfValue(subfilter->m_value); !text.empty())
            setName(text);
    notifyPropertyChange("value");
}
