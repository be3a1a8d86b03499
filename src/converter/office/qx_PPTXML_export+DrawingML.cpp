/*
 * Turns text into DrawingML paragraphs and placeholder shapes for slides. Text arrives as a plain
 * string, an attributed string or RTF data, and _paragraphs picks the route: plain text is split
 * and written with fixed properties, attributed text goes paragraph by paragraph and attribute run
 * by attribute run. The result travels as XML text and is parsed into elements once it is wrapped
 * in a root that declares the namespaces. Links in attributed text also register a relationship
 * with the packager, so they need the slide document; without one they are left out.
 */
#include "converter/office/qx_PPTXML_export.h"

#include "converter/CVTUtilities.h"
#include "converter/office/QXPPTXMLPackager.h"
#include "converter/office/QXPPTXMLSupport.h"
#include "core/CLArray.h"
#include "core/CLAttributedString.h"
#include "core/CLColor.h"
#include "core/CLData.h"
#include "core/CLFont.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLRange.h"
#include "core/CLString.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace pptx;

namespace {

// Zero margin and indent plus buNone override the bullet and indentation that a body placeholder
// would otherwise inherit from its layout.
const char ParagraphProperties[] = "<a:pPr marL=\"0\" indent=\"0\"><a:buNone/></a:pPr>";
// U+2028 and U+2029 as UTF-8, three bytes each; the code below skips exactly three bytes when it
// meets one.
const char LineSeparator[] = "\xE2\x80\xA8";
const char ParagraphSeparator[] = "\xE2\x80\xA9";

// Splits plain text into paragraphs at CR LF, CR, LF and U+2029, keeping an empty last paragraph out.
std::vector<std::string> paragraphsOf(const std::string& text) {
    std::vector<std::string> paragraphs;
    std::string current;
    // True while characters have been read since the last paragraph end. It tells an unfinished
    // last paragraph from text that ended with a terminator.
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        open = true;
        // compare() clamps to the bytes that are left, so looking three bytes ahead near the end
        // of the text stays in range and simply does not match.
        const bool paragraphEnd = text[i] == '\n' || text[i] == '\r' || text.compare(i, 3, ParagraphSeparator) == 0;
        if (!paragraphEnd) {
            current += text[i];
            continue;
        }
        // CR LF counts as one end, so its LF is skipped here. U+2029 has two more bytes to skip;
        // the loop's own increment takes the third step.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else if (text[i] != '\r' && text[i] != '\n')
            i += 2;
        paragraphs.push_back(current);
        current.clear();
        open = false;
    }
    // "a\n" gives one paragraph, "a\n\nb" gives "a", "" and "b", and empty text gives none at all.
    if (open)
        paragraphs.push_back(current);
    return paragraphs;
}

// The runs of a paragraph: each line of it, a line separator becoming a line break.
std::string runs(const std::string& text, const std::string& properties, const char* breakProperties) {
    std::string xml;
    size_t start = 0;
    for (;;) {
        size_t separator = text.find(LineSeparator, start);
        std::string line = text.substr(start, separator == std::string::npos ? std::string::npos : separator - start);
        // Empty lines get no run, so two separators in a row become two breaks with nothing
        // between them. Text is escaped here, so callers pass it raw; properties and
        // breakProperties are inserted as they are and must already be XML.
        if (!line.empty())
            xml += "<a:r>" + properties + "<a:t xml:space=\"preserve\">" + escaped(line) + "</a:t></a:r>";
        if (separator == std::string::npos)
            break;
        xml += std::string("<a:br>") + breakProperties + "</a:br>";
        start = separator + 3;
    }
    return xml;
}

// Formats a colour component from 0 to 1 as two hex digits. The product is truncated, not rounded:
// 0.5 gives 127.5, then 127, then "7F", and 1.0 gives "FF". The mask limits the value to two
// digits, which is what the three-byte buffer can hold with its terminator.
std::string hex2(float component) {
    char text[3];
    std::snprintf(text, sizeof(text), "%02X", static_cast<unsigned>(static_cast<int>(component * 255) & 0xFF));
    return text;
}

} // namespace

// Chooses the conversion by the dynamic type of the text. A null object, an unknown type, or data
// that yields no RTF text sets *ok to false and returns an empty string. An empty plain string is
// different: it also returns an empty string, but *ok stays true, so callers must test the flag
// and not the result.
std::string qx_PPTXML_export::_paragraphs(XMLDocument* slide, CLObject* text, const std::string& type, bool* ok) {
    *ok = true;
    if (auto* string = dynamic_cast<CLString*>(text)) {
        std::string xml;
        // Body text gets an explicit size of 12 points (sz counts hundredths of a point); other
        // placeholder types carry no run properties and so keep the size of the layout.
        const bool body = type == "body";
        for (const std::string& paragraph : paragraphsOf(str(string))) {
            xml +=
                std::string("<a:p>") + ParagraphProperties +
                runs(paragraph, body ? "<a:rPr lang=\"en-US\" sz=\"1200\"/>" : "", body ? "<a:rPr sz=\"1200\"/>" : "") +
                "</a:p>";
        }
        return xml;
    }
    if (auto* attributed = dynamic_cast<CLAttributedString*>(text))
        return _attributedParagraphs(slide, attributed);
    auto* data = dynamic_cast<CLData*>(text);
    CLAttributedString* read = nullptr;
    // The RTF reader is tried just for data that starts with the RTF signature and has something
    // after it. An exception from the reader is treated like unreadable text.
    if (data && data->length() > 5 && std::string(static_cast<const char*>(data->bytes()), 5) == "{\\rtf") {
        try {
            read = CLAttributedString::alloc()->initWithRTFDocumentAttributes(data, nullptr);
        } catch (const std::exception&) {
            read = nullptr;
        }
    }
    if (!read || read->length() == 0) {
        if (read)
            read->release();
        *ok = false;
        return "";
    }
    // From here on the string belongs to the autorelease pool, so both returns below can use it
    // without releasing it.
    read->autorelease();
    CLRange range;
    // The attributes of the first character decide for the whole text. If it has none, the text is
    // sent through the plain string branch above, which adds the default body size.
    CLMutableDictionary* first = read->attributesAtIndexEffectiveRange(0, &range);
    if (first && first->count() > 0)
        return _attributedParagraphs(slide, read);
    return _paragraphs(slide, read->string(), type, ok);
}

// Splits at the same paragraph ends as paragraphsOf, but on the string's own character indexes,
// because attribute ranges are expressed in those and not in UTF-8 bytes. For "ab\r\nc" the ranges
// are (0, 4) and (4, 1).
std::string qx_PPTXML_export::_attributedParagraphs(XMLDocument* slide, CLAttributedString* text) {
    std::string xml;
    CLString* string = text->string();
    const uint64_t length = string->length();
    uint64_t start = 0;
    // Paragraphs end after LF, CR, CR LF or U+2029; each range keeps its terminator.
    for (uint64_t i = 0; i < length; ++i) {
        const CLUnichar c = string->characterAtIndex(i);
        if (c != '\n' && c != '\r' && c != 0x2029)
            continue;
        if (c == '\r' && i + 1 < length && string->characterAtIndex(i + 1) == '\n')
            ++i;
        xml += xmlText(pptx_attributedStringParagraphToDrawingML(slide, text, CLMakeRange(start, i + 1 - start)));
        start = i + 1;
    }
    // Text after the last terminator forms its own paragraph; a terminator at the very end adds no
    // empty one.
    if (start < length)
        xml += xmlText(pptx_attributedStringParagraphToDrawingML(slide, text, CLMakeRange(start, length - start)));
    return xml;
}

// Builds one paragraph by walking its range in steps of equal attributes. The range may include
// the terminator, which is stripped before the runs are written. The namespaces are declared on
// the paragraph so that it can be parsed on its own.
XMLElement* qx_PPTXML_export::pptx_attributedStringParagraphToDrawingML(XMLDocument* slide, CLAttributedString* text,
                                                                        CLRange range) {
    std::string xml = "<a:p" + namespaceDeclarations() + ">" + ParagraphProperties;
    CLString* string = text->string();
    uint64_t position = range.location;
    std::string endProperties;
    do {
        CLRange effective;
        CLMutableDictionary* attributes =
            position < text->length() ? text->attributesAtIndexEffectiveRange(position, &effective) : nullptr;
        // An attribute run can reach past the paragraph, so the step ends at whichever comes
        // first, the end of the run or the end of the range.
        uint64_t end = range.end();
        if (attributes && effective.length > 0 && effective.end() < end)
            end = effective.end();
        XMLElement* rPr = parseElement("<a:rPr" + namespaceDeclarations() + "/>");
        if (attributes && attributes->count() > 0)
            pptx_DrawingML_ApplyAttributes(slide, rPr, attributes);
        std::string properties = xmlText(rPr);
        std::string characters = str(string->substringWithRange(CLMakeRange(position, end - position)));
        std::string kept;
        // Joining the parts drops the terminators. "Hi\r\n" leaves "Hi", while a step that holds
        // nothing but the line end leaves an empty string.
        for (const std::string& part : paragraphsOf(characters))
            kept += part;
        // A step without visible text writes no run. Its properties are remembered so that an
        // empty paragraph can still keep its font and size.
        if (end == position || kept.empty()) {
            endProperties = properties;
        } else {
            xml += runs(kept, properties, properties.c_str());
        }
        // Without this exit an empty range would never advance.
        if (end == position)
            break;
        position = end;
    } while (position < range.end());
    // A paragraph without runs gets the remembered properties as endParaRPr, which sets the height
    // of an empty line. The element is renamed in the text: the opening name is replaced, and the
    // closing tag too if there are children. A self-closing element needs just the first step.
    if (!endProperties.empty() && xml.find("<a:r>") == std::string::npos) {
        const std::string open = "<a:rPr";
        xml += "<a:endParaRPr" + endProperties.substr(open.size());
        const std::string close = "</a:rPr>";
        if (xml.ends_with(close))
            xml.replace(xml.size() - close.size(), close.size(), "</a:endParaRPr>");
    }
    return parseElement(xml + "</a:p>");
}

// Translates the attributes that have a DrawingML counterpart; others are ignored. Plain values
// become XML attributes of rPr, while colour, font and link become child elements. The children
// are collected in the order fill, latin, hlinkClick, which the schema prescribes, so a new one
// has to be added at its proper place. setAttribute takes the value before the name.
void qx_PPTXML_export::pptx_DrawingML_ApplyAttributes(XMLDocument* slide, XMLElement* rPr, CLDictionary* attributes) {
    std::string children;
    if (auto* color = dynamic_cast<CLColor*>(attributes->objectForKey(CLForegroundColorAttributeName.clString()))) {
        children += "<a:solidFill><a:srgbClr val=\"" + hex2(color->redComponent()) + hex2(color->greenComponent()) +
                    hex2(color->blueComponent()) + "\"/></a:solidFill>";
    }
    if (auto* font = dynamic_cast<CLFont*>(attributes->objectForKey(CLFontAttributeName.clString()))) {
        if (font->traits() & CLFont::kBoldTrait)
            cvt::setAttribute(rPr, "1", "b");
        if (font->traits() & CLFont::kItalicTrait)
            cvt::setAttribute(rPr, "1", "i");
        // Sizes are in hundredths of a point: 12.5 points become 1250.
        cvt::setAttribute(rPr, std::to_string(static_cast<int>(std::lround(font->pointSize() * 100))).c_str(), "sz");
        children += "<a:latin typeface=\"" + escaped(str(font->fontName())) + "\"/>";
    }
    if (auto* underline = dynamic_cast<CLNumber*>(attributes->objectForKey(CLUnderlineStyleAttributeName.clString())))
        cvt::setAttribute(rPr, underline->intValue() ? "sng" : "none", "u");
    // The baseline is in thousandths of a percent, so each level shifts the text by 25%: 1 gives
    // 25000 (raised) and -1 gives -25000 (lowered).
    if (auto* superscript = dynamic_cast<CLNumber*>(attributes->objectForKey(CLSuperscriptAttributeName.clString())))
        cvt::setAttribute(rPr, std::to_string(superscript->intValue() * 25000).c_str(), "baseline");
    auto* link = dynamic_cast<CLString*>(attributes->objectForKey(CLLinkAttributeName.clString()));
    // The relationship is owned by the slide, and hlinkClick refers to it by id, so a link without
    // a slide cannot be written.
    if (slide && link && link->length() > 0) {
        CLString* rId = _packager->addRelationshipDocumentTargetMode("hyperlink", slide, link, "External");
        children += "<a:hlinkClick r:id=\"" + escaped(str(rId)) + "\"/>";
    }
    if (children.empty())
        return;
    // The collected children have no common root, so a throwaway element provides one along with
    // the namespaces. Copies go into rPr because the parsed children still belong to that element.
    XMLElement* wrapper = parseElement("<w" + namespaceDeclarations() + ">" + children + "</w>");
    CLArray* parsed = wrapper->children();
    for (size_t i = 0; i < parsed->count(); ++i) {
        auto* child = static_cast<XMLElement*>(parsed->objectAtIndex(i));
        rPr->addChild(child->copyElement()->autorelease());
    }
}

// Appends the converted paragraphs to an existing text body. On false the body is untouched; empty
// text returns true and adds nothing.
bool qx_PPTXML_export::pptx_textToDrawingML(XMLDocument* slide, CLObject* text, XMLElement* txBody, cl_string type) {
    bool ok = true;
    const std::string xml = _paragraphs(slide, text, cvt::text(type), &ok);
    if (!ok)
        return false;
    XMLElement* wrapper = parseElement("<p:txBody" + namespaceDeclarations() + ">" + xml + "</p:txBody>");
    CLArray* paragraphs = wrapper ? wrapper->children() : nullptr;
    for (size_t i = 0; paragraphs && i < paragraphs->count(); ++i) {
        auto* paragraph = static_cast<XMLElement*>(paragraphs->objectAtIndex(i));
        txBody->addChild(paragraph->copyElement()->autorelease());
    }
    return true;
}

// Builds a placeholder shape and fills the context with pointers to its parts. Those pointers
// refer into the returned tree and are valid as long as it is. If the text cannot be converted,
// the result is null, no shape id is used up and the element pointers are not set. The empty spPr
// lets the shape take its position from the layout until a rectangle is set.
XMLElement* qx_PPTXML_export::_presentation_sp(_presentation_sp_ctx* ctx) {
    bool ok = true;
    std::string paragraphs = _paragraphs(ctx->document, ctx->text, str(ctx->type), &ok);
    if (!ok)
        return nullptr;
    // A text body holds at least one paragraph.
    if (paragraphs.empty())
        paragraphs = "<a:p><a:endParaRPr/></a:p>";
    const std::string xml = "<p:sp" + namespaceDeclarations() + "><p:nvSpPr><p:cNvPr id=\"" +
                            std::to_string(_packager->nextShapeId()) + "\" name=\"" + escaped(str(ctx->name)) +
                            "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"" +
                            escaped(str(ctx->type)) + "\" idx=\"" + std::to_string(ctx->index) +
                            "\"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/>" + paragraphs +
                            "</p:txBody></p:sp>";
    XMLElement* sp = parseElement(xml);
    if (!sp)
        return nullptr;
    ctx->sp = sp;
    ctx->nvSpPr = sp->firstElementForName("p:nvSpPr");
    ctx->cNvPr = ctx->nvSpPr->firstElementForName("p:cNvPr");
    ctx->cNvSpPr = ctx->nvSpPr->firstElementForName("p:cNvSpPr");
    ctx->nvPr = ctx->nvSpPr->firstElementForName("p:nvPr");
    ctx->spPr = sp->firstElementForName("p:spPr");
    ctx->txBody = sp->firstElementForName("p:txBody");
    ctx->bodyPr = ctx->txBody->firstElementForName("a:bodyPr");
    ctx->lstStyle = ctx->txBody->firstElementForName("a:lstStyle");
    return sp;
}

// Wraps _presentation_sp for callers that want just the shape. The result has no parent yet and is
// null if the text has no usable form. A null document is allowed and drops the links of the text.
XMLElement* qx_PPTXML_export::textShapeWithString(CLObject* text, cl_string name, cl_string type, uint32_t index,
                                                  XMLDocument* document) {
    _presentation_sp_ctx ctx;
    ctx.text = text;
    ctx.name = clstr(cvt::text(name));
    ctx.type = clstr(cvt::text(type));
    ctx.index = index;
    ctx.document = document;
    return _presentation_sp(&ctx);
}
