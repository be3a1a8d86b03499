#include "platform/text/TextAttributes.h"

#include "platform/foundation/Exception.h"

namespace platform {

namespace {

bool sameAttachment(const AttachmentRef& a, const AttachmentRef& b) {
    if (a == b)
        return true;
    return a && b && *a == *b;
}

template <typename T> void assign(std::optional<T>& member, const AttributeValue& value) {
    if (std::holds_alternative<std::monostate>(value)) {
        member.reset();
        return;
    }
    const T* typed = std::get_if<T>(&value);
    if (!typed)
        assertionFailure("Attribute value of the wrong kind");
    member = *typed;
}

template <typename T> AttributeValue valueOf(const std::optional<T>& member) {
    if (member)
        return *member;
    return std::monostate{};
}

bool equalExceptAttachment(const TextAttributes& a, const TextAttributes& b) {
    return a.font == b.font && a.foregroundColor == b.foregroundColor && a.backgroundColor == b.backgroundColor &&
           a.underlineStyle == b.underlineStyle && a.strikethroughStyle == b.strikethroughStyle &&
           a.baselineOffset == b.baselineOffset && a.superscript == b.superscript && a.link == b.link &&
           a.paragraphStyle == b.paragraphStyle && a.fieldInstruction == b.fieldInstruction;
}

} // namespace

bool TextAttributes::empty() const {
    return !font && !foregroundColor && !backgroundColor && !underlineStyle && !strikethroughStyle && !baselineOffset &&
           !superscript && !link && !attachment && !paragraphStyle && !fieldInstruction;
}

AttributeValue TextAttributes::value(Attribute attribute) const {
    switch (attribute) {
    case Attribute::Font:
        return valueOf(font);
    case Attribute::ForegroundColor:
        return valueOf(foregroundColor);
    case Attribute::BackgroundColor:
        return valueOf(backgroundColor);
    case Attribute::UnderlineStyle:
        return valueOf(underlineStyle);
    case Attribute::StrikethroughStyle:
        return valueOf(strikethroughStyle);
    case Attribute::BaselineOffset:
        return valueOf(baselineOffset);
    case Attribute::Superscript:
        return valueOf(superscript);
    case Attribute::Link:
        return valueOf(link);
    case Attribute::Attachment:
        if (attachment)
            return attachment;
        return std::monostate{};
    case Attribute::ParagraphStyle:
        return valueOf(paragraphStyle);
    case Attribute::FieldInstruction:
        return valueOf(fieldInstruction);
    }
    return std::monostate{};
}

void TextAttributes::setValue(Attribute attribute, const AttributeValue& value) {
    switch (attribute) {
    case Attribute::Font:
        return assign(font, value);
    case Attribute::ForegroundColor:
        return assign(foregroundColor, value);
    case Attribute::BackgroundColor:
        return assign(backgroundColor, value);
    case Attribute::UnderlineStyle:
        return assign(underlineStyle, value);
    case Attribute::StrikethroughStyle:
        return assign(strikethroughStyle, value);
    case Attribute::BaselineOffset:
        return assign(baselineOffset, value);
    case Attribute::Superscript:
        return assign(superscript, value);
    case Attribute::Link:
        return assign(link, value);
    case Attribute::Attachment:
        if (std::holds_alternative<std::monostate>(value)) {
            attachment.reset();
            return;
        }
        if (!std::holds_alternative<AttachmentRef>(value))
            assertionFailure("Attribute value of the wrong kind");
        attachment = std::get<AttachmentRef>(value);
        return;
    case Attribute::ParagraphStyle:
        return assign(paragraphStyle, value);
    case Attribute::FieldInstruction:
        return assign(fieldInstruction, value);
    }
}

void TextAttributes::add(const TextAttributes& other) {
    if (other.font)
        font = other.font;
    if (other.foregroundColor)
        foregroundColor = other.foregroundColor;
    if (other.backgroundColor)
        backgroundColor = other.backgroundColor;
    if (other.underlineStyle)
        underlineStyle = other.underlineStyle;
    if (other.strikethroughStyle)
        strikethroughStyle = other.strikethroughStyle;
    if (other.baselineOffset)
        baselineOffset = other.baselineOffset;
    if (other.superscript)
        superscript = other.superscript;
    if (other.link)
        link = other.link;
    if (other.attachment)
        attachment = other.attachment;
    if (other.paragraphStyle)
        paragraphStyle = other.paragraphStyle;
    if (other.fieldInstruction)
        fieldInstruction = other.fieldInstruction;
}

bool operator==(const TextAttributes& a, const TextAttributes& b) {
    return equalExceptAttachment(a, b) && sameAttachment(a.attachment, b.attachment);
}

bool TextAttributes::sameRunAs(const TextAttributes& other) const {
    return attachment == other.attachment && equalExceptAttachment(*this, other);
}

bool attributeValuesEqual(const AttributeValue& a, const AttributeValue& b) {
    if (a.index() != b.index())
        return false;
    if (auto* x = std::get_if<AttachmentRef>(&a))
        return sameAttachment(*x, std::get<AttachmentRef>(b));
    return a == b;
}

} // namespace platform
