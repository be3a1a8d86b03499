#pragma once

#include "platform/foundation/Data.h"
#include "platform/foundation/Error.h"
#include "platform/xml/XMLDocument.h"
#include "platform/xml/XMLElement.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

// The Windows edition's object storage (a bare object stream or one wrapped in a repository) as an XML tree
// and back. Every object is an element named by its storage label with a "guid" attribute; every property is
// a child element "<type letter>_<name>" holding its value in one attribute; objects are nested under their
// owners and every reference is annotated with the label of its target ("target").

inline constexpr char QXPSEConverterErrorDomain[] = "QXPSEConverter";
// The type letters by stream code 0 to 8.
inline constexpr char QXPSETypeLetters[] = "ldcsvbwfq";

// An error of the converter's domain, code -1, with the message as its failure reason (never empty).
platform::Error pseError(const std::string& message);

// The XML form of the storage; null when the data is no storage, with the error where the reader says why.
platform::XMLDocument documentFromPSEStorage(const platform::Data& data, platform::Error* error = nullptr);
// The document as a bare object stream (no repository, no compression); none with the error.
std::optional<platform::Data> pseBinaryStorage(const platform::XMLDocument& document, platform::Error* error = nullptr);

// Every object element below the root element (or below the element), depth first, each before its
// descendants, in document order.
std::vector<platform::XMLElement> pseAllObjects(const platform::XMLDocument& document);
std::vector<platform::XMLElement> pseAllObjects(const platform::XMLElement& element);
// Appends the object children of the element; with `recursive` walks into every element child as well.
void pseCollectObjectsRecursive(const platform::XMLElement& element, std::vector<platform::XMLElement>& objects,
                                bool recursive);
using PSEObjectsByGuid = std::unordered_map<std::string, platform::XMLElement>;
// GUID text to object element; of two objects with one GUID the later one wins.
PSEObjectsByGuid pseAllObjectsByGuid(const platform::XMLDocument& document);
PSEObjectsByGuid pseAllObjectsByGuid(const platform::XMLElement& element);

// Tree building: objects move under their owners ("b_Owner"), then every reference gets its "target".
void pseBuildTree(platform::XMLDocument& document);
void pseFindObjectLinksAllObjects(const platform::XMLElement& element, const PSEObjectsByGuid& allObjects);

// A property value as the reader makes it: numbers by width (a byte for booleans), text, a list of
// "guid:" texts, or raw bytes.
using PSEValue =
    std::variant<int32_t, int64_t, uint8_t, float, double, std::string, std::vector<std::string>, platform::Data>;
// The property element "<letter>_<name>" for a value of the type code (0 to 8); null for another code.
platform::XMLElement psePropertyTypeValue(const std::string& name, int type, const PSEValue& value);

// A property is an element whose name has "_" as its second character; every other element is an object.
bool pseIsProperty(const platform::XMLNode& node);
bool pseIsObject(const platform::XMLNode& node);

// Text forms.
// 16 stored bytes as 32 upper-case digits: the first three fields little-endian, the last 8 bytes in order.
std::string pseguid2str(const uint8_t* bytes);
// The bytes of a GUID text (32 digits, dashes allowed after the 8-digit group, each 4-digit group and any
// byte); 16 zero bytes for the empty text; none for other text.
std::optional<std::array<uint8_t, 16>> pseGuidBytes(const std::string& text);
// "1, 2, 3": the bytes unsigned, or the little-endian 32-bit integers signed.
std::string stringWithInt8ArrayFromData(const uint8_t* bytes, size_t length);
std::string stringWithInt32ArrayFromData(const uint8_t* bytes, size_t length);
// The numbers of a list: each as its low byte, or as a 32-bit little-endian integer.
platform::Data dataWithStringInt8Array(const std::string& text);
platform::Data dataWithStringInt32Array(const std::string& text);
// Percent escapes of UTF-8 text: every byte outside the characters legal in a URL, and "%" itself; the
// blank stays unless `escapeBlank`. Unescaping gives none when the bytes are no UTF-8.
std::string psePercentEscaped(const std::string& text, bool escapeBlank);
std::optional<std::string> psePercentUnescaped(const std::string& text);
