/*
 * Keeps the values a style holds under dotted keys and works out which value applies to a key. A
 * read goes from attribute through attributeValue and rememberAttributeValue to
 * lookUpAttributeValue, which asks the style's own map and the sheets in a fixed order; a write
 * goes through setValueForAttribute, which may pass it on to a master or shared style. A detached
 * style hands reads and writes to its attached counterpart once there is one. Remembered answers
 * in all styles hang on the shared epochs, so code that changes a stored value has to call
 * valuesDidChange as well, or those answers go stale.
 */
#include "model/QXStyleNode.h"

#include "model/QXDocumentNode.h"
#include "model/QXLayoutNode.h"
#include "model/QXStyleSheetNode.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TextHash.h"
#include "utilities/HSBroadcaster.h"
#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

namespace {

// Relies on the order of the alternatives in QXStyleValue: the integral kinds at 0 to 2 and float
// at 3. Reordering the variant would break this test and the next one without a compile error.
bool isNumberValue(const QXStyleValue& value) {
    return value.index() <= 3;
}

bool isIntegral(const QXStyleValue& value) {
    return value.index() <= 2;
}

// Kinds that are not arithmetic read as 0 here, so callers test isNumberValue first. A double
// holds every int32_t and float exactly, but not every int64_t, which is why whole numbers are
// compared through integralValue instead.
double numberValue(const QXStyleValue& value) {
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>)
                return static_cast<double>(v);
            else
                return 0;
        },
        value);
}

int64_t integralValue(const QXStyleValue& value) {
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? 1 : 0;
    if (const auto* i = std::get_if<int32_t>(&value))
        return *i;
    if (const auto* i = std::get_if<int64_t>(&value))
        return *i;
    return 0;
}

// Leading white space and an optional sign, as the number readings of text skip them.
std::string_view numberStart(std::string_view text) {
    // The cast matters: isspace is undefined for a negative char, which a byte of non-ASCII text
    // can be.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    return text;
}

// The number at the start of a text value (after white space and a "+"); 0 for anything else.
template <class Number> Number numberFromStyleText(const QXStyleValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    if (!text)
        return 0;
    std::string_view digits = numberStart(*text);
    // from_chars accepts a leading "-" but neither white space nor "+", so both are removed
    // beforehand.
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    // The result stays 0 when from_chars finds no number or one out of range, since it then leaves
    // its target untouched. Trailing characters are ignored: " +12.7pt" reads as 12 for int64_t
    // and as 12.7 for float.
    Number result = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), result);
    return result;
}

} // namespace

bool isEqualStyleValue(const QXStyleValue& a, const QXStyleValue& b) {
    // Once either side is a number, both have to be: the number 1 and the text "1" differ, while
    // true, the integer 1 and the float 1.0 are all equal.
    if (isNumberValue(a) || isNumberValue(b)) {
        if (!isNumberValue(a) || !isNumberValue(b))
            return false;
        // Two whole numbers are compared as int64_t, because large ones can collapse in a double:
        // 9007199254740992 and 9007199254740993 would come out equal there.
        if (isIntegral(a) && isIntegral(b))
            return integralValue(a) == integralValue(b);
        return numberValue(a) == numberValue(b);
    }
    // Neither side is a number here, so the variant's own comparison decides: the kinds have to
    // match first, then the contents.
    return a == b;
}

std::string styleValueDescription(const QXStyleValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                return v ? "1" : "0";
            else if constexpr (std::is_same_v<T, float>)
                return platform::shortestNumberText(v);
            else if constexpr (std::is_integral_v<T>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, platform::Color>)
                return NSStringFromColor(v);
            else if constexpr (std::is_same_v<T, platform::Point>)
                return platform::stringFromPoint(v);
            else if constexpr (std::is_same_v<T, platform::Size>)
                return platform::stringFromSize(v);
            else
                return platform::stringFromRect(v);
        },
        value);
}

int64_t styleValueIntegerReading(const QXStyleValue& value) {
    if (isIntegral(value))
        return integralValue(value);
    // The cast drops the fraction towards zero: 2.9 reads as 2 and -2.9 as -2.
    if (const auto* f = std::get_if<float>(&value))
        return static_cast<int64_t>(*f);
    return numberFromStyleText<int64_t>(value);
}

float styleValueFloatReading(const QXStyleValue& value) {
    if (isNumberValue(value))
        return static_cast<float>(numberValue(value));
    return numberFromStyleText<float>(value);
}

// The values come from the attached counterpart when the source is detached and has one, since the
// source's own map is then not the one being read. The copy is neither detached nor set to
// remember answers, whatever the source was.
QXStyleNode::QXStyleNode(const QXStyleNode& other) : QXNode(other) {
    const QXStyleNode* attached = other.attachedCounterpart();
    m_attributes = (attached ? *attached : other).m_attributes;
}

const std::vector<std::string>& QXStyleNode::sharedLayouts() {
    static const std::vector<std::string> layouts{QXLayoutMindMapName, QXLayoutTopDownName, QXLayoutTopDownRightName,
                                                  QXLayoutLeftRightName, QXLayoutRightLeftName};
    return layouts;
}

// Keys that stay with the single branch. While a style template is edited, setValueForAttribute
// sends other keys to the branch's master style, but not these.
const std::set<std::string>& QXStyleNode::forbiddenAttributesForMaster() {
    static const std::set<std::string> keys{"floating.targetOffset", "branch.layout.type", "boundary.show",
                                            "branch.collapsed", "branch.parentOffset"};
    return keys;
}

namespace {
const std::set<std::string>& perSharedLayoutAttributes() {
    static const std::set<std::string> perLayout{
        "floating.targetOffset", "branch.layout.type",    "branch.collapsed",        "branch.baseline",
        "branch.parentOffset",   "document.gap.vertical", "document.gap.horizontal", "document.branch.minlength",
        "connection.offset1",    "connection.offset2",    "branch.line.type",        "document.layout.compact"};
    return perLayout;
}
} // namespace

// An empty result has two readings: a layout outside sharedLayouts forbids nothing here, yet
// canApplyAttrubuteForSharedLayout still answers false for it, as it shares no keys at all.
const std::set<std::string>& QXStyleNode::forbiddenAttributesForSharedLayout(const std::string& layoutName) {
    static const std::set<std::string> none;
    const auto& layouts = sharedLayouts();
    return std::find(layouts.begin(), layouts.end(), layoutName) != layouts.end() ? perSharedLayoutAttributes() : none;
}

bool QXStyleNode::canApplyForMaster(const std::string& key) {
    return !forbiddenAttributesForMaster().contains(key);
}

// True only for a key outside the per-layout set combined with one of the five shared layouts. For
// the mind map layout "branch.line.color" is shared, whereas "branch.baseline" stays with the
// layout's own sheet.
bool QXStyleNode::canApplyAttrubuteForSharedLayout(std::string_view key, const std::string& layoutName) {
    // Asked for every value read: the few keys kept per layout are ruled out before the layout's name is compared.
    static const platform::TextSet perLayout(perSharedLayoutAttributes().begin(), perSharedLayoutAttributes().end());
    if (perLayout.contains(key))
        return false;
    const auto& layouts = sharedLayouts();
    return std::find(layouts.begin(), layouts.end(), layoutName) != layouts.end();
}

// The key is lowered first so that "branch.parentOffset" and "connection.offset1" are both caught
// by the one search.
bool QXStyleNode::isAttributeResettable(const std::string& key) {
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("offset") == std::string::npos;
}

void QXStyleNode::fixOldProperties() {
    if (!m_attributes)
        return;
    static const std::string oldSuffix = ".filltype";
    // Keys are gathered before anything is changed, because the second loop adds and erases
    // entries in the map this one walks.
    std::vector<std::string> oldKeys;
    for (const auto& [key, value] : *m_attributes)
        if (key.size() >= oldSuffix.size() && key.ends_with(oldSuffix))
            oldKeys.push_back(key);
    for (const auto& oldKey : oldKeys) {
        // "branch.filltype" with the value 0 gives "branch.fill.type" with the value 1; a value
        // stored as text, such as "2", is read as a number first and gives 3. Where the new key is
        // already present its value wins and the old entry is dropped.
        std::string newKey = oldKey.substr(0, oldKey.size() - oldSuffix.size()) + ".fill.type";
        valuesDidChange();
        if (m_attributes->contains(newKey))
            m_attributes->erase(oldKey);
        else
            (*m_attributes)[newKey] = static_cast<int64_t>(styleValueIntegerReading(m_attributes->at(oldKey)) + 1);
    }
}

std::string QXStyleNode::description() const {
    std::string text = "<QXStyleNode " + storedId() + ">";
    if (!m_refId.empty())
        text += " refid=" + m_refId + " type=" + std::to_string(m_type) + " master=" + std::to_string(m_master);
    text += " {";
    for (const auto& [key, value] : attributes())
        text += " " + key + " = " + styleValueDescription(value) + ";";
    return text + " }";
}

QXStyleSheetNode* QXStyleNode::styleSheet() const {
    // The plain pointer may be used only while the weak pointer has not expired; testing that
    // avoids taking a reference on each read.
    if (m_detached)
        return m_detached->sheet.expired() ? nullptr : m_detached->sheetPointer;
    // Asked for every value read: a sheet is told by its exact type, the class having no subclass.
    QXNode* parent = parentNode();
    // The null test has to come first, as typeid of a dereferenced null pointer throws.
    return parent && typeid(*parent) == typeid(QXStyleSheetNode) ? static_cast<QXStyleSheetNode*>(parent) : nullptr;
}

// Finds the style that has since been made in the sheet for the same ref id. The search is
// repeated only when the sheet's generation moved; the starting value UINT64_MAX makes the first
// call search. The result is a plain pointer, relied on until the next change of generation.
// Calling this can also alter the style's own master index, although the method is const.
QXStyleNode* QXStyleNode::attachedCounterpart() const {
    // Asked for every value read: the sheet is held only when it changed since last asked.
    if (!m_detached || m_detached->sheet.expired())
        return nullptr;
    if (m_detached->sheetPointer->generation() != m_detached->generation) {
        const auto sheet = std::static_pointer_cast<QXStyleSheetNode>(m_detached->sheet.lock());
        m_detached->generation = sheet->generation();
        m_detached->attached = sheet->existingStyleForRefId(m_refId).get();
        // A style must not be its own counterpart: the accessors forward to the counterpart and
        // would call themselves without end.
        if (m_detached->attached == this)
            m_detached->attached = nullptr;
        // A branch that changed level inherits from another master.
        if (const auto node = m_detached->node.lock(); node && !m_detached->attached)
            QXStyleSheetNode::_resetStyleForNode(const_cast<QXStyleNode&>(*this), node.get());
    }
    return m_detached->attached;
}

int32_t QXStyleNode::master() const {
    // Asked before m_master is read, because the call may bring m_master up to date for a node
    // that changed level.
    const QXStyleNode* attached = attachedCounterpart();
    return attached ? attached->m_master : m_master;
}

std::string QXStyleNode::layoutName() const {
    QXStyleSheetNode* sheet = styleSheet();
    QXLayoutNode* layout = sheet ? sheet->layoutNode() : nullptr;
    return layout ? layout->layoutName() : std::string();
}

void QXStyleNode::notifyPropertyChange(const std::string& key) {
    // A sheet being loaded keeps its styles silent. A style without a sheet still tells its
    // observers.
    if (QXStyleSheetNode* sheet = styleSheet(); sheet && sheet->isLoading())
        return;
    if (auto* broadcaster = observers())
        broadcaster->send(&HSObserver::notifiedOfStyleNodeDidChangeProperty, this, key);
}

bool QXStyleNode::readFromXMLElement(QXNode* parent, const platform::XMLElement& element, platform::Error* error) {
    if (!QXNode::readFromXMLElement(parent, element, error))
        return false;
    // Each "a" child gives one value: "n" is the key, "t" the kind and "v" the text. Children with
    // no key or no text are skipped, and for a repeated key the last one wins.
    for (const auto& child : element.elementsForName("a")) {
        std::string name = child.attributeValue("n").value_or(std::string());
        std::string code = child.attributeValue("t").value_or(std::string());
        std::string text = child.attributeValue("v").value_or(std::string());
        if (name.empty() || text.empty())
            continue;
        // The value stays text unless a kind code says otherwise. Numbers therefore arrive as text
        // and are converted when read, by styleValueIntegerReading or styleValueFloatReading. A
        // colour that cannot be parsed stays text as well.
        QXStyleValue value = text;
        // Only the first character of the code counts; "*" stands in for a missing code and falls
        // to the default case.
        switch (code.empty() ? '*' : code.front()) {
        case 'c':
            if (auto color = NSColorFromString(text))
                value = *color;
            break;
        case 'p':
            value = platform::pointFromString(text);
            break;
        case 'r':
            value = platform::rectFromString(text);
            break;
        case 's':
            value = platform::sizeFromString(text);
            break;
        default:
            break;
        }
        // Nothing is redirected, recorded or announced while a style is read: store directly.
        if (!m_attributes)
            m_attributes.emplace();
        (*m_attributes)[name] = std::move(value);
        valuesDidChange();
    }
    // Runs after the whole element is read, since it has to know whether a new key is present next
    // to an old one.
    fixOldProperties();
    return true;
}

platform::XMLElement QXStyleNode::XMLElement() const {
    if (attributes().empty())
        return {};
    auto element = QXNode::XMLElement();
    element.setName("style");
    for (const auto& [key, value] : attributes()) {
        platform::XMLElement item("a");
        setStringValueForAttribute(item, key, "n");
        const char* code = std::visit(
            [](const auto& v) -> const char* {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, platform::Color>)
                    return "c";
                else if constexpr (std::is_same_v<T, platform::Point>)
                    return "p";
                else if constexpr (std::is_same_v<T, platform::Size>)
                    return "s";
                else if constexpr (std::is_same_v<T, platform::Rect>)
                    return "r";
                else
                    return nullptr;
            },
            value);
        // Numbers, flags and text carry no "t". An integer 3 is written as v="3" and comes back as
        // the text "3", which still reads as 3.
        if (code)
            setStringValueForAttribute(item, code, "t");
        setStringValueForAttribute(item, styleValueDescription(value), "v");
        element.addChild(item);
    }
    return element;
}

// The pointer leads into the map of this style or its counterpart, so it must not be used after
// that entry is erased or overwritten. The sheets are not asked for inherited values.
const QXStyleValue* QXStyleNode::_attribute(std::string_view key) const {
    if (const QXStyleNode* attached = attachedCounterpart())
        return attached->_attribute(key);
    if (!m_attributes)
        return nullptr;
    auto found = m_attributes->find(key);
    return found == m_attributes->end() ? nullptr : &found->second;
}

QXStyleValue QXStyleNode::valueForAttributeDefaults(std::string_view key, const QXStyleValue& value) const {
    const QXStyleValue* own = _attribute(key);
    return own ? *own : value;
}

const QXStyleAttributes& QXStyleNode::attributes() const {
    if (const QXStyleNode* attached = attachedCounterpart())
        return attached->attributes();
    static const QXStyleAttributes none;
    return m_attributes ? *m_attributes : none;
}

void QXStyleNode::removeAttributes(const std::vector<std::string>& keys) {
    if (QXStyleNode* attached = attachedCounterpart())
        return attached->removeAttributes(keys);
    if (!m_attributes)
        return;
    valuesDidChange();
    for (const auto& key : keys)
        m_attributes->erase(key);
}

std::optional<QXStyleValue> QXStyleNode::attribute(std::string_view key) const {
    const QXStyleValue* value = attributeValue(key);
    return value ? std::optional<QXStyleValue>(*value) : std::nullopt;
}

bool QXStyleNode::readsInherited(QXStyleSheetNode& sheet) const {
    // Tested on every call, not remembered, so a first stored value ends the shortcut at once.
    if (m_type != 0 || m_refId.empty() || (m_attributes && !m_attributes->empty()))
        return false;
    if (m_inheritedSheet != &sheet || m_inheritedEpoch != QXStyleSheetNode::sheetsEpoch()) {
        m_readsInherited = sheet.othersKeepNoStyleFor(m_refId);
        // Asking may have made the shared sheet: what was found holds from there on.
        m_inheritedSheet = &sheet;
        m_inheritedEpoch = QXStyleSheetNode::sheetsEpoch();
    }
    return m_readsInherited;
}

void QXStyleNode::setRemembersAnswers(bool flag) {
    if (flag && !m_answers)
        m_answers = std::make_unique<RememberedAnswers>();
    else if (!flag)
        m_answers.reset();
}

// A first, cheap try: the slot comes from the key's address and length, and the text is then
// compared. The same text at another address may miss its slot, which costs a new search but gives
// no wrong answer. A remembered null is an answer too: it says that no value was found.
const QXStyleValue* QXStyleNode::attributeValue(std::string_view key) const {
    const size_t slot = RememberedAnswers::slotFor(key);
    if (m_answers && m_answers->epoch == s_answersEpoch)
        if (const auto& remembered = m_answers->slots[slot]; remembered.answers(key))
            return remembered.value;
    return rememberAttributeValue(key, slot, nullptr);
}

const QXStyleValue* QXStyleNode::rememberAttributeValue(std::string_view key, size_t slot, const char* literal) const {
    // The counterpart answers and remembers for itself, so nothing is put in this style's slots.
    if (const QXStyleNode* attached = attachedCounterpart())
        return attached->attributeValue(key);
    if (!m_answers)
        return lookUpAttributeValue(key);
    RememberedAnswers& answers = *m_answers;
    // A detached style whose sheet is gone remembers nothing: its answers would hold beyond what the epoch counts.
    if (m_detached && m_detached->sheet.expired()) {
        // UINT64_MAX marks the remembered answers as belonging to no current epoch, so later reads
        // search again.
        answers.epoch = UINT64_MAX;
        return lookUpAttributeValue(key);
    }
    // A size of 0 marks an empty slot, so an empty key cannot be remembered; nor can a key longer
    // than the slot's 44 characters.
    if (key.empty() || key.size() > answers.slots[slot].key.size())
        return lookUpAttributeValue(key);
    answers.keepCurrent();
    const QXStyleValue* value = lookUpAttributeValue(key);
    // Finding the value may have made masters or the shared sheet: what was found holds from there on.
    answers.keepCurrent();
    // Keys that share a slot displace one another. The number readings belong to the previous
    // value, so their flags are cleared along with it.
    auto& remembered = answers.slots[slot];
    remembered.literal = literal;
    std::copy(key.begin(), key.end(), remembered.key.begin());
    remembered.size = uint32_t(key.size());
    remembered.value = value;
    remembered.integerKnown = remembered.realKnown = false;
    return value;
}

// For a shared key the order is: this node's style in the shared sheet, the style's own value,
// what the shared sheet gives for the style, then what its own sheet gives. For a per-layout key
// such as "branch.collapsed" no shared sheet is chosen, leaving the own value and the own sheet.
// Without any sheet only the own value can answer.
const QXStyleValue* QXStyleNode::lookUpAttributeValue(std::string_view key) const {
    QXStyleSheetNode* sheet = styleSheet();
    // Most branches of a map have no style anywhere: what they inherit is known per level.
    if (sheet && readsInherited(*sheet))
        return sheet->inheritedAttribute(key, m_master);
    // Looked up for every value a layout reads: the layout's name is not copied.
    const QXLayoutNode* layoutNode = sheet ? sheet->layoutNode() : nullptr;
    QXStyleSheetNode* sharedSheet = layoutNode && !layoutNode->layoutName().empty() &&
                                            canApplyAttrubuteForSharedLayout(key, layoutNode->layoutName())
                                        ? layoutNode->sharedStyleSheet()
                                        : nullptr;
    // A style the shared sheet does not have yet holds no value, so looking it up is enough.
    if (sharedSheet && m_type == 0 && !m_refId.empty())
        if (auto sharedStyle = sharedSheet->existingStyleForRefId(m_refId))
            if (const QXStyleValue* value = sharedStyle->_attribute(key))
                return value;
    if (const QXStyleValue* own = _attribute(key))
        return own;
    if (sharedSheet)
        if (const QXStyleValue* value = sharedSheet->valueForStyle(key, *this))
            return value;
    if (!sheet)
        return nullptr;
    return sheet->valueForStyle(key, *this);
}

// Works in stages: attach a detached style, stop if the own value is already equal, pass the
// change to a master style or a shared style, and only then store it here. Passing on calls this
// same method on the target, which does its own undo and announcement.
void QXStyleNode::setValueForAttribute(const std::optional<QXStyleValue>& value, const std::string& key) {
    if (m_detached) {
        if (QXStyleNode* attached = attachedCounterpart())
            return attached->setValueForAttribute(value, key);
        // The sheet takes the style in before m_detached is dropped, since that record is the link
        // to the sheet. shared_from_this needs the style to be owned by a shared_ptr. If the sheet
        // is gone, the style simply stops being detached and keeps the value itself.
        if (const auto sheet = std::static_pointer_cast<QXStyleSheetNode>(m_detached->sheet.lock()))
            sheet->adoptCustomStyle(std::static_pointer_cast<QXStyleNode>(shared_from_this()));
        m_detached.reset();
    }
    const QXStyleValue* own = _attribute(key);
    if (value && own && isEqualStyleValue(*value, *own))
        return;
    QXStyleSheetNode* sheet = styleSheet();
    QXDocumentNode* document = documentNode();
    const bool styleTemplate = document && document->isStyleTemplate();
    // Only a branch's custom style (type 0) with a master index is redirected. The master goes
    // into the sheet that shares the key, or into this style's sheet when there is none.
    if (sheet && styleTemplate && m_type == 0 && m_master != 0 && canApplyForMaster(key)) {
        QXStyleSheetNode* target = sheet->sharedStyleSheetForAttribute(key);
        (target ? target : sheet)->styleForMaster(m_master)->setValueForAttribute(value, key);
        return;
    }
    if (sheet && !styleTemplate && m_type == 0 && !m_refId.empty())
        if (auto sharedStyle = sheet->sharedStyleForRefIdAttribute(m_refId, key)) {
            // The shared value is read before the own one, so an own copy left here would stay
            // hidden now and show again once the shared value is removed.
            if (sharedStyle.get() != this && m_attributes) {
                valuesDidChange();
                m_attributes->erase(key);
            }
            sharedStyle->setValueForAttribute(value, key);
            // The shared style names itself in its own message; this one reaches observers that
            // follow the present style.
            notifyPropertyChange(key);
            return;
        }
    // Tested only after the redirects, because a value missing here may still be held by the
    // master or shared style and need removing there.
    if (!value && !own)
        return;
    // The old value is copied now, as the store below overwrites or erases what "own" points at.
    // Undoing runs through setValueForAttribute again, so it is checked, recorded and announced
    // like any other change.
    registerUndo("_style", this,
                 [old = own ? std::optional<QXStyleValue>(*own) : std::nullopt, key](QXStyleNode& style) {
                     style.setValueForAttribute(old, key);
                 });
    valuesDidChange();
    if (value) {
        if (!m_attributes)
            m_attributes.emplace();
        (*m_attributes)[key] = *value;
    } else {
        // The map is sure to exist here: without a new value, the test above let only an existing
        // own value through.
        m_attributes->erase(key);
    }
    notifyPropertyChange(key);
}

// Compares with the effective value, inherited ones included, while setValueForAttribute compares
// with the own value. With a default of 40, setting 40 stores nothing if no value is found or 40
// is inherited, but stores 40 if 20 is inherited. Passing no value skips the comparison, so a
// removal goes straight through.
void QXStyleNode::setValueForAttributeDefaults(const std::optional<QXStyleValue>& value, const std::string& key,
                                               const std::optional<QXStyleValue>& defaultValue) {
    if (value) {
        std::optional<QXStyleValue> shown = attribute(key);
        if (!shown)
            shown = defaultValue;
        if (shown && isEqualStyleValue(*shown, *value))
            return;
    }
    setValueForAttribute(value, key);
}

void QXStyleNode::setAttributes(const QXStyleAttributes& attributes) {
    for (const auto& [key, value] : attributes)
        setValueForAttribute(value, key);
}

void QXStyleNode::clearAttributes() {
    // The keys are copied first, since each removal can erase from the map being walked. Going
    // through setValueForAttribute gives every removal the usual redirects, undo and message.
    std::vector<std::string> keys;
    for (const auto& [key, value] : attributes())
        if (isAttributeResettable(key))
            keys.push_back(key);
    for (const auto& key : keys)
        setValueForAttribute(std::nullopt, key);
}
