#pragma once

#include "platform/foundation/Data.h"
#include "platform/graphics/Image.h"
#include "platform/text/DocumentAttributes.h"
#include "platform/text/MutableAttributedString.h"
#include "platform/text/Range.h"

#include <optional>
#include <string>

// "Word RTF": the RTF that office programs and the converter exchange for note and comment texts, with each
// picture embedded as a hexadecimal PNG group and each citation link as a CITATION field. The RTF is handled
// in code page 1252; texts below are that RTF decoded to UTF-8, and ranges in them count bytes.

// The user default that writes citation fields without \fldlock.
inline constexpr const char QXDisableCitationRTFLockKey[] = "QXDisableCitationRTFLock";

// The whole text as Word RTF: citation links become fields, list definitions are dropped (their markers
// stay), and every picture attachment becomes a PNG picture group. None when nothing can be written.
std::optional<platform::Data> wordRTFWithDocumentAttributes(const platform::AttributedString& text,
                                                            const platform::DocumentAttributes& attributes = {});
// Word RTF read back: picture groups become attachments "Picture<n>.png", citation fields citation links.
std::optional<platform::MutableAttributedString> attributedStringFromWordRTFData(const platform::Data& data);
// RTF read with citation fields as citation links.
std::optional<platform::MutableAttributedString> attributedStringFromExtendedRTFData(const platform::Data& data);
// Citation markers of the text replaced by citation links over their shown text.
void patchCitationsAsURLs(platform::MutableAttributedString& text);

// Hexadecimal digits (any case; every other character ignored) as bytes; none for an odd number of digits.
std::optional<platform::Data> dataWithHexString(std::string_view text);
std::string hexStringWithData(const platform::Data& data);
// The picture group of an image: its PNG form in hexadecimal with its size in points and twips.
// `shown`: the size in points the picture is shown at; its own size when none.
std::optional<std::string> WordRTFTagForImage(const platform::Image& image,
                                              std::optional<platform::Size> shown = std::nullopt);
// The attachment group "{{\NeXTGraphic <name> ...}¬}" that the platform's RTFD writer makes for a file.
platform::Range rangeOfRTFImageTag(const std::string& rtf, const std::string& fileName);
// The first picture group ("{\*\shppict{\pict" else "{\pict") up to its closing brace; the opening tag
// alone when the group does not close.
platform::Range rangeOfWordRTFImage(const std::string& rtf);
// The PNG picture of a group; none for another kind of picture or data that does not decode.
std::optional<platform::Image> wordRTFImageFromRange(const std::string& rtf, platform::Range range);

// Citation fields of RTF bytes replaced by citation markers; unreadable fields are removed.
platform::Data patchRTFCitations(const platform::Data& rtf);
// Citation markers of RTF bytes replaced by citation fields, as text.
std::string patchedRTFStringByCitations(const platform::Data& rtf);
