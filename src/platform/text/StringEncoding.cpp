#include "platform/text/StringEncoding.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// One iconv conversion; stops at the first invalid or unconvertible input and reports where.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Appends the conversion of input to out; answers the count of input bytes consumed.
    size_t convert(std::string_view input, std::string& out, int& failure) {
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        failure = 0;
        char buffer[4096];
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            size_t r = iconv(m_cd, &in, &inLeft, &o, &oLeft);
            out.append(buffer, sizeof buffer - oLeft);
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                failure = errno;
                break;
            }
        }
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &o, &oLeft);
        out.append(buffer, sizeof buffer - oLeft);
        return input.size() - inLeft;
    }

private:
    iconv_t m_cd;
};

size_t utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

const char* iconvNameOfEncoding(StringEncoding encoding) {
    switch (encoding) {
    case StringEncoding::ASCII:
        return "ASCII";
    case StringEncoding::JapaneseEUC:
        return "EUC-JP";
    case StringEncoding::UTF8:
        return "UTF-8";
    case StringEncoding::ISOLatin1:
        return "ISO-8859-1";
    case StringEncoding::ShiftJIS:
        return "SHIFT_JIS";
    case StringEncoding::ISOLatin2:
        return "ISO-8859-2";
    case StringEncoding::Unicode:
        return "UTF-16";
    case StringEncoding::WindowsCP1251:
        return "CP1251";
    case StringEncoding::WindowsCP1252:
        return "CP1252";
    case StringEncoding::WindowsCP1253:
        return "CP1253";
    case StringEncoding::WindowsCP1254:
        return "CP1254";
    case StringEncoding::WindowsCP1250:
        return "CP1250";
    case StringEncoding::MacOSRoman:
        return "MACINTOSH";
    case StringEncoding::UTF16BigEndian:
        return "UTF-16BE";
    case StringEncoding::UTF16LittleEndian:
        return "UTF-16LE";
    }
    return nullptr;
}

const char* iconvNameOfCodePage(int codePage) {
    switch (codePage) {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1250:
    case 1251:
    case 1252:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258: {
        static const char* names[] = {"CP1250", "CP1251", "CP1252", "CP1253", "CP1254",
                                      "CP1255", "CP1256", "CP1257", "CP1258"};
        return names[codePage - 1250];
    }
    case 10000:
        return "MACINTOSH";
    case 10001:
        return "SJIS";
    case 10006:
        return "MACGREEK";
    case 10007:
        return "MAC-CYRILLIC";
    case 10029:
        return "MAC-CENTRALEUROPE";
    case 65001:
        return "UTF-8";
    }
    return nullptr;
}

std::optional<std::string> decodeText(std::string_view bytes, const char* iconvName) {
    if (!iconvName)
        return std::nullopt;
    Converter converter("UTF-8", iconvName);
    if (!converter.valid())
        return std::nullopt;
    std::string out;
    int failure = 0;
    converter.convert(bytes, out, failure);
    if (failure)
        return std::nullopt;
    return out;
}

std::optional<std::string> encodeText(std::string_view utf8, const char* iconvName, bool allowLossy, bool* lossy,
                                      std::string_view replacement) {
    if (!iconvName)
        return std::nullopt;
    Converter converter(iconvName, "UTF-8");
    if (!converter.valid())
        return std::nullopt;
    std::string out;
    while (!utf8.empty()) {
        int failure = 0;
        size_t used = converter.convert(utf8, out, failure);
        if (!failure)
            break;
        if (!allowLossy)
            return std::nullopt;
        if (lossy)
            *lossy = true;
        out += replacement;
        used += std::min(utf8SequenceLength(static_cast<unsigned char>(utf8[used])), utf8.size() - used);
        utf8.remove_prefix(used);
    }
    return out;
}

} // namespace platform
