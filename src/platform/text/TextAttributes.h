#pragma once

#include "platform/graphics/Color.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/text/TextAttachment.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace platform {

// Underline and strikethrough styles: a line style, optionally combined with a pattern and by-word.
namespace UnderlineStyle {
constexpr int64_t None = 0;
constexpr int64_t Single = 0x01;
constexpr int64_t Thick = 0x02;
constexpr int64_t Double = 0x09;
constexpr int64_t PatternDot = 0x0100;
constexpr int64_t PatternDash = 0x0200;
constexpr int64_t PatternDashDot = 0x0300;
constexpr int64_t PatternDashDotDot = 0x0400;
constexpr int64_t ByWord = 0x8000;
} // namespace UnderlineStyle

// A link target: a URL, or a plain string where the text was given one.
struct TextLink {
    std::string target;
    bool isURL = true;

    friend bool operator==(const TextLink&, const TextLink&) = default;
};

enum class Attribute {
    Font,
    ForegroundColor,
    BackgroundColor,
    UnderlineStyle,
    StrikethroughStyle,
    BaselineOffset,
    Superscript,
    Link,
    Attachment,
    ParagraphStyle,
    FieldInstruction, // the instruction of a field other than a hyperlink, over the field's shown text
};

using AttachmentRef = std::shared_ptr<const TextAttachment>;
using AttributeValue = std::variant<std::monostate, FontDescriptor, Color, int64_t, double, TextLink, AttachmentRef,
                                    ParagraphStyle, std::string>;

// The attributes of one run of text; an absent member is an attribute the run does not have.
struct TextAttributes {
    std::optional<FontDescriptor> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<int64_t> underlineStyle;
    std::optional<int64_t> strikethroughStyle;
    std::optional<double> baselineOffset; // points
    std::optional<int64_t> superscript;   // > 0 superscript levels, < 0 subscript
    std::optional<TextLink> link;
    AttachmentRef attachment;
    std::optional<ParagraphStyle> paragraphStyle;
    std::optional<std::string> fieldInstruction;

    bool empty() const;
    AttributeValue value(Attribute attribute) const;
    // Sets one attribute; a monostate value removes it. A value of the wrong kind throws.
    void setValue(Attribute attribute, const AttributeValue& value);
    void remove(Attribute attribute) { setValue(attribute, std::monostate{}); }
    // Takes every attribute that `other` has.
    void add(const TextAttributes& other);

    // Equal values; attachments compare by their contents.
    friend bool operator==(const TextAttributes& a, const TextAttributes& b);
    // Equal, with attachments compared by identity: what decides where one run ends.
    bool sameRunAs(const TextAttributes& other) const;
};

// Value comparison of attribute values (attachments by contents).
bool attributeValuesEqual(const AttributeValue& a, const AttributeValue& b);

} // namespace platform
