/*
 * Translates between typed values and the generic attribute values a style holds under string
 * keys. A getter looks its key up with attributeValue and converts what it finds, or returns the
 * caller's default; a setter wraps value and default and leaves the decision what to store to
 * setValueForAttributeDefaults. Fonts, paragraph styles and text attributes have no single key:
 * they are spread over several keys below a common prefix and put together again on reading.
 * Getter and setter of such a value must therefore agree on the suffixes.
 */
#include "model/QXStyleNode.h"

#include "utilities/QXCustomXMLAttributes.h"

#include <algorithm>
#include <string_view>

namespace {

// Turns a default that equals the type's zero into no default. The caller decides what zero means,
// since a point needs two comparisons and a number one. A default of 0 becomes std::nullopt, while
// 1.0f is wrapped and passed on.
template <class T> std::optional<QXStyleValue> unlessZero(T value, bool zero) {
    return zero ? std::nullopt : std::optional<QXStyleValue>(value);
}

// Tests the one bit, as the traits can hold others at the same time: a bold italic font satisfies
// this test and the next one.
bool isBold(const platform::Font& font) {
    return (font.traits() & platform::BoldFontMask) != 0;
}

bool isItalic(const platform::Font& font) {
    return (font.traits() & platform::ItalicFontMask) != 0;
}

// A prefixed key for reading, built in place for the usual lengths: text attributes are read for every cell laid
// out.
class JoinedKey {
public:
    // The result views memory inside this object, so it holds only while the object lives. As a
    // temporary argument it lasts until the call it is passed to has returned; a callee must not
    // keep the view.
    JoinedKey(std::string_view prefix, std::string_view suffix) {
        const size_t size = prefix.size() + suffix.size();
        // Up to 64 characters fit in place: "branch.text" and ".fgcolor" need 11 + 8 = 19. Longer
        // keys go to the heap string instead of being cut off.
        if (size > sizeof(m_buffer)) {
            m_long.reserve(size);
            m_long.append(prefix).append(suffix);
            // The view is taken after the appends, because growing a string can move its
            // characters.
            m_key = m_long;
            return;
        }
        std::copy(prefix.begin(), prefix.end(), m_buffer);
        std::copy(suffix.begin(), suffix.end(), m_buffer + prefix.size());
        // No terminating zero is written, so the length has to travel with the pointer.
        m_key = std::string_view(m_buffer, size);
    }
    // A copy would carry a view into the buffer of the object it was copied from, and dangle once
    // that one is gone.
    JoinedKey(const JoinedKey&) = delete;
    JoinedKey& operator=(const JoinedKey&) = delete;
    operator std::string_view() const { return m_key; }

private:
    // Left uninitialised to save work; the key covers just the characters copied in.
    char m_buffer[64];
    std::string m_long;
    std::string_view m_key;
};

// The typed readings of a value found, or the default where none was. A geometry value stored as text (written
// without its type code) is read from its text form.
platform::Point pointReading(const QXStyleValue* found, platform::Point value) {
    // std::get_if accepts a null pointer and answers null, so a missing value needs no test of its
    // own and falls through to the default.
    if (const auto* point = std::get_if<platform::Point>(found))
        return *point;
    if (const auto* text = std::get_if<std::string>(found))
        return platform::pointFromString(*text);
    // Reached for a missing value and also for one of an unrelated type, such as a number.
    return value;
}

// Unlike the point and colour readings, this one accepts a value of whatever type and describes it
// as text, so the default applies only where nothing was found.
std::optional<std::string> stringReading(const QXStyleValue* found, const std::optional<std::string>& value) {
    return found ? styleValueDescription(*found) : value;
}

std::optional<platform::Color> colorReading(const QXStyleValue* found, const std::optional<platform::Color>& value) {
    if (const auto* color = std::get_if<platform::Color>(found))
        return *color;
    // Once text is found, the outcome of parsing it is the answer; the default is not consulted
    // any more.
    if (const auto* text = std::get_if<std::string>(found))
        return NSColorFromString(*text);
    return value;
}

// A remembered value's number reading, read once; none where no value was found.
template <class Number>
std::optional<Number> rememberedReading(const QXStyleValue* value, bool& known, Number& reading,
                                        Number (*read)(const QXStyleValue&)) {
    // No value leaves the flag alone, so nothing is recorded for a number that was never read.
    if (!value)
        return std::nullopt;
    // A separate flag is needed because each number, 0 included, is a possible reading. The
    // references point into the remembered slot, so the conversion done here serves later calls as
    // long as the slot stands.
    if (!known) {
        reading = read(*value);
        known = true;
    }
    return reading;
}

} // namespace

// Goes through the integer reading: a found 2 counts as true, and a found 0 gives false even where
// the default is true.
bool QXStyleNode::boolValueForAttributeDefaults(std::string_view key, bool value) const {
    const QXStyleValue* found = attributeValue(key);
    return found ? styleValueIntegerReading(*found) != 0 : value;
}

std::optional<int64_t> QXStyleNode::readIntegerAttribute(QXStyleKey key) const {
    // A slot settles the question by itself. If it holds no value the answer is none, and the
    // lookup below is not run.
    if (auto* slot = rememberedSlot(key))
        return rememberedReading(slot->value, slot->integerKnown, slot->integer, styleValueIntegerReading);
    const QXStyleValue* found = attributeValue(key);
    return found ? std::optional<int64_t>(styleValueIntegerReading(*found)) : std::nullopt;
}

std::optional<float> QXStyleNode::readFloatAttribute(QXStyleKey key) const {
    // Integer and float readings have their own flags in the slot, since one value may be asked
    // for in both forms.
    if (auto* slot = rememberedSlot(key))
        return rememberedReading(slot->value, slot->realKnown, slot->real, styleValueFloatReading);
    const QXStyleValue* found = attributeValue(key);
    return found ? std::optional<float>(styleValueFloatReading(*found)) : std::nullopt;
}

void QXStyleNode::setBoolValueForAttributeDefaults(bool value, const std::string& key, bool defaultValue) {
    // The default true is passed on as true and false as no default; the value is handed over as
    // it is in both cases.
    setValueForAttributeDefaults(value, key, unlessZero(true, !defaultValue));
}

int32_t QXStyleNode::intValueForAttributeDefaults(std::string_view key, int32_t value) const {
    const QXStyleValue* found = attributeValue(key);
    // The reading has 64 bits and is cut to 32: a stored 4294967296 would come back as 0. Keys
    // that may hold larger numbers belong to integerValueForAttributeDefaults.
    return found ? static_cast<int32_t>(styleValueIntegerReading(*found)) : value;
}

void QXStyleNode::setIntValueForAttributeDefaults(int32_t value, const std::string& key, int32_t defaultValue) {
    setValueForAttributeDefaults(value, key, unlessZero(defaultValue, defaultValue == 0));
}

int64_t QXStyleNode::integerValueForAttributeDefaults(std::string_view key, int64_t value) const {
    const QXStyleValue* found = attributeValue(key);
    return found ? styleValueIntegerReading(*found) : value;
}

void QXStyleNode::setIntegerValueForAttributeDefaults(int64_t value, const std::string& key, int64_t defaultValue) {
    // Zero alone is folded away. A default of -1, which the paragraph alignment uses, stays a real
    // default.
    setValueForAttributeDefaults(value, key, unlessZero(defaultValue, defaultValue == 0));
}

float QXStyleNode::floatValueForAttributeDefaults(std::string_view key, float value) const {
    const QXStyleValue* found = attributeValue(key);
    return found ? styleValueFloatReading(*found) : value;
}

void QXStyleNode::setFloatValueForAttributeDefaults(float value, const std::string& key, float defaultValue) {
    // An exact comparison is meant here: a small default such as 0.001f is still passed on.
    setValueForAttributeDefaults(value, key, unlessZero(defaultValue, defaultValue == 0.0f));
}

// This overload serves keys built at run time, the next one prepared QXStyleKey objects. Both
// share pointReading, so a key gives the same result by either way.
platform::Point QXStyleNode::pointValueForAttributeDefaults(std::string_view key, platform::Point value) const {
    return pointReading(attributeValue(key), value);
}

platform::Point QXStyleNode::pointValueForAttributeDefaults(QXStyleKey key, platform::Point value) const {
    return pointReading(attributeValue(key), value);
}

void QXStyleNode::setPointValueForAttributeDefaults(platform::Point value, const std::string& key,
                                                    platform::Point defaultValue) {
    // Both coordinates have to be zero; a default of (0, 5) is kept.
    setValueForAttributeDefaults(value, key, unlessZero(defaultValue, defaultValue.x == 0 && defaultValue.y == 0));
}

platform::Size QXStyleNode::sizeValueForAttributeDefaults(std::string_view key, platform::Size value) const {
    const QXStyleValue* found = attributeValue(key);
    // Follows the same rules as pointReading: a typed value first, then its text form, then the
    // default, with a null result passing through both tests.
    if (const auto* size = std::get_if<platform::Size>(found))
        return *size;
    if (const auto* text = std::get_if<std::string>(found))
        return platform::sizeFromString(*text);
    return value;
}

void QXStyleNode::setSizeValueForAttributeDefaults(platform::Size value, const std::string& key,
                                                   platform::Size defaultValue) {
    setValueForAttributeDefaults(value, key,
                                 unlessZero(defaultValue, defaultValue.width == 0 && defaultValue.height == 0));
}

platform::Rect QXStyleNode::rectValueForAttributeDefaults(std::string_view key, const platform::Rect& value) const {
    const QXStyleValue* found = attributeValue(key);
    if (const auto* rect = std::get_if<platform::Rect>(found))
        return *rect;
    if (const auto* text = std::get_if<std::string>(found))
        return platform::rectFromString(*text);
    return value;
}

void QXStyleNode::setRectValueForAttributeDefaults(const platform::Rect& value, const std::string& key,
                                                   const platform::Rect& defaultValue) {
    // A default-constructed rectangle plays the part of zero, so origin and size are compared
    // together.
    setValueForAttributeDefaults(value, key, unlessZero(defaultValue, defaultValue == platform::Rect()));
}

std::optional<std::string> QXStyleNode::stringValueForAttributeDefaults(std::string_view key,
                                                                        const std::optional<std::string>& value) const {
    return stringReading(attributeValue(key), value);
}

std::optional<std::string> QXStyleNode::stringValueForAttributeDefaults(QXStyleKey key,
                                                                        const std::optional<std::string>& value) const {
    return stringReading(attributeValue(key), value);
}

void QXStyleNode::setStringValueForAttributeDefaults(const std::optional<std::string>& value, const std::string& key,
                                                     const std::optional<std::string>& defaultValue) {
    // An absent value and an absent default both travel as std::nullopt, but in different
    // arguments: the first says that there is nothing to set, the second that there is nothing to
    // compare with.
    setValueForAttributeDefaults(value ? std::optional<QXStyleValue>(*value) : std::nullopt, key,
                                 defaultValue ? std::optional<QXStyleValue>(*defaultValue) : std::nullopt);
}

std::optional<platform::Color>
QXStyleNode::colorValueForAttributeDefaults(std::string_view key, const std::optional<platform::Color>& value) const {
    // The default is returned by value, so the result does not depend on the caller's optional
    // staying alive.
    return colorReading(attributeValue(key), value);
}

std::optional<platform::Color>
QXStyleNode::colorValueForAttributeDefaults(QXStyleKey key, const std::optional<platform::Color>& value) const {
    return colorReading(attributeValue(key), value);
}

void QXStyleNode::setColorValueForAttributeDefaults(const std::optional<platform::Color>& value, const std::string& key,
                                                    const std::optional<platform::Color>& defaultValue) {
    setValueForAttributeDefaults(value ? std::optional<QXStyleValue>(*value) : std::nullopt, key,
                                 defaultValue ? std::optional<QXStyleValue>(*defaultValue) : std::nullopt);
}

// Size decides first, then a full font name, then a family with its traits. The given font
// supplies the size where none is stored and is the result where the keys do not suffice.
std::optional<platform::Font>
QXStyleNode::fontValueForAttributeDefaults(const std::string& prefix, const std::optional<platform::Font>& font) const {
    const float size =
        floatValueForAttributeDefaults(JoinedKey(prefix, ".size"), font ? static_cast<float>(font->pointSize()) : 0.0f);
    // Also covers the case of no stored size and no default, which reads as 0. A stored size of 3
    // yields the given font unchanged.
    if (size < 4)
        return font;
    // A font name already identifies the face, so family, bold and italic are not read when it is
    // present.
    if (const QXStyleValue* name = attributeValue(JoinedKey(prefix, ".name")))
        return platform::Font::withName(styleValueDescription(*name), size);
    const QXStyleValue* familyValue = attributeValue(JoinedKey(prefix, ".family"));
    // With just a size stored, the default font is scaled: Helvetica 14 and a stored 20 give
    // Helvetica 20.
    if (!familyValue)
        return font ? font->withSize(size) : platform::Font::systemFont(size);
    // Reading further keys may make the sheets' masters: the family is taken before.
    const std::string family = styleValueDescription(*familyValue);
    uint32_t traits = 0;
    if (boolValueForAttributeDefaults(JoinedKey(prefix, ".bold"), false))
        traits |= platform::BoldFontMask;
    if (boolValueForAttributeDefaults(JoinedKey(prefix, ".italic"), false))
        traits |= platform::ItalicFontMask;
    return platform::FontManager::shared().fontWithFamily(family, traits, 5, size);
}

// Writes the name as well as family and traits, though reading prefers the name. The family keys
// describe the font for a reading in which no name is found.
void QXStyleNode::setFontValueForAttributeDefaults(const platform::Font& font, const std::string& prefix,
                                                   const std::optional<platform::Font>& defaultFont) {
    setFloatValueForAttributeDefaults(static_cast<float>(font.pointSize()), prefix + ".size",
                                      defaultFont ? static_cast<float>(defaultFont->pointSize()) : 0.0f);
    setStringValueForAttributeDefaults(font.fontName(), prefix + ".name",
                                       defaultFont ? std::optional<std::string>(defaultFont->fontName())
                                                   : std::nullopt);
    setStringValueForAttributeDefaults(font.familyName(), prefix + ".family", std::nullopt);
    // The default is dereferenced only after the test for its presence; without one, bold and
    // italic both default to false.
    setBoolValueForAttributeDefaults(isBold(font), prefix + ".bold", defaultFont && isBold(*defaultFont));
    setBoolValueForAttributeDefaults(isItalic(font), prefix + ".italic", defaultFont && isItalic(*defaultFont));
}

std::optional<platform::ParagraphStyle>
QXStyleNode::paragraphStyleValueForAttributeDefaults(const std::string& prefix,
                                                     const std::optional<platform::ParagraphStyle>& style) const {
    // An alignment of 0 is a valid choice, so -1 marks the missing key. Any negative number found
    // is treated the same way and leaves the given style in force.
    const int32_t alignment = intValueForAttributeDefaults(JoinedKey(prefix, ".alignment"), -1);
    if (alignment < 0)
        return style;
    // Alignment is the one field stored. The others come from the given style, or from a
    // default-constructed one.
    platform::ParagraphStyle result = style.value_or(platform::ParagraphStyle{});
    result.alignment = static_cast<platform::TextAlignment>(alignment);
    return result;
}

void QXStyleNode::setParagraphStyleValueForAttributeDefaults(
    const platform::ParagraphStyle& style, const std::string& prefix,
    const std::optional<platform::ParagraphStyle>& defaultStyle) {
    // With no default style, -1 is passed on, matching the marker used for reading. An alignment
    // of 0 thus differs from the default and is not mistaken for unset.
    setIntegerValueForAttributeDefaults(static_cast<int64_t>(style.alignment), prefix + ".alignment",
                                        defaultStyle ? static_cast<int64_t>(defaultStyle->alignment) : -1);
}

// Font keys sit one step deeper than the rest: for the prefix "branch.text" the size is at
// "branch.text.font.size" but the alignment at "branch.text.alignment".
QXTextAttributes
QXStyleNode::textAttributesValueForAttributeDefaults(const std::string& prefix,
                                                     const std::optional<QXTextAttributes>& value) const {
    QXTextAttributes result;
    result.font = fontValueForAttributeDefaults(prefix + ".font", value ? value->font : std::nullopt);
    result.paragraphStyle =
        paragraphStyleValueForAttributeDefaults(prefix, value ? value->paragraphStyle : std::nullopt);
    // Nearly transparent colours are reported as none, whether stored or taken from the default:
    // alpha 0.05 is dropped and 0.5 kept. Callers can then test for presence alone.
    auto visible = [](const std::optional<platform::Color>& color) {
        return color && color->alphaComponent() > 0.1 ? color : std::nullopt;
    };
    result.foregroundColor = visible(
        colorValueForAttributeDefaults(JoinedKey(prefix, ".fgcolor"), value ? value->foregroundColor : std::nullopt));
    result.backgroundColor = visible(
        colorValueForAttributeDefaults(JoinedKey(prefix, ".bgcolor"), value ? value->backgroundColor : std::nullopt));
    // A yes or no in the store becomes the number 1 or 0 in the result; a missing key gives 0.
    result.underlineStyle = boolValueForAttributeDefaults(JoinedKey(prefix, ".underline"), false) ? 1 : 0;
    result.strikethroughStyle = boolValueForAttributeDefaults(JoinedKey(prefix, ".strike"), false) ? 1 : 0;
    return result;
}

void QXStyleNode::setTextAttributesValueForAttributeDefaults(const QXTextAttributes& value, const std::string& prefix,
                                                             const std::optional<QXTextAttributes>& defaultValue) {
    // A missing font or paragraph style leaves its keys untouched, whereas the colours below are
    // passed on even when absent, as no value.
    if (value.font)
        setFontValueForAttributeDefaults(*value.font, prefix + ".font",
                                         defaultValue ? defaultValue->font : std::nullopt);
    if (value.paragraphStyle)
        setParagraphStyleValueForAttributeDefaults(*value.paragraphStyle, prefix,
                                                   defaultValue ? defaultValue->paragraphStyle : std::nullopt);
    setColorValueForAttributeDefaults(value.foregroundColor, prefix + ".fgcolor",
                                      defaultValue ? defaultValue->foregroundColor : std::nullopt);
    setColorValueForAttributeDefaults(value.backgroundColor, prefix + ".bgcolor",
                                      defaultValue ? defaultValue->backgroundColor : std::nullopt);
}
