/*
 * Builds and reads the WordprocessingML fragments used to write maps to Word and to recover them.
 * Builders return detached elements, made node by node or by filling an XML template, and the
 * template-based ones return an empty element when the template is unavailable. Readers run XPath
 * queries relative to the element they are given and report absence through an optional, an empty
 * element or an empty list. Bookmarks connect the two sides: their names carry prefixes, sizes and
 * offsets that the readers test and split again. Picture data is resolved through the package
 * passed in, but link targets come from the global CurrentOfficePackage, which must be set before
 * paragraphs are converted.
 */
#include "officexml/WordElements.h"

#include "importexport/WordRTFConverter.h"
#include "officexml/CurrentOfficePackage.h"
#include "officexml/HSOfficePackage.h"
#include "officexml/OfficePackageConstants.h"
#include "officexml/OfficeXPath.h"
#include "officexml/QXExportXMLTemplateManager.h"
#include "officexml/QXIEOffice.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Font.h"
#include "platform/text/FontDescriptor.h"
#include "platform/text/ParagraphStyle.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <set>

using platform::AttributedString;
using platform::Color;
using platform::Data;
using platform::Font;
using platform::FontDescriptor;
using platform::Image;
using platform::MutableAttributedString;
using platform::ParagraphStyle;
using platform::Point;
using platform::Size;
using platform::TextAttributes;
using platform::TextLink;
using platform::TextList;
using platform::XMLDocument;
using platform::XMLDocumentTidyXML;
using platform::XMLElement;
using platform::XMLNode;
using platform::format;
using officexml::lastElement;
using officexml::lastString;
using officexml::nodes;

namespace {

// Counters for the whole process, raised before use, so the first id given out is 1001. They are
// not reset between exports and have no lock, so the builders using them must not run in parallel.
int32_t lastPictureId = 1000;
int32_t lastDrawingId = 1000;
int32_t commentId = 1000;

XMLElement wordElement(const char* name, std::initializer_list<std::pair<const char*, std::string>> attributes = {}) {
    XMLElement result(name);
    for (const auto& [attribute, value] : attributes)
        result.setAttribute(attribute, value);
    return result;
}

// Values are put into the template as text and the result is then parsed, so any value that can
// contain markup characters must be escaped by the caller; plain numbers need not be. A missing
// template gives an empty element.
XMLElement filledTemplate(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values) {
    auto text = QXExportXMLTemplateManager::sharedManager().templateNamed(name);
    if (!text)
        return {};
    return officexml::detachedRoot(officexml::filled(*text, values), XMLDocumentTidyXML);
}

std::string wordEscaped(const std::string& text) {
    return officexml::escaped(text);
}

// The failed flag lets a caller tell a query that could not be run from one that found nothing;
// both give an empty list.
std::vector<XMLElement> elementsOf(const XMLNode& context, const std::string& xpath, bool* failed = nullptr) {
    std::vector<XMLElement> result;
    for (const XMLNode& node : nodes(context, xpath, failed))
        if (node.isElement())
            result.push_back(node.asElement());
    return result;
}

std::optional<Data> partDataForRelationship(HSOfficePackage& package, const std::string& relationshipID) {
    // Relationship ids are local to a part, so this works just for ids found in the main document
    // part. A missing document, relationship or part data ends in nullopt.
    auto document = package.wordMainDocumentPart();
    auto target = document ? document->partForRelationshipID(relationshipID) : nullptr;
    if (!target)
        return std::nullopt;
    return target->data();
}

} // namespace

// ---- Documents and styles ----

XMLElement wordDocumentBodyElement(const XMLDocument& document) {
    return lastElement(document, "/w:document/w:body");
}

XMLElement wordStyleElementWithTypeStyleId(const XMLDocument& styles, const std::string& type, const std::string& styleId) {
    // Type and id are tested together because both identify a style. The values pass through
    // xpathLiteral() so that quotes in them cannot break the query.
    return lastElement(styles, "/w:styles/w:style [@w:type = " + officexml::xpathLiteral(type) +
                                   " and @w:styleId = " + officexml::xpathLiteral(styleId) + "]");
}

XMLElement wordStyleElementForHeadingLevel(const XMLDocument& styles, int level) {
    return wordStyleElementWithTypeStyleId(styles, "paragraph", "Heading" + std::to_string(level));
}

// Keeps numbering for headings 1 to level and removes it below. Level 3 strips Heading9 down to
// Heading4; level 0 or less strips all nine, with i >= 1 stopping the loop. From 9 up there is
// nothing to strip, since Word has nine heading levels.
void wordStyleSetNumberingForHeadingUpToLevel(const XMLDocument& styles, int level) {
    if (level > 8)
        return;
    for (int i = 9; i >= level + 1 && i >= 1; --i) {
        XMLElement style = wordStyleElementForHeadingLevel(styles, i);
        if (XMLElement numbering = style ? lastElement(style, "w:pPr/w:numPr") : XMLElement())
            numbering.detach();
    }
}

// ---- Builders ----

XMLElement wordFldSimpleWithInstrAttribute(const std::string& instruction, bool dirty) {
    // A dirty field tells Word to refresh its result when the document is opened. That matters
    // here because the field is written without any content.
    return wordElement("w:fldSimple", {{"w:instr", instruction}, {"w:dirty", dirty ? kXMLTrue : kXMLFalse}});
}

XMLElement wordTableOfContentsWithArguments(const std::string& switches, bool dirty) {
    return wordFldSimpleWithInstrAttribute("TOC " + switches, dirty);
}

XMLElement wordTOCForQXDocumentWithMaxLevel(int level) {
    // Level 3 gives TOC \o '1-3' \h \z: collect headings 1 to 3, make the entries links, and hide
    // page numbers in web view.
    return wordFldSimpleWithInstrAttribute(format("TOC \\o '1-%d' \\h \\z", level), true);
}

XMLElement wordTOCParagraphWithMaxLevel(int level) {
    return wordParagraphWithStyle(std::string("TOC1"), {wordTOCForQXDocumentWithMaxLevel(level)});
}

// The properties element is added before the contents because w:pPr has to be the first child of
// w:p. Empty nodes in contents are skipped, so a fragment that could not be built may be passed
// in. Without a style no w:pPr is written.
XMLElement wordParagraphWithStyle(const std::optional<std::string>& style, const std::vector<XMLNode>& contents) {
    XMLElement paragraph("w:p");
    if (style) {
        XMLElement properties("w:pPr");
        properties.addChild(wordElement("w:pStyle", {{"w:val", *style}}));
        paragraph.addChild(properties);
    }
    for (const XMLNode& content : contents)
        if (content)
            paragraph.addChild(content);
    return paragraph;
}

// Passes the content on unchecked, unlike wordParagraphWithStyle(), so callers must supply a real
// node.
XMLElement wordRunWithContent(const XMLNode& content) {
    XMLElement run("w:r");
    run.addChild(content);
    return run;
}

// The text is set as a node value instead of being parsed as markup, which is why it does not go
// through wordEscaped() as template values do.
XMLElement wordTypeWithString(const std::string& text) {
    XMLElement t("w:t");
    t.setStringValue(text);
    return t;
}

XMLElement wordAltChunkWithId(const std::string& relationshipID) {
    XMLElement chunk("w:altChunk");
    // The attribute is set with its namespace, since Word recognises r:id by the relationships
    // namespace and not by the prefix.
    chunk.setAttribute("r:id", relationshipID, kNamespaceR);
    return chunk;
}

// Start, end and reference run belong together through one id, which must also be that of the
// entry in the comments part.
XMLElement commentRangeStartWithId(int identifier) {
    return wordElement("w:commentRangeStart", {{"w:id", std::to_string(identifier)}});
}

XMLElement commentRangeEndWithId(int identifier) {
    return wordElement("w:commentRangeEnd", {{"w:id", std::to_string(identifier)}});
}

XMLElement commentReferenceRunWithId(int identifier) {
    return wordRunWithContent(wordElement("w:commentReference", {{"w:id", std::to_string(identifier)}}));
}

// Word pairs start and end by id, whereas the name is what fields and the readers below refer to.
XMLElement bookmarkStartWithIdName(int identifier, const std::string& name) {
    return wordElement("w:bookmarkStart", {{"w:id", std::to_string(identifier)}, {"w:name", name}});
}

XMLElement bookmarkStartWithId(int identifier) {
    return bookmarkStartWithIdName(identifier, format("Bookmark_%d", identifier));
}

XMLElement bookmarkEndWithId(int identifier) {
    return wordElement("w:bookmarkEnd", {{"w:id", std::to_string(identifier)}});
}

// Each call draws a new bookmark id. Path, tip and text are separate values, so the visible text
// can differ from the target.
XMLElement hyperlinkParagraphWithBookmarkName(const std::string& bookmarkName, const std::string& path,
                                              const std::string& tip, const std::string& text) {
    return filledTemplate("WordHyperlinkTemplate.xml",
                          {{"__HYPERLINK_BOOKMARK_ID__", std::to_string(QXIEOffice::generateBookmarkId())},
                           {"__HYPERLINK_BOOKMARK_NAME__", wordEscaped(bookmarkName)},
                           {"__HYPERLINK_PATH__", wordEscaped(path)},
                           {"__HYPERLINK_TIP__", wordEscaped(tip)},
                           {"__HYPERLINK_TEXT__", wordEscaped(text)}});
}

XMLElement branchConnectionElementWithTargetBranchUid(const std::string& targetUid, const std::string& title,
                                                      const std::string& offset) {
    // Two bookmarks are involved and each needs its own id: a serves the first, as id and as
    // number, and b the one tied to the connection offset.
    std::string a = std::to_string(QXIEOffice::generateBookmarkId());
    std::string b = std::to_string(QXIEOffice::generateBookmarkId());
    return filledTemplate("WordBranchConnection.xml", {{"__BOOKMARK_ID__", a},
                                                       {"__BOOKMARK_NUMBER__", a},
                                                       {"__TARGET_BRANCH_UID__", wordEscaped(targetUid)},
                                                       {"__TARGET_BRANCH_TITLE__", wordEscaped(title)},
                                                       {"__CONNECTION_BOOKMARK_ID__", b},
                                                       {"__CONNECTION_OFFSET__", wordEscaped(offset)}});
}

// Returns the size in EMU for an image scaled to the limits with its proportions kept. The area
// limit applies to images taller than wide: 400 x 900 with a limit of 90000 has ratio 0.444, so w
// = sqrt(40000) = 200 and h = 450. An area limit of 0 or less is ignored, while both sides of
// maxImageSize must be above 0 because they are divisors.
Size wordImageExtent(Size pixels, float maxImageArea, Size maxImageSize, float dpi) {
    float w = float(pixels.width), h = float(pixels.height);
    if (maxImageArea > 0 && h > w && w * h > maxImageArea) {
        float ratio = w / h;
        w = std::sqrt(maxImageArea * ratio);
        h = w / ratio;
    }
    // The side that overshoots more decides. 2000 x 1000 in 500 x 400 gives factors 4 and 2.5, so
    // both sides are divided by 4, giving 500 x 250. A factor of 1 or less changes nothing, so
    // small images are not enlarged.
    float factor = std::max(w / float(maxImageSize.width), h / float(maxImageSize.height));
    if (factor > 1.0f) {
        w /= factor;
        h /= factor;
    }
    return {double(std::lround(QXIEOffice::emuFromPixelForDpi(w, dpi))),
            double(std::lround(QXIEOffice::emuFromPixelForDpi(h, dpi)))};
}

XMLElement wordDocumentImageWithRelationshipId(const std::string& relationshipID, const std::string& description,
                                               const std::string& name, HSOfficePackagePart& imagePart,
                                               float maxImageArea, Size maxImageSize, const std::string& bookmarkName,
                                               float dpi) {
    // The size is read from the bytes stored in the part. If they are absent or cannot be decoded
    // it stays at its default, and the paragraph is built all the same.
    Size pixels;
    if (const auto& bytes = imagePart.data())
        if (auto image = Image::withData(*bytes))
            pixels = image->size();
    Size extent = wordImageExtent(pixels, maxImageArea, maxImageSize, dpi);
    // The extents are cast to integers because std::to_string on a double would write decimals
    // such as "100.000000", and these attributes take whole numbers.
    XMLElement document = filledTemplate("ImageTemplate.xml",
                                         {{"__IMAGE_BOOKMARK_NAME__", wordEscaped(bookmarkName)},
                                          {"__IMAGE_NAME__", wordEscaped(name)},
                                          {"__IMAGE_DESCRIPTION__", wordEscaped(description)},
                                          {"__IMAGE_WIDTH__", std::to_string(int64_t(extent.width))},
                                          {"__IMAGE_HEIGHT__", std::to_string(int64_t(extent.height))},
                                          {"__IMAGE_RELATIONSHIP_ID__", wordEscaped(relationshipID)},
                                          {"__PICTURE_OBJECT_ID__", std::to_string(++lastPictureId)},
                                          {"__DRAWING_OBJECT_ID__", std::to_string(++lastDrawingId)},
                                          {"__IMAGE_BOOKMARK_ID__", std::to_string(QXIEOffice::generateBookmarkId())}});
    // The template is a whole document of which a single paragraph is wanted. It is detached so
    // that the caller can insert it into another tree.
    XMLElement paragraph = document ? lastElement(document, "w:body/w:p") : XMLElement();
    if (paragraph)
        paragraph.detach();
    return paragraph;
}

// Appends a comment to this part and returns its id. The id is used up and returned even when the
// part has no XML to store the comment in.
int HSOfficePackagePart::addCommentWithText(const std::string& text) {
    const int identifier = ++commentId;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    // Local time without a zone; the result is 19 characters long, which fits the buffer with its
    // terminator.
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    XMLElement comments = filledTemplate("CommentTemplate.xml", {{"__COMMENT_AUTHOR__", ""},
                                                                 {"__COMMENT_DATE_TIME__", date},
                                                                 {"__COMMENT_INITIALS__", ""},
                                                                 {"__COMMENT_TEXT__", wordEscaped(text)},
                                                                 {"__COMMENT_ID__", std::to_string(identifier)}});
    XMLDocument xml = XMLPartDocument();
    XMLElement root = xml ? xml.rootElement() : XMLElement();
    if (!xml)
        return identifier;
    // The template wraps the comment in a root element, so its first child element is taken out
    // and moved under the root of the real comments part.
    if (root && comments && !comments.childElements().empty()) {
        XMLElement comment = comments.childElements().front();
        comment.detach();
        root.addChild(comment);
    }
    // Saved after every comment, as the next call reads the part's XML afresh and must find this
    // entry in it.
    setXMLPartDocument(xml);
    return identifier;
}

// ---- Readers ----

std::optional<std::string> styleNameOfWordParagraph(const XMLElement& paragraph) {
    // Direct properties of the paragraph are read; the value is the style id, such as "Heading2",
    // not the name shown in Word.
    return lastString(paragraph, "w:pPr/w:pStyle[@w:val]/@w:val");
}

std::optional<std::string> styleNameOfSpecialParagraph(const XMLElement& paragraph) {
    // Reads the character style of the paragraph's own runs, and the last one found wins.
    return lastString(paragraph, "w:r/w:rPr/w:rStyle[@w:val]/@w:val");
}

// Returns the starts of the bookmarks that enclose or touch the element: the start lies before it
// or is its child, and the matching end lies after it or is its child. A bookmark opened two
// paragraphs above and closed below is included, one closed above is not. Nullopt covers both a
// failed query and no match. Both queries range over the whole document, so calls are costly in
// long texts.
std::optional<std::vector<XMLElement>> bookmarks(const XMLElement& paragraph) {
    bool failed = false;
    auto starts = elementsOf(paragraph, "preceding::w:bookmarkStart", &failed);
    if (failed)
        return std::nullopt;
    auto ends = elementsOf(paragraph, "following::w:bookmarkEnd", &failed);
    if (failed)
        return std::nullopt;
    // The preceding and following axes leave out descendants, so bookmark elements directly inside
    // the element have to be added separately.
    for (const XMLElement& end : paragraph.elementsForName("w:bookmarkEnd"))
        ends.push_back(end);
    for (const XMLElement& start : paragraph.elementsForName("w:bookmarkStart"))
        starts.push_back(start);
    if (starts.empty() || ends.empty())
        return std::nullopt;
    // Collecting the end ids in a set keeps the pairing below from comparing each start with each
    // end.
    std::set<std::string> endIds;
    for (const XMLElement& end : ends)
        endIds.insert(end.attributeValue("w:id").value_or(""));
    std::vector<XMLElement> selected;
    for (const XMLElement& start : starts)
        if (endIds.contains(start.attributeValue("w:id").value_or("")))
            selected.push_back(start);
    if (selected.empty())
        return std::nullopt;
    return selected;
}

std::optional<std::string> bookmarkName(const XMLElement& bookmarkStart) {
    return bookmarkStart.attributeValue("w:name");
}

// True if any enclosing bookmark has a name starting with the no-import prefix; rfind(prefix, 0)
// == 0 is a starts-with test. Text so marked is left out on import.
bool _qx_wml_hasSkipBookmark(const XMLElement& element) {
    auto enclosing = bookmarks(element);
    if (!enclosing)
        return false;
    return std::any_of(enclosing->begin(), enclosing->end(), [](const XMLElement& start) {
        return bookmarkName(start).value_or("").rfind(QXWord_BOOKMARK_TEXT_NO_IMPORT_PREFIX, 0) == 0;
    });
}

// Joins the text of the paragraph's direct runs. Text inside w:hyperlink is not reached by this
// path, whereas attributedStringOfWordParagraph() includes it.
std::string stringOfWordParagraph(const XMLElement& paragraph) {
    std::string text;
    for (const XMLElement& t : elementsOf(paragraph, "w:r/w:t"))
        if (!_qx_wml_hasSkipBookmark(t))
            text += t.stringValue();
    return text;
}

namespace {

std::string trimmed(const std::string& text, const char* characters) {
    // Nothing but trimmed characters, or no text, gives an empty string; past this check the
    // search from the end is sure to find a character.
    size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

// Looks at the first field instruction of the paragraph alone and returns it whole if it contains
// the field word anywhere, so callers still have to check for the part they need.
std::optional<std::string> firstInstruction(const XMLElement& paragraph, const char* field) {
    auto instructions = nodes(paragraph, "w:r/w:instrText");
    if (instructions.empty())
        return std::nullopt;
    std::string text = instructions.front().stringValue();
    if (text.find(field) == std::string::npos)
        return std::nullopt;
    return text;
}

} // namespace

// Takes everything after the \o switch, which in a HYPERLINK field introduces the screen tip, and
// not the address before it. From HYPERLINK "x" \o "a b" it returns a b. Fields without \o give
// nullopt.
std::optional<std::string> hyperlink(const XMLElement& paragraph) {
    auto text = firstInstruction(paragraph, "HYPERLINK");
    if (!text)
        return std::nullopt;
    size_t at = text->find("\\o");
    if (at == std::string::npos || at + 2 >= text->size())
        return std::nullopt;
    // Blanks go first because they surround the quotes; trimming the quotes first would find none
    // at the ends.
    std::string link = trimmed(trimmed(text->substr(at + 2), " \t\r\n"), "\"'");
    if (link.empty())
        return std::nullopt;
    return link;
}

std::optional<std::string> connectionTargetUid(const XMLElement& paragraph) {
    auto text = firstInstruction(paragraph, "REF");
    if (!text)
        return std::nullopt;
    size_t at = text->find(QXWord_BOOKMARK_BRANCH_RELATION_TARGET_PREFIX);
    if (at == std::string::npos)
        return std::nullopt;
    // The uid runs to the next space or the end of the text and keeps its prefix. With P_ as the
    // prefix, REF P_12 \h gives P_12.
    size_t end = text->find(' ', at);
    return text->substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool hasComments(const XMLElement& paragraph) {
    // Finds references in runs directly under the paragraph, which is where
    // commentReferenceRunWithId() results are placed on export.
    return !nodes(paragraph, "w:r/w:commentReference/@w:id").empty();
}

// In WordprocessingML an on/off property without w:val means on, so a missing value is not false.
// The cast to unsigned char is needed as toupper is undefined for negative values.
bool wml_isFalse(const XMLElement& element) {
    auto value = element.attributeValue("w:val");
    if (!value)
        return false;
    std::string upper = *value;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return upper == "0" || upper == "OFF" || upper == "FALSE";
}

// Reads hex digits up to the first other character and uses the lowest 24 bits as red, green and
// blue. FF8000 gives 1.0, 128/255 and 0. Empty text gives black.
Color colorFromHexString(const std::string& text) {
    uint32_t value = 0;
    for (unsigned char c : text) {
        int digit = std::isdigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (digit < 0)
            break;
        value = (value << 4) | uint32_t(digit);
    }
    return Color::rgb(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1.0);
}

// Translates run properties into text attributes. Where a property occurs more than once the last
// one counts, and properties not present leave their attribute unset.
TextAttributes _qx_wml_rPr_attributes(const XMLElement& properties) {
    TextAttributes attributes;
    auto last = [&](const char* name) {
        auto found = properties.elementsForName(name);
        return found.empty() ? XMLElement() : found.back();
    };
    if (XMLElement color = last("w:color"); color && color.attributeValue("w:val"))
        attributes.foregroundColor = colorFromHexString(*color.attributeValue("w:val"));
    XMLElement size = last("w:sz"), italic = last("w:i"), bold = last("w:b"), fonts = last("w:rFonts");
    bool hasSize = size && size.attributeValue("w:val"), hasFamily = fonts && fonts.attributeValue("w:ascii");
    // A font is set when at least one of size, italic, bold or family is given. What the run does
    // not state is filled from the system font, because a descriptor has to be complete.
    if (hasSize || italic || bold || hasFamily) {
        Font system = Font::systemFont();
        FontDescriptor font{system.familyName(), "", Font::systemFontSize(), false, false};
        if (hasFamily)
            font.family = *fonts.attributeValue("w:ascii");
        // w:sz counts half points, so 24 becomes 12. The result is kept at 6 or more, which also
        // covers a value that is not a number.
        if (hasSize)
            font.size = std::max(double(std::atoi(size.attributeValue("w:val")->c_str()) / 2), 6.0);
        if (bold)
            font.bold = !wml_isFalse(bold);
        if (italic)
            font.italic = !wml_isFalse(italic);
        attributes.font = font;
    }
    if (XMLElement vertical = last("w:vertAlign")) {
        // The optional is compared with a string, so an absent w:val equals neither word and
        // leaves the text on the baseline.
        auto value = vertical.attributeValue("w:val");
        if (value == std::string("superscript"))
            attributes.superscript = 1;
        else if (value == std::string("subscript"))
            attributes.superscript = -1;
    }
    if (XMLElement underline = last("w:u"); underline && underline.attributeValue("w:val")) {
        const std::string value = *underline.attributeValue("w:val");
        if (value == "single")
            attributes.underlineStyle = 1;
        else if (value == "thick")
            attributes.underlineStyle = 2;
        else if (value == "double")
            attributes.underlineStyle = 9;
        // The platform's text attributes have no underline colour, so "w:color" of "w:u" is not read.
    }
    return attributes;
}

// Works on the global CurrentOfficePackage, as the paragraph readers have no package parameter. If
// it is not set, links keep their text but lose their target.
std::optional<std::string> _qx_wml_linkTextForId(const std::string& relationshipID) {
    if (!CurrentOfficePackage)
        return std::nullopt;
    auto document = CurrentOfficePackage->wordDocumentPart();
    auto relationship = document ? document->relationshipForID(relationshipID) : nullptr;
    if (!relationship)
        return std::nullopt;
    return relationship->targetPath();
}

// Walks the direct children in order and appends their text with its formatting; children inside a
// no-import bookmark are skipped. It calls itself for w:hyperlink, whose runs are laid out like
// those of a paragraph.
MutableAttributedString attributedStringOfWordParagraph(const XMLElement& paragraph) {
    MutableAttributedString text;
    std::optional<TextList> list;
    for (const XMLElement& child : paragraph.childElements()) {
        if (_qx_wml_hasSkipBookmark(child))
            continue;
        const std::string name = child.name();
        if (name == "w:r") {
            auto texts = child.elementsForName("w:t");
            if (texts.empty())
                continue;
            auto properties = child.elementsForName("w:rPr");
            text.appendString(texts.back().stringValue(),
                              properties.empty() ? TextAttributes() : _qx_wml_rPr_attributes(properties.back()));
        } else if (name == "w:hyperlink") {
            MutableAttributedString inner = attributedStringOfWordParagraph(child);
            if (inner.empty())
                continue;
            // The position is noted before appending so that the link covers the new text alone:
            // with 5 characters present and 4 added, the range is {5, 4}. A hyperlink without
            // r:id, or with an unresolved one, stays plain text.
            size_t start = text.length();
            text.appendAttributedString(inner);
            if (auto id = child.attributeValue("r:id"))
                if (auto target = _qx_wml_linkTextForId(*id)) {
                    TextAttributes link;
                    link.link = TextLink{*target, true};
                    text.addAttributes(link, {start, inner.length()});
                }
        } else if (name == "w:pPr") {
            // Any numbered or bulleted paragraph is read as a disc list whose count starts at 1;
            // the numbering definition itself is not consulted.
            if (!child.elementsForName("w:numPr").empty() && !list)
                list = TextList{"{disc}", 0, 1};
        }
    }
    // Handled after the loop, since the style must cover the finished text and the marker goes in
    // front of it. An existing paragraph style is extended instead of replaced. The inserted
    // marker brings its own attributes, so an empty list item gets one as well.
    if (list) {
        ParagraphStyle style = text.length() > 0 && text.attributesAtIndex(0).paragraphStyle
                                   ? *text.attributesAtIndex(0).paragraphStyle
                                   : ParagraphStyle();
        style.textLists = {*list};
        TextAttributes paragraphAttributes;
        paragraphAttributes.paragraphStyle = style;
        if (text.length() > 0)
            text.addAttributes(paragraphAttributes, text.fullRange());
        text.insertAttributedString(AttributedString("\t" + list->markerForItemNumber(1) + "\t", paragraphAttributes), 0);
    }
    return text;
}

namespace {

// XPath can resolve a prefix only if it is declared in scope, and a document need not declare
// these on the outer elements. The declaration is added to the queried element itself, so reading
// changes the tree. Prefixes must exist in officeNamespaces(), as at() throws otherwise.
void declareIfMissing(const XMLElement& element, std::initializer_list<const char*> prefixes) {
    XMLElement target = element;
    for (const char* prefix : prefixes) {
        auto found = target.nodesForXPath(std::string("namespace::") + prefix);
        if (!found || found->empty())
            target.addNamespace(prefix, officexml::officeNamespaces().at(prefix));
    }
}

} // namespace

std::vector<XMLElement> pictureNodes(const XMLElement& element) {
    declareIfMissing(element, {"pic"});
    return elementsOf(element, "descendant::pic:pic");
}

std::optional<Data> pictureDataForWordPackage(const XMLElement& picture, HSOfficePackage& package) {
    declareIfMissing(picture, {"a", "pic"});
    // r:embed holds a relationship id, not a file name, so the bytes have to be fetched through
    // the package.
    auto id = lastString(picture, "pic:blipFill/a:blip/@r:embed");
    return id ? partDataForRelationship(package, *id) : std::nullopt;
}

std::optional<std::string> pictureName(const XMLElement& picture) {
    declareIfMissing(picture, {"a", "pic"});
    return lastString(picture, "pic:nvPicPr/pic:cNvPr/@name");
}

std::optional<std::string> pictureDescription(const XMLElement& picture) {
    declareIfMissing(picture, {"a", "pic"});
    return lastString(picture, "pic:nvPicPr/pic:cNvPr/@descr");
}

std::optional<Data> branchImageDataForWordPackage(const XMLElement& paragraph, HSOfficePackage& package) {
    declareIfMissing(paragraph, {"a", "pic"});
    auto id = lastString(paragraph, ".//a:graphic/a:graphicData/pic:pic/pic:blipFill/a:blip/@r:embed");
    // Falls back to the older VML form, w:pict with v:imagedata, when no DrawingML picture is
    // found.
    if (!id)
        id = lastString(paragraph, "w:r/w:pict/v:shape/v:imagedata/@r:id");
    return id ? partDataForRelationship(package, *id) : std::nullopt;
}

std::optional<std::string> branchImageName(const XMLElement& paragraph) {
    declareIfMissing(paragraph, {"a", "pic"});
    return lastString(paragraph, ".//a:graphic/a:graphicData/pic:pic/pic:nvPicPr/pic:cNvPr/@name");
}

std::optional<std::string> branchImageDescription(const XMLElement& paragraph) {
    declareIfMissing(paragraph, {"a", "pic"});
    return lastString(paragraph, ".//a:graphic/a:graphicData/pic:pic/pic:nvPicPr/pic:cNvPr/@descr");
}

// Accepts either an element with w:altChunk children or a chunk itself, the form the export puts
// into the body. Chunks without readable RTF are skipped, so the result can be shorter than the
// number of chunks.
std::vector<MutableAttributedString> attachedTextNotesForWordPackage(const XMLElement& element,
                                                                     HSOfficePackage& package) {
    std::vector<XMLElement> chunks = element.elementsForName("w:altChunk");
    if (chunks.empty() && element.name() == "w:altChunk")
        chunks.push_back(element);
    std::vector<MutableAttributedString> notes;
    for (const XMLElement& chunk : chunks) {
        auto id = chunk.attributeValue("r:id");
        auto data = id ? partDataForRelationship(package, *id) : std::nullopt;
        if (auto text = data ? attributedStringFromWordRTFData(*data) : std::nullopt)
            notes.push_back(std::move(*text));
    }
    return notes;
}

// Searches the following siblings for a paragraph with a branch image bookmark. The next Title or
// Heading begins another branch, so the search stops there and returns an empty element; otherwise
// a branch could take over its neighbour's picture.
XMLElement getBranchImageElementForBranchParagraphElement(const XMLElement& paragraph) {
    XMLNode parent = paragraph.parent();
    if (!parent)
        return {};
    auto siblings = parent.children();
    for (size_t i = paragraph.index() + 1; i < siblings.size(); ++i) {
        if (!siblings[i].isElement())
            continue;
        XMLElement sibling = siblings[i].asElement();
        std::string style = styleNameOfWordParagraph(sibling).value_or("");
        if (style == "Title" || style.rfind("Heading", 0) == 0)
            return {};
        if (lastString(sibling, "w:bookmarkStart/@w:name").value_or("").rfind(QXWord_BOOKMARK_IMAGE_BRANCH_PREFIX, 0) == 0)
            return sibling;
    }
    return {};
}

// "Heading3" gives 3. A bare "Heading" or any other style gives -1, and a suffix that does not
// start with a number, as in "HeadingX", gives 9.
int branchLevelFromHeadingStyle(const std::string& style) {
    if (style.size() <= 7 || style.compare(0, 7, "Heading") != 0)
        return -1;
    int value = std::atoi(style.c_str() + 7);
    return value == 0 ? 9 : value;
}

namespace {

// Splits at each underscore and keeps empty fields, so positions stay fixed: "a__b" gives "a", ""
// and "b". Even an empty name yields one field.
std::vector<std::string> wordFields(const std::string& name) {
    std::vector<std::string> result;
    size_t start = 0;
    while (true) {
        size_t underscore = name.find('_', start);
        result.push_back(name.substr(start, underscore - start));
        if (underscore == std::string::npos)
            return result;
        start = underscore + 1;
    }
}

} // namespace

// Reads x and y from fields 4 and 5, counted from 0. The positions assume a prefix with one
// underscore: A_B_640_480_12_-7_id gives (12, -7). Unknown prefixes and names with fewer than six
// fields give a default point, and a field that is not a number reads as 0.
Point HSWordUtility::offsetFromBookmark(const std::string& name) {
    for (const char* prefix : {QXWord_BOOKMARK_IMAGE_BRANCH_PREFIX, QXWord_BOOKMARK_IMAGE_FLOATING_PREFIX,
                               QXWord_BOOKMARK_IMAGE_ATTACHED_PREFIX, QXWord_BOOKMARK_COMMENT_FLOATING_PREFIX,
                               QXWord_BOOKMARK_BRANCH_CONNECTION_PREFIX})
        if (name.rfind(prefix, 0) == 0) {
            auto f = wordFields(name);
            if (f.size() > 5)
                return {double(std::atoll(f[4].c_str())), double(std::atoll(f[5].c_str()))};
            return {};
        }
    return {};
}

// Connections alone have a second offset. It occupies fields 2 and 3, where picture names hold
// width and height, hence the check of the prefix first.
Point HSWordUtility::offset2FromBookmark(const std::string& name) {
    if (name.rfind(QXWord_BOOKMARK_BRANCH_CONNECTION_PREFIX, 0) != 0)
        return {};
    auto f = wordFields(name);
    if (f.size() <= 5)
        return {};
    return {double(std::atoll(f[2].c_str())), double(std::atoll(f[3].c_str()))};
}
