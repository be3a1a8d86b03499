/*
 * Converts between a little-endian binary stream of objects and an XML document of the same
 * objects. Reading checks lengths against the bytes left, makes an element for each object with
 * its properties as children, then moves objects under the owners they name and labels references
 * with the name of their target. Writing flattens the tree into a list again and rebuilds the
 * values from their attributes. The first letter of a property element stands for its type code,
 * so both directions depend on QXPSETypeLetters, and the attribute names used by one must be known
 * to the other.
 */
#include "winimport/QXPSEConverter.h"

#include "winimport/QXWINRepository.h"
#include "winimport/WinValueTypes.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "platform/text/TextUtilities.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

using platform::Data;
using platform::Error;
using platform::XMLDocument;
using platform::XMLElement;
using platform::XMLNode;

namespace {

// Limits that stop damaged input before it causes huge loops or allocations. The count limit is
// exclusive, so 16777215 is the highest count accepted, while the two lengths below are inclusive.
constexpr uint32_t MaximumCount = 0x1000000;
constexpr uint32_t MaximumNameLength = 2000;
constexpr uint32_t MaximumBinaryLength = 10000000;
// Strings are bounded like binary values: by the bytes left and by the binary limit.
constexpr uint32_t MaximumStringUnits = MaximumBinaryLength / 2;
// Owner chains deeper than this stay under the root, so that walks of the tree stay shallow.
constexpr size_t MaximumOwnerDepth = 1024;

// What is left to read: the bytes, the offset and the count still unread.
struct ReadState {
    // The bytes are not owned, so the buffer must outlive the state. The offset and the remaining
    // count move together, and their sum stays the length of the buffer.
    const uint8_t* bytes = nullptr;
    size_t offset = 0;
    size_t remaining = 0;
};

// Returns false in every case, so that a caller can record the error and fail in one statement.
bool pseFail(Error* error, const std::string& message) {
    platform::setError(error, pseError(message));
    return false;
}

// Yields the next `count` bytes and advances; fails when fewer are left.
bool read_dataptr(ReadState& state, Error* error, const uint8_t*& out, size_t count) {
    // The count is compared with what remains instead of being added to the offset, so a huge
    // count cannot overflow. A failed read leaves the state unchanged.
    if (count > state.remaining)
        return pseFail(error, platform::format("Cannot read %zu bytes from range {%zu, %zu}", count, state.offset,
                                               state.remaining));
    // A pointer into the source buffer, not a copy: it is valid only as long as that buffer.
    out = state.bytes + state.offset;
    state.offset += count;
    state.remaining -= count;
    return true;
}

bool read_bytes(ReadState& state, Error* error, void* buffer, size_t count) {
    const uint8_t* bytes = nullptr;
    if (!read_dataptr(state, error, bytes, count))
        return false;
    std::memcpy(buffer, bytes, count);
    return true;
}

bool readUInt32(ReadState& state, Error* error, uint32_t& value) {
    uint8_t bytes[4];
    if (!read_bytes(state, error, bytes, 4))
        return false;
    value = readUInt32LE(bytes);
    return true;
}

bool isNameCharacter(char c, bool first) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_')
        return true;
    // Digits, dashes and dots are legal inside an XML name but not at its start.
    return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

// A storage label or property name: ASCII that also names an XML element (a label must not be empty).
bool read_cstr(ReadState& state, Error* error, std::string& out, bool label) {
    uint32_t length = 0;
    if (!readUInt32(state, error, length))
        return false;
    // Tested before the bytes are requested, so an absurd length is reported as such and not as a
    // lack of data.
    if (length > MaximumNameLength)
        return pseFail(error, platform::format("Invalid string length %u", length));
    const uint8_t* bytes = nullptr;
    if (!read_dataptr(state, error, bytes, length))
        return false;
    out.assign(reinterpret_cast<const char*>(bytes), length);
    if (label && out.empty())
        return pseFail(error, "Invalid name");
    // The stricter rule for the first character holds for labels only. A property name gets a
    // letter and an underscore in front, so "1st" is fine there: a binary one becomes "b_1st".
    for (size_t i = 0; i < out.size(); ++i)
        if (!isNameCharacter(out[i], label && i == 0))
            return pseFail(error, "Invalid name");
    return true;
}

void appendUInt32(platform::MutableData& out, uint32_t value) {
    out.appendUInt32LE(value);
}

void appendUInt64(platform::MutableData& out, uint64_t value) {
    // The low half goes first, which makes the whole eight bytes little-endian.
    appendUInt32(out, static_cast<uint32_t>(value));
    appendUInt32(out, static_cast<uint32_t>(value >> 32));
}

bool write_cstr(platform::MutableData& out, const std::string& text, Error* error) {
    // XML names may hold other characters, but read_cstr accepts only ASCII, so they must fail
    // here.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x7F)
            return pseFail(error, "Failed to convert string to ASCII encoding");
    // The length counts the characters alone; no terminator follows, unlike the strings that are
    // property values.
    appendUInt32(out, static_cast<uint32_t>(text.size()));
    out.append(text);
    return true;
}

bool write_guid(platform::MutableData& out, const std::string& text, Error* error) {
    // Empty text is accepted and gives sixteen zero bytes, so an object without a guid attribute
    // can still be written.
    auto bytes = pseGuidBytes(text);
    if (!bytes)
        return pseFail(error, "Invalid guid '" + text + "'");
    out.append(bytes->data(), bytes->size());
    return true;
}

bool endsWith(const std::string& name, std::initializer_list<const char*> suffixes) {
    for (const char* suffix : suffixes)
        if (name.ends_with(suffix))
            return true;
    return false;
}

bool isColorProperty(const std::string& name) {
    return endsWith(name, {"ColorValue", "ColorValue1", "Color"}) || name.starts_with("color_");
}

// The value of a binary property by its name and length.
PSEValue binaryValue(const std::string& name, const uint8_t* bytes, size_t length) {
    // The type code says only "binary", so the name and the length have to tell the meaning. The
    // order of the tests matters: a 16-byte "SelectRect" is taken as a reference here, before the
    // rectangle test further down could claim it, while a 16-byte "ClipRect" gets that far.
    const bool reference =
        name == "Owner" || name == "layout" || name == "CObjectDot" || name == "CTextNote" || name == "TimeType" ||
        endsWith(name, {"Object", "Node", "Style", "Handle", "View", "Target", "TargetOID", "SelectRect"});
    if (length == 16 && reference)
        return "guid:" + pseguid2str(bytes);
    // 48 bytes give a list of three guids. A length of 0 passes as well and gives an empty list,
    // which is written back as zero bytes.
    if (length % 16 == 0 && endsWith(name, {"Bin", "List", "Styles", "Properties"})) {
        std::vector<std::string> guids;
        for (size_t at = 0; at < length; at += 16)
            guids.push_back("guid:" + pseguid2str(bytes + at));
        return guids;
    }
    if (length == 4 && name == "EndTimeDefinitions")
        return "timedefs:" + stringWithInt8ArrayFromData(bytes, length);
    if (length == 16 && name.ends_with("Rect"))
        return "rect:" + stringWithInt32ArrayFromData(bytes, length);
    if (length == 8 && endsWith(name, {"Pnt", "Pnt1", "Pnt2", "Offset"}))
        return "point:" + stringWithInt32ArrayFromData(bytes, length);
    if (length == 8 && name.ends_with("Size"))
        return "size:" + stringWithInt32ArrayFromData(bytes, length);
    // What no rule recognizes is kept as raw bytes, so nothing is lost on the way back.
    return Data(bytes, length);
}

bool readString(ReadState& state, Error* error, std::string& out) {
    // The count includes the closing zero unit: "AB" is stored with a count of 3, followed by
    // three units.
    uint32_t count = 0;
    if (!readUInt32(state, error, count))
        return false;
    if (count > MaximumStringUnits)
        return pseFail(error, platform::format("Invalid string length %u", count));
    const uint8_t* bytes = nullptr;
    if (!read_dataptr(state, error, bytes, size_t(count) * 2))
        return false;
    std::string text;
    // The last unit is dropped without a look at it. Written as i + 1 < count because count - 1
    // would wrap for a count of 0, which gives empty text here.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        char32_t unit = readUInt16LE(bytes + 2 * i);
        // The second half of a pair must lie before the closing unit, hence the + 2.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 2 < count) {
            const char32_t low = readUInt16LE(bytes + 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A half left without its partner has no UTF-8 form, so the whole string is refused.
        if (unit >= 0xD800 && unit <= 0xDFFF)
            return pseFail(error, "Failed to convert unicode striong");
        platform::appendUtf8(text, unit);
    }
    // Escaping lets control characters survive in an XML attribute; writeProperty undoes it.
    // Blanks stay readable.
    out = psePercentEscaped(text, false);
    return true;
}

// One property's value by its type code.
bool readValue(ReadState& state, Error* error, const std::string& name, uint16_t type, PSEValue& value) {
    // Big enough for the largest value of fixed size; strings and binary values are read straight
    // from the buffer.
    uint8_t bytes[8];
    switch (type) {
    case 0: {
        if (!read_bytes(state, error, bytes, 4))
            return false;
        // Colors share the type code of plain integers and are told apart by name only. Their four
        // bytes are listed in stored order, as in "color:255, 0, 0, 10".
        if (isColorProperty(name))
            value = "color:" + stringWithInt8ArrayFromData(bytes, 4);
        else
            value = static_cast<int32_t>(readUInt32LE(bytes));
        return true;
    }
    case 1:
        if (!read_bytes(state, error, bytes, 8))
            return false;
        value = std::bit_cast<double>(readUInt64LE(bytes));
        return true;
    case 2:
        if (!read_bytes(state, error, bytes, 1))
            return false;
        value = bytes[0];
        return true;
    case 3:
    // Both codes have the same layout; the letter of the element keeps them apart for writing.
    case 6: {
        std::string text;
        if (!readString(state, error, text))
            return false;
        value = std::move(text);
        return true;
    }
    case 5: {
        uint32_t length = 0;
        if (!readUInt32(state, error, length))
            return false;
        if (length > MaximumBinaryLength)
            return pseFail(error, platform::format("Invalid binary data length %u", length));
        const uint8_t* data = nullptr;
        if (!read_dataptr(state, error, data, length))
            return false;
        value = binaryValue(name, data, length);
        return true;
    }
    case 7:
        if (!read_bytes(state, error, bytes, 4))
            return false;
        // The bits are reinterpreted, not converted: the stored integer is the pattern of the
        // float.
        value = std::bit_cast<float>(readUInt32LE(bytes));
        return true;
    case 8:
        if (!read_bytes(state, error, bytes, 8))
            return false;
        value = static_cast<int64_t>(readUInt64LE(bytes));
        return true;
    default:
        return pseFail(error, platform::format("Invalid property type %i", static_cast<int16_t>(type)));
    }
}

template <typename Number> std::string pseNumberText(Number value) {
    char text[64];
    // Gives the shortest text that reads back as the same number, whatever the locale. The buffer
    // of 64 characters is ample for that.
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The attribute of a "name:value" text; "string" for text without a colon.
void setSplitAttribute(XMLElement& element, const std::string& text) {
    // Only the first colon splits: "guid:0A1B" becomes the attribute guid with the value "0A1B",
    // and later colons stay in the value.
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        element.setAttribute("string", text);
    else
        element.setAttribute(text.substr(0, colon), text.substr(colon + 1));
}

// A signed decimal integer at the start of the text (after blanks), saturated; 0 when there is none.
int64_t pseScanInteger(const std::string& text) {
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
        ++start;
    return std::strtoll(start, nullptr, 10);
}

int32_t scanInt32(const std::string& text) {
    const int64_t value = pseScanInteger(text);
    // Clamped, because a plain cast would wrap: "3000000000" gives 2147483647, not a negative
    // number.
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

template <typename Number> Number scanFloat(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return 0;
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over first.
    if (text[start] == '+')
        ++start;
    // Stays 0 when the text is no number or out of range, since from_chars then leaves it alone.
    Number value = 0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

// The numbers of a list, read as the writer of a list expects them.
template <typename Store> void scanNumbers(const std::string& text, Store store) {
    size_t at = 0;
    for (;;) {
        // Whatever stands between numbers is skipped, so "1, 2" and "{1;2}" both give 1 and 2.
        at = text.find_first_of("-0123456789", at);
        if (at == std::string::npos)
            return;
        const char* begin = text.data() + at;
        char* end = nullptr;
        const long long value = std::strtoll(begin, &end, 10);
        // A dash without a digit behind it ends the list: "1 - 2" gives only 1. Going on would
        // find the same dash forever.
        if (end == begin)
            return;
        store(value);
        at = static_cast<size_t>(end - text.data());
    }
}

// Decimal numbers (fractions allowed) of a rectangle, point or size text.
std::vector<double> scanDoubles(const std::string& text) {
    std::vector<double> numbers;
    size_t at = 0;
    for (;;) {
        at = text.find_first_of("-0123456789.", at);
        if (at == std::string::npos)
            return numbers;
        double value = 0;
        auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
        // As in scanNumbers, a sign or dot that starts no number ends the scan, and the numbers
        // found so far are the result.
        if (result.ec != std::errc())
            return numbers;
        numbers.push_back(value);
        at = static_cast<size_t>(result.ptr - text.data());
    }
}

int32_t truncated(double value) {
    return static_cast<int32_t>(saturatedInteger(value));
}

// Base64 as the stored bytes' text: other characters are skipped; "=" ends the data and completes the group
// begun, while digits left at the end without it are dropped.
Data base64Bytes(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t group = 0;
    int digits = 0;
    for (char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=') {
            // Two digits carry 12 bits, of which the upper 8 are data; three carry 18 bits, of
            // which the upper 16 are data. "QUI=" has the digits 16, 20 and 8 and gives the bytes
            // 0x41 and 0x42.
            if (digits == 2) {
                out.push_back(static_cast<uint8_t>(group >> 4));
            } else if (digits == 3) {
                out.push_back(static_cast<uint8_t>(group >> 10));
                out.push_back(static_cast<uint8_t>(group >> 2));
            }
            break;
        }
        if (value < 0)
            continue;
        group = (group << 6) | static_cast<uint32_t>(value);
        // Four digits make 24 bits, or three bytes. Starting the group afresh keeps old bits out
        // of the next one.
        if (++digits == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            digits = 0;
        }
    }
    return Data(std::move(out));
}

bool pseWriteBinary(platform::MutableData& out, const XMLElement& property, const std::string& elementName,
                    Error* error) {
    // The attributes present, not the name of the property, decide the layout; the first one found
    // in the order below wins. Each form writes its length in bytes and then the content. A
    // failure may leave part of it in the output, so callers must give up the whole result.
    auto attribute = [&](const char* name) { return property.attributeValue(name); };
    auto writeBytes = [&](const Data& bytes) {
        appendUInt32(out, static_cast<uint32_t>(bytes.length()));
        out.append(bytes);
        return true;
    };
    if (auto guid = attribute("guid")) {
        appendUInt32(out, 16);
        return write_guid(out, *guid, error);
    }
    // The length follows from how many numbers the list holds, with no padding: "10, 20" is
    // written as 8 bytes.
    for (const char* name : {"rect", "point", "size"})
        if (auto list = attribute(name))
            return writeBytes(dataWithStringInt32Array(*list));
    if (auto list = attribute("timedefs"))
        return writeBytes(dataWithStringInt8Array(*list));
    // These forms are not produced by the reader in this code but are accepted for writing. The
    // number beside each name is how many values it needs.
    const std::pair<const char*, size_t> geometry[] = {{"NSRect", 4}, {"NSPoint", 2}, {"NSSize", 2}};
    for (const auto& [name, count] : geometry) {
        auto text = attribute(name);
        if (!text)
            continue;
        std::vector<double> numbers = scanDoubles(*text);
        // Missing numbers become 0 and surplus ones are dropped.
        numbers.resize(count, 0);
        std::vector<int32_t> values;
        if (count == 4) {
            const int32_t left = truncated(numbers[0]), top = truncated(numbers[1]);
            // Origin and size are turned into two corners: 10, 20, 30, 40 is stored as 10, 20, 40,
            // 60.
            values = {left, top, truncated(left + numbers[2]), truncated(top + numbers[3])};
        } else {
            values = {truncated(numbers[0]), truncated(numbers[1])};
        }
        appendUInt32(out, static_cast<uint32_t>(values.size() * 4));
        for (int32_t value : values)
            appendUInt32(out, static_cast<uint32_t>(value));
        return true;
    }
    if (auto length = attribute("length")) {
        Data bytes;
        auto chunks = property.elementsForName("b_bytes");
        // The last chunk counts if there are several. With none the data stays empty, which then
        // passes only for a stated length of 0.
        if (!chunks.empty())
            bytes = base64Bytes(chunks.back().stringValue());
        // The stated length guards against Base64 text that was cut or edited, since the decoder
        // itself reports no errors.
        if (pseScanInteger(*length) != static_cast<int64_t>(bytes.length()))
            return pseFail(error, "Invalid length of binary property");
        return writeBytes(bytes);
    }
    // The value of the attribute is not used; the number of b_guid children sets the length, so
    // the two cannot disagree in the output.
    if (attribute("count")) {
        auto items = property.elementsForName("b_guid");
        appendUInt32(out, static_cast<uint32_t>(items.size() * 16));
        for (const auto& item : items) {
            auto guid = item.attributeValue("guid");
            if (!guid)
                return pseFail(error, "Invalid ref tag binary property type");
            if (!write_guid(out, *guid, error))
                return false;
        }
        return true;
    }
    return pseFail(error, "Invalid tag for binary property '" + elementName + "' type");
}

bool writeProperty(platform::MutableData& out, const XMLElement& property, Error* error) {
    const std::string name = property.name();
    // The position of the letter among the type letters is the type code. strchr also finds the
    // closing zero, so an empty name needs its own test below.
    const char* letter = std::strchr(QXPSETypeLetters, name[0]);
    if (name[0] == '\0' || !letter || name[1] != '_')
        return pseFail(error, "Invalid property type for name " + name);
    const auto type = static_cast<uint16_t>(letter - QXPSETypeLetters);
    // The reader refuses this code too, so it must not get into a stream.
    if (type == 4)
        return pseFail(error, "Invalid property type");
    // Two characters are cut off: "b_Owner" is stored as "Owner", and the letter lives on in the
    // type code.
    if (!write_cstr(out, name.substr(2), error))
        return false;
    out.appendUInt16LE(type);
    auto attribute = [&](const char* key) { return property.attributeValue(key); };
    switch (type) {
    case 0: {
        // Tried before int32 because the reader stores either of them for this type, depending on
        // the name.
        if (auto color = attribute("color")) {
            Data bytes = dataWithStringInt8Array(*color);
            uint8_t four[4] = {0, 0, 0, 0};
            // Fewer than four numbers are filled up with zeros and further ones ignored: "1, 2"
            // gives the bytes 1, 2, 0, 0.
            std::memcpy(four, bytes.bytes(), std::min<size_t>(4, bytes.length()));
            out.append(four, 4);
            return true;
        }
        auto value = attribute("int32");
        if (!value)
            return pseFail(error, "No value for PT_LONG");
        appendUInt32(out, static_cast<uint32_t>(scanInt32(*value)));
        return true;
    }
    case 1: {
        auto value = attribute("float64");
        if (!value)
            return pseFail(error, "No value for PT_DOUBLE");
        appendUInt64(out, std::bit_cast<uint64_t>(scanFloat<double>(*value)));
        return true;
    }
    case 2: {
        auto value = attribute("bool");
        if (!value)
            return pseFail(error, "No value for PT_BOOL");
        out.appendByte(static_cast<uint8_t>(pseScanInteger(*value)));
        return true;
    }
    case 3:
    case 6: {
        auto value = attribute("string");
        if (!value)
            return pseFail(error, "No value for PT_STRING");
        auto text = psePercentUnescaped(*value);
        if (!text)
            return pseFail(error, "Failed to convert string to UTF16 encoding");
        const std::u16string units = platform::utf8ToUtf16(*text);
        // One more than the units, for the closing zero written after them; readString expects it
        // in the count.
        appendUInt32(out, static_cast<uint32_t>(units.size() + 1));
        for (char16_t unit : units)
            out.appendUInt16LE(unit);
        out.appendUInt16LE(0);
        return true;
    }
    case 5:
        return pseWriteBinary(out, property, name, error);
    case 7: {
        auto value = attribute("float32");
        if (!value)
            return pseFail(error, "No value for PT_FLOAT");
        appendUInt32(out, std::bit_cast<uint32_t>(scanFloat<float>(*value)));
        return true;
    }
    default: {
        auto value = attribute("int64");
        if (!value)
            return pseFail(error, "No value for PT_INT64");
        appendUInt64(out, static_cast<uint64_t>(pseScanInteger(*value)));
        return true;
    }
    }
}

// The element children of an element, walked depth first without recursion: `visit` answers whether to
// walk into the child.
template <typename Visit> void walkElements(const XMLElement& element, Visit visit) {
    std::vector<std::vector<XMLElement>> stack;
    stack.push_back(element.childElements());
    // Runs in step with the stack: each entry is the index of the next child in the list at the
    // same level.
    std::vector<size_t> positions{0};
    while (!stack.empty()) {
        if (positions.back() == stack.back().size()) {
            stack.pop_back();
            positions.pop_back();
            continue;
        }
        // The child is copied and the position advanced before the visit, because pushing a new
        // level may move the lists in memory.
        XMLElement child = stack.back()[positions.back()++];
        if (visit(child)) {
            auto children = child.childElements();
            if (!children.empty()) {
                stack.push_back(std::move(children));
                positions.push_back(0);
            }
        }
    }
}

} // namespace

Error pseError(const std::string& message) {
    // An error without text would tell the user nothing, so it counts as a programming error.
    if (message.empty())
        platform::assertionFailure("Invalid parameter not satisfying: [message length] > 0");
    return Error(QXPSEConverterErrorDomain, -1, {}, message);
}

std::string pseguid2str(const uint8_t* b) {
    // The first three fields (4, 2 and 2 bytes) are stored with their lowest byte first and shown
    // with the highest first: the bytes 01 02 03 04 start the text "04030201". The other eight
    // keep their order.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (int index : order) {
        text.push_back(digits[b[index] >> 4]);
        text.push_back(digits[b[index] & 0xF]);
    }
    return text;
}

// The reverse of pseguid2str, with either letter case and with or without dashes. Empty text gives
// zero bytes; anything else that is not exactly sixteen bytes gives nullopt.
std::optional<std::array<uint8_t, 16>> pseGuidBytes(const std::string& text) {
    std::array<uint8_t, 16> bytes{};
    if (text.empty())
        return bytes;
    // Holds the bytes in the order of the text; they are put into stored order at the end.
    std::array<uint8_t, 16> shown{};
    size_t at = 0;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < 16; ++i) {
        if (at + 2 > text.size())
            return std::nullopt;
        const int high = hex(text[at]), low = hex(text[at + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        shown[i] = static_cast<uint8_t>(high << 4 | low);
        at += 2;
        // A dash may follow the 8-digit group, each 4-digit group and any byte.
        if (at < text.size() && text[at] == '-' && i < 15)
            ++at;
    }
    // Text left over, such as a 33rd digit, makes the guid invalid.
    if (at != text.size())
        return std::nullopt;
    // The table only swaps positions in pairs, so it is its own reverse and matches the one in
    // pseguid2str.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < 16; ++i)
        bytes[order[i]] = shown[i];
    return bytes;
}

std::string stringWithInt8ArrayFromData(const uint8_t* bytes, size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += platform::format(i ? ", %u" : "%u", unsigned(bytes[i]));
    return text;
}

std::string stringWithInt32ArrayFromData(const uint8_t* bytes, size_t length) {
    std::string text;
    // A rest of fewer than four bytes is ignored: 10 bytes give two numbers.
    for (size_t i = 0; i + 4 <= length; i += 4)
        text += platform::format(i ? ", %d" : "%d", static_cast<int32_t>(readUInt32LE(bytes + i)));
    return text;
}

Data dataWithStringInt8Array(const std::string& text) {
    std::vector<uint8_t> bytes;
    // Only the low byte of a number is kept: 255 and -1 both give 0xFF.
    scanNumbers(text, [&](long long value) { bytes.push_back(static_cast<uint8_t>(value)); });
    return Data(std::move(bytes));
}

Data dataWithStringInt32Array(const std::string& text) {
    platform::MutableData bytes;
    scanNumbers(text, [&](long long value) { bytes.appendUInt32LE(static_cast<uint32_t>(value)); });
    return bytes.take();
}

std::string psePercentEscaped(const std::string& text, bool escapeBlank) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes above 0x7E are escaped one by one, so "é" becomes "%C3%A9". The percent sign is
        // escaped too ("50%" becomes "50%25"); otherwise unescaping could not tell it from an
        // escape.
        const bool escape = byte < 0x21 || byte > 0x7E || std::strchr("\"<>^`{|}%", c) != nullptr;
        if (escape && !(byte == ' ' && !escapeBlank)) {
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<std::string> psePercentUnescaped(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign without two hex digits behind it is kept as plain text: "%41" gives "A",
        // but "%4" stays "%4".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) << 4 | hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    // Unescaping can yield arbitrary bytes, so the result is checked as UTF-8.
    for (size_t at = 0; at < out.size();) {
        const size_t before = at;
        // 0xFFFD marks a decoding failure but is also a real character; comparing with its own
        // three bytes lets the real one pass.
        if (platform::decodeUtf8(out, at) == 0xFFFD && out.compare(before, 3, "\xEF\xBF\xBD") != 0)
            return std::nullopt;
    }
    return out;
}

bool pseIsProperty(const XMLNode& node) {
    if (!node.isElement())
        return false;
    const std::string name = node.name();
    // The underscore in second place is the sole mark of a property: "b_Owner" is one,
    // "CMMDocumentNode" is an object.
    return name.size() >= 2 && name[1] == '_';
}

bool pseIsObject(const XMLNode& node) {
    return node.isElement() && !pseIsProperty(node);
}

XMLElement psePropertyTypeValue(const std::string& name, int type, const PSEValue& value) {
    // An empty element tells the caller that the type code is out of range; it also keeps the
    // index into the letters valid.
    if (type < 0 || type > 8)
        return {};
    XMLElement element(std::string(1, QXPSETypeLetters[type]) + "_" + name);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // Text of string types may itself hold a colon, so it must not be split: "a:b"
                // stays one value. For other types the part before the colon names the attribute.
                if (type == 3 || type == 6)
                    element.setAttribute("string", v);
                else
                    setSplitAttribute(element, v);
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                // The count is written even when it is 0, because pseWriteBinary recognizes a list
                // by this attribute.
                element.setAttribute("count", std::to_string(v.size()));
                for (const auto& item : v) {
                    XMLElement child("b_guid");
                    setSplitAttribute(child, item);
                    element.addChild(child);
                }
            } else if constexpr (std::is_same_v<T, Data>) {
                element.setAttribute("length", std::to_string(v.length()));
                XMLElement bytes("b_bytes");
                bytes.setStringValue(platform::base64Encode(v));
                element.addChild(bytes);
            } else {
                // The names must be those that writeProperty looks up for the same type code.
                const char* attribute = type == 8                    ? "int64"
                                        : type == 2                  ? "bool"
                                        : std::is_same_v<T, int64_t> ? "int64"
                                        : std::is_same_v<T, float>   ? "float32"
                                        : std::is_same_v<T, double>  ? "float64"
                                                                     : "int32";
                if constexpr (std::is_same_v<T, uint8_t>)
                    element.setAttribute(attribute, std::to_string(unsigned(v)));
                else
                    element.setAttribute(attribute, pseNumberText(v));
            }
        },
        value);
    return element;
}

void pseCollectObjectsRecursive(const XMLElement& element, std::vector<XMLElement>& objects, bool recursive) {
    // Parents come before their children in the result. Without recursion only the direct children
    // are looked at.
    walkElements(element, [&](const XMLElement& child) {
        if (pseIsObject(child))
            objects.push_back(child);
        return recursive;
    });
}

std::vector<XMLElement> pseAllObjects(const XMLElement& element) {
    std::vector<XMLElement> objects;
    pseCollectObjectsRecursive(element, objects, true);
    return objects;
}

std::vector<XMLElement> pseAllObjects(const XMLDocument& document) {
    auto root = document.rootElement();
    return root ? pseAllObjects(root) : std::vector<XMLElement>();
}

PSEObjectsByGuid pseAllObjectsByGuid(const XMLElement& element) {
    PSEObjectsByGuid objects;
    // When a guid occurs twice, the later object wins. Objects without a guid share the empty key.
    for (auto& object : pseAllObjects(element))
        objects[object.attributeValue("guid").value_or(std::string())] = object;
    return objects;
}

PSEObjectsByGuid pseAllObjectsByGuid(const XMLDocument& document) {
    auto root = document.rootElement();
    return root ? pseAllObjectsByGuid(root) : PSEObjectsByGuid();
}

void pseFindObjectLinksAllObjects(const XMLElement& element, const PSEObjectsByGuid& allObjects) {
    walkElements(element, [&](XMLElement child) {
        // Objects carry a guid as well, but theirs is an identity, not a reference. The b_guid
        // items of a list count as properties and get a target too.
        if (pseIsProperty(child))
            if (auto guid = child.attributeValue("guid")) {
                auto found = allObjects.find(*guid);
                child.setAttribute("target", found == allObjects.end() ? "___notfound" : found->second.name());
            }
        return true;
    });
}

void pseBuildTree(XMLDocument& document) {
    // Collected once, before anything moves; the steps below refer to objects by their index in
    // this list.
    auto objects = pseAllObjects(document);
    std::unordered_map<std::string, size_t> indexByGuid;
    for (size_t i = 0; i < objects.size(); ++i)
        indexByGuid[objects[i].attributeValue("guid").value_or(std::string())] = i;
    constexpr size_t None = SIZE_MAX;
    std::vector<size_t> owner(objects.size(), None);
    for (size_t i = 0; i < objects.size(); ++i) {
        auto owners = objects[i].elementsForName("b_Owner");
        const std::string guid = owners.empty() ? std::string() : owners.back().attributeValue("guid").value_or("");
        if (guid.empty())
            continue;
        // An unknown owner, or an object that names itself, counts as no owner, and the object is
        // not moved.
        if (auto found = indexByGuid.find(guid); found != indexByGuid.end() && found->second != i)
            owner[i] = found->second;
    }
    // Depth under the root of each object once moved: an object whose owner chain loops or runs too deep
    // stays where it is, so the tree stays a tree and stays shallow.
    std::vector<size_t> depth(objects.size(), 0); // 0: not known yet
    std::vector<bool> moves(objects.size(), false);
    std::vector<uint8_t> state(objects.size(), 0); // 1 on the current path, 2 done
    for (size_t start = 0; start < objects.size(); ++start) {
        std::vector<size_t> path;
        size_t at = start;
        // Climbs from owner to owner until the chain ends, meets an object already done or comes
        // back to this path. Since done objects stop the climb, each object is entered only once.
        while (at != None && state[at] == 0) {
            state[at] = 1;
            path.push_back(at);
            at = owner[at];
        }
        // State 1 means the chain has met itself. With D owned by A, A by B and B by A, the path
        // is D, A, B: A and B are cut out here, and D is left to be placed under A.
        if (at != None && state[at] == 1) {
            // A loop: its members stay under the root.
            auto loop = std::find(path.begin(), path.end(), at);
            for (auto it = loop; it != path.end(); ++it) {
                depth[*it] = 1;
                state[*it] = 2;
            }
            path.erase(loop, path.end());
        }
        // Backwards, from the top owner down, so that the depth of a parent is known before its
        // child needs it.
        for (size_t i = path.size(); i-- > 0;) {
            const size_t object = path[i];
            const size_t parent = owner[object];
            // Below a parent at depth 1024 nothing more is attached: such a child stays put with
            // depth 1, and its own children count on from there.
            if (parent != None && depth[parent] + 1 <= MaximumOwnerDepth) {
                depth[object] = depth[parent] + 1;
                moves[object] = true;
            } else {
                depth[object] = 1;
            }
            state[object] = 2;
        }
    }
    // The order of the moves does not matter, because the loops were taken out above and no object
    // can end up inside itself.
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!moves[i])
            continue;
        XMLNode parent = objects[i].parent();
        if (parent && parent == objects[owner[i]])
            continue;
        objects[i].detach();
        objects[owner[i]].addChild(objects[i]);
    }
    pseFindObjectLinksAllObjects(document.rootElement(), pseAllObjectsByGuid(document));
}

XMLDocument documentFromPSEStorage(const Data& data, Error* error) {
    // Fewer than four bytes cannot hold the object count, so the first read below cannot fail.
    if (data.length() <= 3) {
        pseFail(error, platform::format("Invalid data length %zu", data.length()));
        return {};
    }
    ReadState state{data.bytes(), 0, data.length()};
    uint32_t count = 0;
    readUInt32(state, error, count);
    Data section;
    // A leading zero does not mean an empty stream here: the data is then opened as a repository
    // whose section holds the real stream, beginning with its own count.
    if (count == 0) {
        QXWINRepository repository;
        // These failures return an empty document without setting the error, so callers have to
        // test the document as well.
        if (repository.load(data) != 0)
            return {};
        auto stream = repository.loadSectionForName("QuennixData");
        if (!stream || stream->empty())
            return {};
        // Kept in a variable of the whole function because the read state points into its bytes.
        section = *stream;
        state = ReadState{section.bytes(), 0, section.length()};
        if (!readUInt32(state, error, count))
            return {};
    }
    if (count >= MaximumCount) {
        pseFail(error, platform::format("Invalid object count %u", count));
        return {};
    }
    XMLElement root("document");
    for (uint32_t object = 0; object < count; ++object) {
        std::string label;
        uint8_t guid[16];
        uint32_t properties = 0;
        // The order of the reads is the layout of an object: label, 16 guid bytes, number of
        // properties, then the properties.
        if (!read_cstr(state, error, label, true) || !read_bytes(state, error, guid, 16) ||
            !readUInt32(state, error, properties))
            return {};
        if (properties >= MaximumCount) {
            pseFail(error, platform::format("Invalid property count %u", properties));
            return {};
        }
        XMLElement element(label);
        element.setAttribute("guid", pseguid2str(guid));
        // Added to the root before it is filled; the element refers to the same node, so
        // properties added below appear in the tree.
        root.addChild(element);
        for (uint32_t property = 0; property < properties; ++property) {
            std::string name;
            uint8_t typeBytes[2];
            if (!read_cstr(state, error, name, false) || !read_bytes(state, error, typeBytes, 2))
                return {};
            const uint16_t type = readUInt16LE(typeBytes);
            // Checked before the value is read, because the type decides how many bytes belong to
            // it.
            if (type == 4 || type > 8) {
                pseFail(error, platform::format("Invalid property type %i", static_cast<int16_t>(type)));
                return {};
            }
            PSEValue value;
            if (!readValue(state, error, name, type, value))
                return {};
            XMLElement child = psePropertyTypeValue(name, type, value);
            if (!child) {
                pseFail(error, "Failed to create property element");
                return {};
            }
            element.addChild(child);
        }
    }
    XMLDocument document(root);
    // Comes after all objects are read, since an owner may stand later in the stream than what it
    // owns.
    pseBuildTree(document);
    return document;
}

// The reverse of documentFromPSEStorage, without the repository around it. Nesting needs no record
// of its own, because each object keeps its b_Owner property; objects are written in tree order,
// which may differ from the order they were read in.
std::optional<Data> pseBinaryStorage(const XMLDocument& document, Error* error) {
    platform::MutableData out;
    const auto objects = pseAllObjects(document);
    appendUInt32(out, static_cast<uint32_t>(objects.size()));
    for (const auto& object : objects) {
        if (!write_cstr(out, object.name(), error) ||
            !write_guid(out, object.attributeValue("guid").value_or(std::string()), error))
            return std::nullopt;
        // Gathered first because their number precedes them in the stream. Nested objects are left
        // out here, as the outer loop writes them as entries of their own.
        std::vector<XMLElement> properties;
        for (auto& child : object.childElements())
            if (pseIsProperty(child))
                properties.push_back(child);
        appendUInt32(out, static_cast<uint32_t>(properties.size()));
        for (const auto& property : properties)
            if (!writeProperty(out, property, error))
                return std::nullopt;
    }
    return out.take();
}
