#pragma once

// Readable test failures for attributed strings: the text and each run's attributes.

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
