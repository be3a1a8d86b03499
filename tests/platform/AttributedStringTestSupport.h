#pragma once

// Helpers of the text tests: readable failures for attributed strings (the text and each run's
// attributes), attributes of one value, and small pictures.

#include "platform/text/MutableAttributedString.h"

#include <ostream>

namespace platform {

inline void PrintTo(const AttributedString& text, std::ostream* out) {
    *out << '"' << text.string() << '"';
    text.enumerateAttributes(text.fullRange(), [&](const TextAttributes& a, Range r, bool&) {
        *out << "\n  [" << r.location << "+" << r.length << "]";
        if (a.font)
            *out << " font(" << a.font->family << "/" << a.font->face << " " << a.font->size
                 << (a.font->bold ? " bold" : "") << (a.font->italic ? " italic" : "") << ")";
        if (a.foregroundColor)
            *out << " fg(" << a.foregroundColor->redComponent() << "," << a.foregroundColor->greenComponent() << ","
                 << a.foregroundColor->blueComponent() << ")";
        if (a.backgroundColor)
            *out << " bg(" << a.backgroundColor->redComponent() << "," << a.backgroundColor->greenComponent() << ","
                 << a.backgroundColor->blueComponent() << ")";
        if (a.underlineStyle)
            *out << " underline(" << *a.underlineStyle << ")";
        if (a.strikethroughStyle)
            *out << " strike(" << *a.strikethroughStyle << ")";
        if (a.superscript)
            *out << " superscript(" << *a.superscript << ")";
        if (a.baselineOffset)
            *out << " baseline(" << *a.baselineOffset << ")";
        if (a.link)
            *out << " link(" << a.link->target << (a.link->isURL ? "" : ", string") << ")";
        if (a.fieldInstruction)
            *out << " field(" << *a.fieldInstruction << ")";
        if (a.attachment)
            *out << " attachment(" << a.attachment->fileName << ", " << a.attachment->type << ", "
                 << a.attachment->contents.length() << " bytes, " << a.attachment->width << "x" << a.attachment->height
                 << ")";
        if (a.paragraphStyle) {
            const ParagraphStyle& p = *a.paragraphStyle;
            *out << " paragraph(align " << static_cast<int>(p.alignment) << ", indents " << p.firstLineHeadIndent << "/"
                 << p.headIndent << "/" << p.tailIndent << ", tabs " << p.tabStops.size() << ", spacing "
                 << p.lineSpacing << "/" << p.paragraphSpacingBefore << "/" << p.paragraphSpacing << ", lines "
                 << p.lineHeightMultiple << "/" << p.minimumLineHeight << "/" << p.maximumLineHeight << ", lists "
                 << p.textLists.size() << ")";
        }
    });
}

inline void PrintTo(const MutableAttributedString& text, std::ostream* out) {
    PrintTo(static_cast<const AttributedString&>(text), out);
}

} // namespace platform

namespace texttest {

inline platform::TextAttributes with(platform::Attribute attribute, const platform::AttributeValue& value) {
    platform::TextAttributes a;
    a.setValue(attribute, value);
    return a;
}

// A 4 x 3 PNG.
inline platform::Data pngBytes() {
    static const uint8_t bytes[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                    0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x08, 0x02,
                                    0x00, 0x00, 0x00, 0x3b, 0x96, 0x39, 0x91, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44,
                                    0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x47, 0x0c, 0x38, 0x39,
                                    0x00, 0xf5, 0x31, 0x0b, 0xf5, 0x35, 0x7b, 0xfb, 0x82, 0x00, 0x00, 0x00, 0x00,
                                    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return platform::Data(bytes, sizeof bytes);
}

} // namespace texttest
