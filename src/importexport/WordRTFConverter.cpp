/*
 * Converts attributed text to RTF for Word and reads such RTF back, carrying citations and
 * pictures across. A citation has three forms: a link in attributed text, a field in RTF, and
 * between them a bracketed plain-text marker that passes through the RTF writer and reader as
 * ordinary text. Writing turns links into markers, produces the RTF, then swaps markers for fields
 * and attachment groups for hex-coded PNG pictures. Reading runs the other way, so fields become
 * markers before parsing and markers become links after it. Searches in RTF work on text decoded
 * from CP1252 to UTF-8, which is encoded again at the end.
 */
#include "importexport/WordRTFConverter.h"

#include "utilities/QXCitations.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/text/RTFWriter.h"
#include "platform/text/StringEncoding.h"
#include "platform/text/TextAttachment.h"
#include "platform/text/TextUtilities.h"
#include "utilities/PlexmoraExtendedRTF.h"

#include <cstdio>
#include <map>
#include <vector>

using platform::AttributedString;
using platform::Data;
using platform::MutableAttributedString;
using platform::Range;

namespace {

// The marker holds no brace or backslash, the characters that RTF escapes, so it can be searched
// for in the same spelling on both sides of a conversion.
constexpr std::string_view MarkerStart = "[[[CITATION]::[";
constexpr std::string_view MarkerEnd = "]::[CITATION]]]";
constexpr std::string_view MarkerSeparator = "]::[";
// The end of the platform's attachment group: a closing brace, NOT SIGN and a closing brace.
constexpr std::string_view AttachmentEnd = "}\u00AC}";

// Gives the searches a UTF-8 string. The NOT SIGN, for instance, is the single byte 0xAC in CP1252
// but two bytes in AttachmentEnd, so undecoded RTF would not match it.
std::optional<std::string> fromCP1252(const Data& data) {
    return platform::decodeText(data.view(), "CP1252");
}

// Answers empty data when the encoding fails, so callers get no separate sign of failure.
Data toCP1252(const std::string& text) {
    return Data(platform::encodeText(text, "CP1252", true, nullptr, "?").value_or(std::string()));
}

std::string marker(const std::string& source, const std::string& info, const std::string& text) {
    return std::string(MarkerStart) + source + std::string(MarkerSeparator) + info + std::string(MarkerSeparator) +
           text + std::string(MarkerEnd);
}

// Answers at least one part, and neighbouring separators leave an empty one: "a]::[]::[b" gives
// "a", "" and "b". Marker::wellFormed relies on empty parts being kept.
std::vector<std::string> splitRTF(const std::string& text, std::string_view separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The byte range of a range that counts UTF-16 units of the UTF-8 text.
Range byteRange(const std::string& text, Range utf16) {
    // Both ends are found by converting the text back to UTF-8 and measuring it. In "é{" the brace
    // is at UTF-16 location 1, but at byte 2, since "é" takes two bytes.
    const std::u16string units = platform::utf8ToUtf16(text);
    const size_t start = platform::utf16ToUtf8(std::u16string_view(units).substr(0, utf16.location)).size();
    const size_t length = platform::utf16ToUtf8(std::u16string_view(units).substr(utf16.location, utf16.length)).size();
    return {start, length};
}

// The first marker of the text: its range and its three parts when they are well formed.
struct Marker {
    Range range;
    std::vector<std::string> parts;
    // The middle part, the info, may be empty, but a marker needs a source and a shown text. Shown
    // text that itself holds the separator gives more than three parts and fails here too.
    bool wellFormed() const { return parts.size() == 3 && !parts[0].empty() && !parts[2].empty(); }
};

std::optional<Marker> firstMarker(const std::string& text) {
    size_t start = text.find(MarkerStart);
    if (start == std::string::npos)
        return std::nullopt;
    size_t end = text.find(MarkerEnd, start + MarkerStart.size());
    // A start without an end is answered as the start alone with no parts. Callers then delete
    // just those characters, which keeps the text behind them and lets their loops move on.
    if (end == std::string::npos)
        return Marker{{start, MarkerStart.size()}, {}};
    // Start and end marker both contain the separator, so they are cut off before splitting.
    // "[[[CITATION]::[A]::[B]::[Smith]::[CITATION]]]" leaves "A]::[B]::[Smith", which gives
    // exactly three parts.
    const size_t inner = start + MarkerStart.size();
    return Marker{{start, end + MarkerEnd.size() - start}, splitRTF(text.substr(inner, end - inner), MarkerSeparator)};
}

std::string citationField(const Marker& found) {
    // \fldlock keeps Word from updating the field, and the user default leaves it out. The switch
    // before the info is written with two backslashes because a literal backslash is escaped in
    // RTF. Parts "A", "p1" and "Smith" give {\field\fldlock{\*\fldinst CITATION A \\p p1}{\fldrslt
    // Smith}}.
    const bool unlocked = platform::UserDefaults::standardUserDefaults().boolForKey(QXDisableCitationRTFLockKey);
    return std::string("{") + (unlocked ? "\\field" : "\\field\\fldlock") + "{\\*\\fldinst CITATION " + found.parts[0] +
           " \\\\p " + found.parts[1] + "}{\\fldrslt " + found.parts[2] + "}" + "}";
}

// Citation links to plain markers, from the start again after each change.
void citationsToMarkers(MutableAttributedString& text) {
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t index = 0; index < text.length();) {
            Range run;
            auto value = text.attributeAtIndex(platform::Attribute::Link, index, &run);
            const auto* link = std::get_if<platform::TextLink>(&value);
            if (!link || !link->isURL || !link->target.starts_with(std::string(QXCitationScheme) + ":")) {
                index = run.end();
                continue;
            }
            // A link that has the citation scheme but cannot be taken apart is deleted together
            // with its shown text.
            std::string source, info;
            if (getSourceUIDCitationUIDInfo(link->target, &source, nullptr, &info))
                text.replaceCharactersInRange(run, AttributedString(marker(source, info, text.substring(run))));
            else
                text.deleteCharactersInRange(run);
            // The replacement usually has another length than the run, so the index and run no
            // longer fit the text and the scan starts over.
            changed = true;
            break;
        }
    }
}

void removeLists(MutableAttributedString& text) {
    for (size_t index = 0; index < text.length();) {
        Range run;
        auto value = text.attributeAtIndex(platform::Attribute::ParagraphStyle, index, &run);
        if (auto* style = std::get_if<platform::ParagraphStyle>(&value); style && !style->textLists.empty()) {
            // The attribute value is a copy, so the changed style has to be set on the run again.
            // The length of the text stays the same, which is why this scan, unlike the one for
            // citations, can simply go on at the end of the run.
            platform::ParagraphStyle plain = *style;
            plain.textLists.clear();
            text.addAttribute(platform::Attribute::ParagraphStyle, plain, run);
        }
        index = run.end();
    }
}

std::string markersToFields(std::string rtf) {
    // Each round takes one marker out, and a malformed one is replaced by nothing, so the loop
    // ends when no start is left.
    while (auto found = firstMarker(rtf))
        rtf.replace(found->range.location, found->range.length, found->wellFormed() ? citationField(*found) : "");
    return rtf;
}

// The index after the brace that closes the group opening at `open`; escaped braces do not count.
size_t closingBrace(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
            continue;
        }
        if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            return i + 1;
    }
    return std::string::npos;
}

// Citation fields to markers in decoded RTF text; unreadable fields go.
std::string fieldsToMarkers(std::string text) {
    for (;;) {
        Range field = firstRangeOfRTFCitationTag(text);
        if (field.location == Range::NotFound)
            return text;
        // The tag search counts in UTF-16 units, while substr and replace below need bytes.
        field = byteRange(text, field);
        const std::string group = text.substr(field.location, field.length);
        std::string source, info, shown;
        std::string replacement;
        if (getUIDGetInfoGetText(group, &source, &info, &shown)) {
            // The shown text without its own group: "{\fldrslt <text>}".
            const std::string opening = "{\\fldrslt";
            // "{\fldrslt Smith 2001}" loses its opening and last brace, which leaves " Smith
            // 2001". The space only ends the control word and is no part of the text, so it goes
            // next.
            if (shown.starts_with(opening) && shown.ends_with("}"))
                shown = shown.substr(opening.size(), shown.size() - opening.size() - 1);
            if (!shown.empty() && shown.front() == ' ')
                shown.erase(0, 1);
            // An empty shown text still makes a marker here, but not a well-formed one, so
            // patchCitationsAsURLs removes it after parsing.
            replacement = marker(source, info, shown);
        }
        text.replace(field.location, field.length, replacement);
    }
}

std::optional<MutableAttributedString> readRTFDFiles(const std::map<std::string, Data>& files) {
    auto text = AttributedString::fromRTFDFiles(files);
    // Markers can become links only now, because a link is an attribute of the parsed text.
    if (text)
        patchCitationsAsURLs(*text);
    return text;
}

} // namespace

std::optional<Data> dataWithHexString(std::string_view text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        int value = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        // Everything that is not a hex digit is passed over, so line breaks and the closing braces
        // of a picture group may stay in the input: "4a\n0F}" gives the bytes 0x4A and 0x0F.
        if (value < 0)
            continue;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    // An odd number of digits leaves half a byte and refuses the whole input, whereas input
    // without digits gives empty data.
    if (high >= 0)
        return std::nullopt;
    return Data(std::move(bytes));
}

std::string hexStringWithData(const Data& data) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    text.reserve(data.size() * 2);
    for (uint8_t byte : data.span()) {
        // High half first and with leading zeros, so 0x0F becomes "0f" and dataWithHexString reads
        // the same bytes back.
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::optional<std::string> WordRTFTagForImage(const platform::Image& image, std::optional<platform::Size> shown) {
    Data png = image.pngRepresentation();
    if (png.empty())
        return std::nullopt;
    const int width = static_cast<int>(image.size().width);
    const int height = static_cast<int>(image.size().height);
    // The goal size is in twentieths of a point. An image of 100 by 50 gets \picwgoal2000 and
    // \pichgoal1000, and a shown width of 72.5 gives 1450. \picw and \pich keep the image's own
    // size in either case.
    const int goalWidth = shown ? static_cast<int>(std::lround(shown->width * 20)) : width * 20;
    const int goalHeight = shown ? static_cast<int>(std::lround(shown->height * 20)) : height * 20;
    char header[256];
    // The line break after \pngblip is needed: without it the first hex digits would be read as
    // the number belonging to that control word.
    std::snprintf(header, sizeof(header),
                  "{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0\\picw%d\\pich%d"
                  "\\picwgoal%d\\pichgoal%d\\pngblip\n",
                  width, height, goalWidth, goalHeight);
    return header + hexStringWithData(png) + "}";
}

Range rangeOfRTFImageTag(const std::string& rtf, const std::string& fileName) {
    // The name is escaped before the search, as names with special characters do not stand in the
    // RTF as they are. The RTF must be decoded already, since AttachmentEnd is UTF-8.
    const std::string start = "{{\\NeXTGraphic " + platform::RTFWriter::escapedText(platform::utf8ToUtf16(fileName));
    size_t at = rtf.find(start);
    if (at == std::string::npos)
        return {};
    size_t end = rtf.find(AttachmentEnd, at + start.size());
    if (end == std::string::npos)
        return {};
    return {at, end + AttachmentEnd.size() - at};
}

Range rangeOfWordRTFImage(const std::string& rtf) {
    // The \shppict form is looked for first so that its wrapper is replaced along with the picture
    // inside. It wins even over a plain \pict that stands earlier, so pictures are not necessarily
    // found in text order.
    std::string opening = "{\\*\\shppict{\\pict";
    size_t start = rtf.find(opening);
    if (start == std::string::npos) {
        opening = "{\\pict";
        start = rtf.find(opening);
    }
    if (start == std::string::npos)
        return {};
    size_t end = closingBrace(rtf, start);
    // An unclosed group gives only its opening. That holds no picture data, so
    // attributedStringFromWordRTFData removes it and its loop gets past it.
    if (end == std::string::npos)
        return {start, opening.size()};
    return {start, end - start};
}

std::optional<platform::Image> wordRTFImageFromRange(const std::string& rtf, Range range) {
    // The pattern also takes in control words that follow \pngblip directly, up to the first white
    // space, because their letters a to f and digits would otherwise be read as picture bytes. A
    // group without \pngblip gives no image.
    static const auto blip = platform::RegularExpression::withPattern("\\\\pngblip[a-zA-Z0-9\\\\]*(\r|\n| )");
    const std::string_view group = std::string_view(rtf).substr(range.location, range.length);
    auto match = blip->firstMatch(group);
    if (!match)
        return std::nullopt;
    auto bytes = dataWithHexString(group.substr(match->range().end()));
    if (!bytes || bytes->empty())
        return std::nullopt;
    return platform::Image::withData(*bytes);
}

Data patchRTFCitations(const Data& rtf) {
    auto text = fromCP1252(rtf);
    // RTF without citation fields is handed back byte for byte, sparing it the way through CP1252
    // and back.
    if (!text || firstRangeOfRTFCitationTag(*text).location == Range::NotFound)
        return rtf;
    return toCP1252(fieldsToMarkers(*text));
}

std::string patchedRTFStringByCitations(const Data& rtf) {
    // The opposite of patchRTFCitations: markers become fields. The result stays decoded so that
    // the caller can go on searching it, and if decoding fails the raw bytes are used as text.
    return markersToFields(fromCP1252(rtf).value_or(rtf.string()));
}

void patchCitationsAsURLs(MutableAttributedString& text) {
    for (;;) {
        const std::string plain = text.string();
        auto found = firstMarker(plain);
        if (!found)
            return;
        // The marker was found by bytes, but attributed text counts UTF-16 units. After a single
        // "é" the marker starts at byte 2 and at location 1.
        const Range range = {platform::utf8ToUtf16(std::string_view(plain).substr(0, found->range.location)).size(),
                             platform::utf8ToUtf16(plain.substr(found->range.location, found->range.length)).size()};
        std::optional<std::string> url;
        if (found->wellFormed())
            url = citationURLForSourceUIDCitationUIDInfo(found->parts[0], {}, found->parts[1]);
        // A malformed marker, or one that gives no URL, is deleted whole, so no marker syntax is
        // left for the reader to see.
        if (!url) {
            text.deleteCharactersInRange(range);
            continue;
        }
        platform::TextAttributes link;
        link.link = platform::TextLink{*url, true};
        text.replaceCharactersInRange(range, AttributedString(found->parts[2], link));
    }
}

std::optional<Data> wordRTFWithDocumentAttributes(const AttributedString& text,
                                                  const platform::DocumentAttributes& attributes) {
    MutableAttributedString copy(text);
    // Done on a copy, so the caller's text keeps its links and lists. Links must be markers before
    // writing, and fields can only be put in afterwards, since the writer would escape their
    // braces and backslashes as text.
    citationsToMarkers(copy);
    removeLists(copy);
    platform::RTFWriter::Output package = platform::RTFWriter::write(copy, copy.fullRange(), attributes, true);
    if (package.rtf.empty())
        return std::nullopt;
    std::string rtf = patchedRTFStringByCitations(package.rtf);
    for (const auto& [name, attachment] : package.files) {
        Range group = rangeOfRTFImageTag(rtf, name);
        if (group.location == Range::NotFound)
            continue;
        // An attachment that is missing or cannot be read as an image leaves no picture, and its
        // group is then removed from the RTF. Without a positive width and height the image's own
        // size is used.
        auto image = attachment ? platform::Image::withData(attachment->contents) : std::nullopt;
        std::optional<platform::Size> shown;
        if (attachment && attachment->width > 0 && attachment->height > 0)
            shown = platform::Size{attachment->width, attachment->height};
        auto picture = image ? WordRTFTagForImage(*image, shown) : std::nullopt;
        rtf.replace(group.location, group.length, picture.value_or(""));
    }
    return toCP1252(rtf);
}

std::optional<MutableAttributedString> attributedStringFromExtendedRTFData(const Data& data) {
    platform::DocumentReadingOptions options;
    options.documentType = platform::DocumentType::RTF;
    // Fields have to become markers in the bytes before parsing, so that source and info are still
    // there as text when the links are made.
    auto text = AttributedString::fromData(patchRTFCitations(data), options);
    if (text)
        patchCitationsAsURLs(*text);
    return text;
}

std::optional<MutableAttributedString> attributedStringFromWordRTFData(const Data& data) {
    auto decoded = fromCP1252(data);
    if (!decoded)
        return attributedStringFromExtendedRTFData(data);
    std::string rtf = *decoded;
    std::vector<platform::Image> pictures;
    // Each picture group is replaced by a reference to an attachment file, or by nothing when it
    // holds no readable PNG, so every round leaves one group fewer.
    for (Range group = rangeOfWordRTFImage(rtf); group.location != Range::NotFound; group = rangeOfWordRTFImage(rtf)) {
        auto image = wordRTFImageFromRange(rtf, group);
        std::string replacement;
        if (image) {
            char tag[128];
            // The number is the picture's place in the list, and the file names below are built
            // from the same number, which ties each reference to its image.
            std::snprintf(tag, sizeof(tag), "{{\\NeXTGraphic Picture%zu.png \\width%d \\height%d\n}", pictures.size(),
                          static_cast<int>(image->size().width) * 20, static_cast<int>(image->size().height) * 20);
            // The tag already closes the inner group, so only the NOT SIGN and the outer brace of
            // AttachmentEnd are added.
            replacement = std::string(tag) + std::string(AttachmentEnd.substr(1));
            pictures.push_back(*image);
        }
        rtf.replace(group.location, group.length, replacement);
    }
    // Without a usable picture the edited text is dropped and the original data is read instead.
    if (pictures.empty())
        return attributedStringFromExtendedRTFData(data);
    // Text and pictures are read together as an RTFD package. Encoding to CP1252 turns the NOT
    // SIGN back into a single byte, and the citation fields are replaced only after the pictures.
    std::map<std::string, Data> files{{"TXT.rtf", patchRTFCitations(toCP1252(rtf))}};
    for (size_t i = 0; i < pictures.size(); ++i)
        files["Picture" + std::to_string(i) + ".png"] = pictures[i].pngRepresentation();
    return readRTFDFiles(files);
}
