#include "core/RTFReader.h"

#include "core/CLAttributedString.h"
#include "core/CLException.h"
#include "core/CLFont.h"
#include "core/CLMutableAttributedString.h"
#include "core/CLMutableData.h"
#include "core/CLMutableDictionary.h"
#include "core/CLNumber.h"
#include "core/CLString.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

enum Kind { kwdChar = 0, kwdDest = 1, kwdProp = 2, kwdSpec = 3 };
enum Destination { rdsNorm = 0, rdsSkip = 1 };
enum InternalState { risNorm = 0, risBin = 1, risHex = 2 };
enum Special { ipfnBin = 0, ipfnHex = 1, ipfnSkipDest = 3 };
enum Property {
    ipropBold = 0,
    ipropItalic = 1,
    ipropUnderline = 2,
    ipropSub = 3,
    ipropSuper = 4,
    ipropPaperWidth = 11,
    ipropPaperHeight = 12,
    ipropLeftMargin = 13,
    ipropRightMargin = 14,
    ipropTopMargin = 15,
    ipropBottomMargin = 16,
    ipropFirstPage = 17,
    ipropPageNumberFormat = 19,
    ipropFacingPages = 20,
    ipropLandscape = 21,
    ipropJustification = 22,
    ipropParagraphDefaults = 23,
    ipropPlain = 24,
    ipropSectionDefaults = 25,
    ipropNoSuperSub = 26,
    ipropUnicodeSkip = 28
};

struct Symbol {
    const char* keyword;
    int defaultValue;
    bool useDefault;
    Kind kind;
    int action;
};

const Symbol rgsymRtf[] = {
    {"b", 1, false, kwdProp, ipropBold},
    {"ul", 1, false, kwdProp, ipropUnderline},
    {"ulnone", 0, true, kwdProp, ipropUnderline},
    {"i", 1, false, kwdProp, ipropItalic},
    {"sub", 1, false, kwdProp, ipropSub},
    {"super", 1, false, kwdProp, ipropSuper},
    {"li", 0, false, kwdProp, ipropPageNumberFormat},
    {"pgnucltr", 3, true, kwdProp, ipropPageNumberFormat},
    {"pgnlcltr", 4, true, kwdProp, ipropPageNumberFormat},
    {"qc", 2, true, kwdProp, ipropJustification},
    {"ql", 0, true, kwdProp, ipropJustification},
    {"qr", 1, true, kwdProp, ipropJustification},
    {"qj", 3, true, kwdProp, ipropJustification},
    {"paperw", 12240, false, kwdProp, ipropPaperWidth},
    {"paperh", 15480, false, kwdProp, ipropPaperHeight},
    {"margl", 1800, false, kwdProp, ipropLeftMargin},
    {"margr", 1800, false, kwdProp, ipropRightMargin},
    {"margt", 1440, false, kwdProp, ipropTopMargin},
    {"margb", 1440, false, kwdProp, ipropBottomMargin},
    {"pgnstart", 1, true, kwdProp, ipropFirstPage},
    {"facingp", 1, true, kwdProp, ipropFacingPages},
    {"landscape", 1, true, kwdProp, ipropLandscape},
    {"uc", 0, false, kwdProp, ipropUnicodeSkip},
    {"par", 0, false, kwdChar, 10},
    {"", 0, false, kwdChar, 10},
    {"", 0, false, kwdChar, 10},
    {"\r", 0, false, kwdChar, 10},
    {"\n", 0, false, kwdChar, 10},
    {"tab", 0, false, kwdChar, 9},
    {"ldblquote", 0, false, kwdChar, 0x201C},
    {"rdblquote", 0, false, kwdChar, 0x201D},
    {"bin", 0, false, kwdSpec, ipfnBin},
    {"*", 0, false, kwdSpec, ipfnSkipDest},
    {"'", 0, false, kwdSpec, ipfnHex},
    {"u", 0, false, kwdChar, 2},
    {"author", 0, false, kwdDest, rdsSkip},
    {"buptim", 0, false, kwdDest, rdsSkip},
    {"colortbl", 0, false, kwdDest, rdsSkip},
    {"comment", 0, false, kwdDest, rdsSkip},
    {"creatim", 0, false, kwdDest, rdsSkip},
    {"doccomm", 0, false, kwdDest, rdsSkip},
    {"fonttbl", 0, false, kwdDest, rdsSkip},
    {"footer", 0, false, kwdDest, rdsSkip},
    {"footerf", 0, false, kwdDest, rdsSkip},
    {"footerl", 0, false, kwdDest, rdsSkip},
    {"footerr", 0, false, kwdDest, rdsSkip},
    {"footnote", 0, false, kwdDest, rdsSkip},
    {"ftncn", 0, false, kwdDest, rdsSkip},
    {"ftnsep", 0, false, kwdDest, rdsSkip},
    {"ftnsepc", 0, false, kwdDest, rdsSkip},
    {"header", 0, false, kwdDest, rdsSkip},
    {"headerf", 0, false, kwdDest, rdsSkip},
    {"headerl", 0, false, kwdDest, rdsSkip},
    {"headerr", 0, false, kwdDest, rdsSkip},
    {"info", 0, false, kwdDest, rdsSkip},
    {"keywords", 0, false, kwdDest, rdsSkip},
    {"operator", 0, false, kwdDest, rdsSkip},
    {"pict", 0, false, kwdDest, rdsSkip},
    {"printim", 0, false, kwdDest, rdsSkip},
    {"private1", 0, false, kwdDest, rdsSkip},
    {"revtim", 0, false, kwdDest, rdsSkip},
    {"rxe", 0, false, kwdDest, rdsSkip},
    {"stylesheet", 0, false, kwdDest, rdsSkip},
    {"subject", 0, false, kwdDest, rdsSkip},
    {"tc", 0, false, kwdDest, rdsSkip},
    {"title", 0, false, kwdDest, rdsSkip},
    {"txe", 0, false, kwdDest, rdsSkip},
    {"xe", 0, false, kwdDest, rdsSkip},
    {"generator", 0, false, kwdDest, rdsSkip},
    {"fldinst", 0, false, kwdDest, rdsSkip},
    {"nesttableprops", 0, false, kwdDest, rdsSkip},
    {"nonesttables", 0, false, kwdDest, rdsSkip},
    {"listtable", 0, false, kwdDest, rdsSkip},
    {"listoverridetable", 0, false, kwdDest, rdsSkip},
    {"rsidtbl", 0, false, kwdDest, rdsSkip},
    {"themedata", 0, false, kwdDest, rdsSkip},
    {"colorschememapping", 0, false, kwdDest, rdsSkip},
    {"latentstyles", 0, false, kwdDest, rdsSkip},
    {"datastore", 0, false, kwdDest, rdsSkip},
    {"xmlnstbl", 0, false, kwdDest, rdsSkip},
    {"expandedcolortbl", 0, false, kwdDest, rdsSkip},
    {"{", 0, false, kwdChar, '{'},
    {"}", 0, false, kwdChar, '}'},
    {"\\", 0, false, kwdChar, '\\'},
    {"nosupersub", 0, false, kwdProp, ipropNoSuperSub},
    {"pard", 0, false, kwdProp, ipropParagraphDefaults},
    {"plain", 0, false, kwdProp, ipropPlain},
    {"sectd", 0, false, kwdProp, ipropSectionDefaults},
    {"line", 0, false, kwdChar, 10},
    {"~", 0, false, kwdChar, 0xA0},
    {"_", 0, false, kwdChar, 0x2011},
    {"-", 0, false, kwdChar, 0xAD},
    {"cell", 0, false, kwdChar, '\t'},
    {"row", 0, false, kwdChar, '\n'},
    {"nestcell", 0, false, kwdChar, '\t'},
    {"nestrow", 0, false, kwdChar, '\n'},
    {"endash", 0, false, kwdChar, 0x2013},
    {"emdash", 0, false, kwdChar, 0x2014},
    {"bullet", 0, false, kwdChar, 0x2022},
    {"lquote", 0, false, kwdChar, 0x2018},
    {"rquote", 0, false, kwdChar, 0x2019},
};

// Groups nested deeper are counted but not saved; control words longer than this match nothing.
constexpr size_t kMaximumGroupDepth = 1024;
constexpr size_t kMaximumKeywordLength = 32;

constexpr uint32_t kReplacement = 0xFFFD;

// The code page of a font character set (\fcharset); 0 for "the document's".
int _codePageOfCharset(int64_t charset) {
    switch (charset) {
    case 0:
    case 2:
        return 1252;
    case 77:
        return 10000;
    case 78:
        return 10001;
    case 89:
        return 10007;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

bool _isDoubleByte(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361 ||
           codePage == 10001;
}

std::string _codePageIconvName(int codePage) {
    switch (codePage) {
    case 1361:
        return "JOHAB";
    case 10000:
        return "MACINTOSH";
    case 10001:
        return "SHIFT_JIS";
    case 10007:
        return "MAC-CYRILLIC";
    case 10029:
        return "MAC-CENTRALEUROPE";
    case 65001:
        return "UTF-8";
    default:
        return "CP" + std::to_string(codePage);
    }
}

void _appendUTF8(std::string& text, uint32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        code = kReplacement;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

uint64_t _countCharacters(const std::string& utf8) {
    uint64_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The bytes decoded from the code page; every byte that does not decode becomes U+FFFD.
std::string _decode(const std::string& bytes, int codePage) {
    iconv_t converter = iconv_open("UTF-8", _codePageIconvName(codePage).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        converter = iconv_open("UTF-8", "CP1252");
    std::string result;
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[256];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof(buffer);
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<size_t>(out - buffer));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            _appendUTF8(result, kReplacement);
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(converter);
    return result;
}

} // namespace

RTFReader* RTFReader::alloc() {
    return new RTFReader();
}

RTFReader* RTFReader::init() {
    CLObject::init();
    return this;
}

void RTFReader::dealloc() {
    CLRelease(_rtf);
    CLRelease(_result);
    CLObject::dealloc();
}

RTFReader* RTFReader::retain() {
    return static_cast<RTFReader*>(CLObject::retain());
}

RTFReader* RTFReader::autorelease() {
    return static_cast<RTFReader*>(CLObject::autorelease());
}

RTFReader* RTFReader::initWithRTFData(CLData* data) {
    CL_INIT_PARAMETER_ASSERT(data, "rtf");
    init();
    setRtfData(data);
    return this;
}

void RTFReader::setRtfData(CLData* data) {
    if (data == _rtf)
        return;
    CLRelease(_rtf);
    CLRelease(_result);
    _rtf = data ? data->retain() : nullptr;
    _parsed = false;
    _text.clear();
    _runs.clear();
}

CLString* RTFReader::plainText() {
    CL_PARAMETER_ASSERT(_rtf, "_rtf");
    if (!_parsed && parse() != ecOK)
        return nullptr;
    return CLString::stringWithUTF8StringLength(_text.data(), _text.size());
}

CLAttributedString* RTFReader::text() {
    CL_PARAMETER_ASSERT(_rtf, "_rtf");
    if (!_parsed && parse() != ecOK)
        return nullptr;
    if (!_result)
        _result =
            _runs.empty() ? CLAttributedString::alloc()->initWithString(nullptr) : _attributedStringFromRawAttributes();
    return _result;
}

int RTFReader::parse() {
    _text.clear();
    _characters = 0;
    _runs.clear();
    _saved.clear();
    _state = State{};
    _state.font = -1;
    _state.unicodeSkip = 1;
    _depth = 0;
    _skipUnknown = false;
    _binaryCount = 0;
    _hexValue = _hexDigits = 0;
    _unicodePending = 0;
    _highSurrogate = 0;
    _pendingBytes.clear();
    _documentCodePage = 1252;
    _definingFont = -1;
    _fontCodePages.clear();
    int result = _RTFParse();
    _flushBytes();
    if (_highSurrogate)
        _putCodePoint(kReplacement);
    _parsed = result == ecOK;
    return result;
}

CLMutableAttributedString* RTFReader::_attributedStringFromRawAttributes() {
    CLMutableAttributedString* string = CLMutableAttributedString::alloc()->initWithString(
        CLString::stringWithUTF8StringLength(_text.data(), _text.size()));
    _optimizeRawAttributes();
    string->beginEditing();
    for (const RawRun& run : _runs)
        string->setAttributesRange(_attributesFromRaw(run.chp), CLRange{run.location, run.length});
    string->endEditing();
    return string;
}

void RTFReader::_optimizeRawAttributes() {
    std::vector<RawRun> merged;
    for (const RawRun& run : _runs) {
        if (!merged.empty() && merged.back().chp == run.chp)
            merged.back().length = run.location + run.length - merged.back().location;
        else
            merged.push_back(run);
    }
    _runs = std::move(merged);
}

CLMutableDictionary* RTFReader::_attributesFromRaw(const CharProps& chp) {
    CLMutableDictionary* attributes = CLMutableDictionary::dictionaryWithCapacity(3);
    CLFont* font = CLFont::alloc()->initWithNameSize("Verdana", 12)->autorelease();
    font->setTraits((chp.italic ? CLFont::kItalicTrait : 0) | (chp.bold ? CLFont::kBoldTrait : 0));
    attributes->setObjectForKey(font, CLFontAttributeName.clString());
    int superscript = chp.subscript ? -1 : (chp.superscript ? 1 : 0);
    attributes->setObjectForKey(CLNumber::numberWithInt(superscript), CLSuperscriptAttributeName.clString());
    attributes->setObjectForKey(CLNumber::numberWithInt(static_cast<int8_t>(chp.underline)),
                                CLUnderlineStyleAttributeName.clString());
    return attributes;
}

int RTFReader::_RTFParse() {
    const auto* bytes = static_cast<const uint8_t*>(_rtf->bytes());
    size_t length = _rtf->length();
    bool started = false;
    // Right after "{": a "*" there before a control word marks a destination as "\*" does.
    bool groupOpened = false;
    for (size_t position = 0; position < length;) {
        if (_depth < 0)
            return ecStackUnderflow;
        uint8_t c = bytes[position++];
        int ec = ecOK;
        const bool opened = groupOpened;
        groupOpened = false;
        if (_state.ris == risBin) {
            ec = _parseByte(c);
        } else if (c == '{') {
            started = true;
            groupOpened = true;
            ec = _pushRtfState();
        } else if (c == '*' && opened && _state.ris == risNorm && position < length && bytes[position] == '\\') {
            ec = _translateKeyword("*", 0, false);
        } else if (c == '}') {
            ec = _popRtfState();
            // What follows the document's closing brace is not part of it.
            if (ec == ecOK && started && _depth == 0)
                return ecOK;
        } else if (c == '\\') {
            --position;
            ec = _parseRtfKeyword(position);
        } else if (c == '\r' || c == '\n') {
            continue;
        } else if (_state.ris == risNorm) {
            ec = _parseByte(c);
        } else if (_state.ris == risHex) {
            if (!isxdigit(c))
                return ecInvalidHex;
            _hexValue = _hexValue * 16 + (isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
            if (++_hexDigits == 2) {
                _state.ris = risNorm;
                ec = _parseByte(static_cast<uint8_t>(_hexValue));
            }
        } else {
            return ecAssertion;
        }
        if (ec != ecOK)
            return ec;
    }
    if (_depth < 0)
        return ecStackUnderflow;
    if (_depth > 0)
        return ecUnmatchedBrace;
    return ecOK;
}

int RTFReader::_parseRtfKeyword(size_t& position) {
    const auto* bytes = static_cast<const uint8_t*>(_rtf->bytes());
    size_t length = _rtf->length();
    if (++position >= length)
        return ecEndOfFile;
    uint8_t c = bytes[position];
    if (!isalpha(c)) {
        ++position;
        return _translateKeyword(std::string(1, static_cast<char>(c)), 0, false);
    }
    std::string keyword;
    for (; position < length && isalpha(bytes[position]); ++position) {
        if (keyword.size() <= kMaximumKeywordLength)
            keyword += static_cast<char>(bytes[position]);
    }
    bool negative = false;
    if (position < length && bytes[position] == '-') {
        negative = true;
        if (++position >= length)
            return ecEndOfFile;
    }
    bool hasParameter = false;
    uint64_t digits = 0;
    while (position < length && isdigit(bytes[position])) {
        hasParameter = true;
        if (digits < 100000000000000000ULL)
            digits = digits * 10 + (bytes[position] - '0');
        ++position;
    }
    if (hasParameter)
        _lastParameter = digits;
    if (position < length && bytes[position] == ' ')
        ++position;
    int64_t parameter = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
    return _translateKeyword(keyword, parameter, hasParameter);
}

bool RTFReader::_encodingKeyword(const std::string& keyword, int64_t parameter, bool hasParameter) {
    if (keyword == "ansi") {
        _documentCodePage = 1252;
    } else if (keyword == "mac") {
        _documentCodePage = 10000;
    } else if (keyword == "pc") {
        _documentCodePage = 437;
    } else if (keyword == "pca") {
        _documentCodePage = 850;
    } else if (keyword == "ansicpg" && hasParameter) {
        _documentCodePage = static_cast<int>(parameter);
    } else if (keyword == "deff" && hasParameter) {
        _state.font = static_cast<int>(parameter);
    } else if (keyword == "f" && hasParameter) {
        if (_state.inFontTable)
            _definingFont = static_cast<int>(parameter);
        else
            _state.font = static_cast<int>(parameter);
    } else if (keyword == "fcharset" && hasParameter && _state.inFontTable && _definingFont >= 0) {
        if (int codePage = _codePageOfCharset(parameter))
            _fontCodePages[_definingFont] = codePage;
    } else if (keyword == "cpg" && hasParameter && _state.inFontTable && _definingFont >= 0) {
        _fontCodePages[_definingFont] = static_cast<int>(parameter);
    } else {
        return false;
    }
    return true;
}

int RTFReader::_translateKeyword(const std::string& keyword, int64_t parameter, bool hasParameter) {
    if (keyword != "'")
        _flushBytes();
    // A control word stands for one of the characters that follow \u in place of it.
    if (_unicodePending > 0 && keyword != "'" && keyword != "u") {
        --_unicodePending;
        return ecOK;
    }
    // \* marks a destination that a reader may ignore; this one shows none of it.
    if (_skipUnknown && keyword != "*") {
        _skipUnknown = false;
        _state.rds = rdsSkip;
        return ecOK;
    }
    if (_encodingKeyword(keyword, parameter, hasParameter))
        return ecOK;
    const Symbol* symbol = nullptr;
    for (const Symbol& row : rgsymRtf) {
        if (row.keyword[0] && keyword == row.keyword) {
            symbol = &row;
            break;
        }
    }
    if (!symbol)
        return ecOK;
    switch (symbol->kind) {
    case kwdChar:
        if (symbol->action == 2) {
            int ec = _parseChar(static_cast<uint32_t>(parameter < 0 ? parameter + 65536 : parameter));
            _unicodePending = _state.unicodeSkip;
            return ec;
        }
        return _parseChar(static_cast<uint32_t>(symbol->action));
    case kwdDest:
        if (keyword == "fonttbl") {
            _state.inFontTable = true;
            _definingFont = -1;
        }
        _state.rds = rdsSkip;
        return ecOK;
    case kwdProp:
        return _applyPropChange(symbol->action, symbol->useDefault || !hasParameter ? symbol->defaultValue : parameter);
    case kwdSpec:
        return _parseSpecialKeyword(symbol->action);
    }
    return ecBadTable;
}

int RTFReader::_applyPropChange(int property, int64_t value) {
    if (_state.rds == rdsSkip)
        return ecOK;
    auto byte = static_cast<uint8_t>(value);
    auto integer = static_cast<int32_t>(value);
    switch (property) {
    case ipropBold:
        _state.chp.bold = byte;
        break;
    case ipropItalic:
        _state.chp.italic = byte;
        break;
    case ipropUnderline:
        _state.chp.underline = byte;
        break;
    case ipropSub:
        _state.chp.subscript = byte;
        break;
    case ipropSuper:
        _state.chp.superscript = byte;
        break;
    case ipropPaperWidth:
        _state.dop.paperWidth = integer;
        break;
    case ipropPaperHeight:
        _state.dop.paperHeight = integer;
        break;
    case ipropLeftMargin:
        _state.dop.leftMargin = integer;
        break;
    case ipropRightMargin:
        _state.dop.rightMargin = integer;
        break;
    case ipropTopMargin:
        _state.dop.topMargin = integer;
        break;
    case ipropBottomMargin:
        _state.dop.bottomMargin = integer;
        break;
    case ipropFirstPage:
        _state.dop.firstPage = integer;
        break;
    case ipropPageNumberFormat:
        _state.sep.pageNumberFormat = byte;
        break;
    case ipropFacingPages:
        _state.dop.facingPages = byte;
        break;
    case ipropLandscape:
        _state.dop.landscape = byte;
        break;
    case ipropJustification:
        _state.pap.justification = byte;
        break;
    case ipropUnicodeSkip:
        _state.unicodeSkip = value < 0 ? 0 : static_cast<int>(value);
        break;
    case ipropParagraphDefaults:
    case ipropPlain:
    case ipropSectionDefaults:
    case ipropNoSuperSub:
        return _parseSpecialProperty(property);
    default:
        return ecBadTable;
    }
    return ecOK;
}

int RTFReader::_parseSpecialProperty(int property) {
    switch (property) {
    case ipropParagraphDefaults:
        _state.pap = ParaProps{};
        return ecOK;
    case ipropPlain:
        _state.chp = CharProps{};
        return ecOK;
    case ipropSectionDefaults:
        _state.sep = SectProps{};
        return ecOK;
    case ipropNoSuperSub:
        _state.chp.subscript = _state.chp.superscript = 0;
        return ecOK;
    default:
        return ecBadTable;
    }
}

int RTFReader::_parseSpecialKeyword(int action) {
    if (_state.rds == rdsSkip && action != ipfnBin)
        return ecOK;
    switch (action) {
    case ipfnBin:
        _state.ris = risBin;
        _binaryCount = static_cast<int64_t>(_lastParameter);
        return ecOK;
    case ipfnSkipDest:
        _skipUnknown = true;
        return ecOK;
    case ipfnHex:
        _state.ris = risHex;
        _hexValue = _hexDigits = 0;
        return ecOK;
    default:
        return ecBadTable;
    }
}

int RTFReader::_pushRtfState() {
    _flushBytes();
    _unicodePending = 0;
    if (static_cast<size_t>(_depth) < kMaximumGroupDepth)
        _saved.push_back(_state);
    _state.ris = risNorm;
    ++_depth;
    return ecOK;
}

int RTFReader::_popRtfState() {
    _flushBytes();
    _unicodePending = 0;
    if (_depth <= 0)
        return ecStackUnderflow;
    if (static_cast<size_t>(_depth) <= _saved.size()) {
        _state = _saved.back();
        _saved.pop_back();
    }
    --_depth;
    // A \' interrupted by a group takes two fresh digits.
    _hexValue = _hexDigits = 0;
    return ecOK;
}

bool RTFReader::_dropsCharacter() {
    if (_state.ris == risBin && --_binaryCount <= 0)
        _state.ris = risNorm;
    if (_state.rds == rdsSkip)
        return true;
    if (_unicodePending > 0) {
        --_unicodePending;
        return true;
    }
    return false;
}

int RTFReader::_parseByte(uint8_t byte) {
    if (_dropsCharacter())
        return ecOK;
    int codePage = _currentCodePage();
    if (byte < 0x80 && !_isDoubleByte(codePage)) {
        _flushBytes();
        _putCodePoint(byte);
        return ecOK;
    }
    if (!_pendingBytes.empty() && codePage != _pendingCodePage)
        _flushBytes();
    _pendingCodePage = codePage;
    _pendingBytes += static_cast<char>(byte);
    return ecOK;
}

int RTFReader::_parseChar(uint32_t code) {
    if (_dropsCharacter())
        return ecOK;
    _flushBytes();
    _putCodePoint(code);
    return ecOK;
}

void RTFReader::_flushBytes() {
    if (_pendingBytes.empty())
        return;
    std::string decoded = _decode(_pendingBytes, _pendingCodePage);
    _pendingBytes.clear();
    if (_highSurrogate) {
        _highSurrogate = 0;
        _putCodePoint(kReplacement);
    }
    _putUTF8(decoded, _countCharacters(decoded));
}

void RTFReader::_putCodePoint(uint32_t code) {
    if (code >= 0xD800 && code <= 0xDBFF) {
        if (_highSurrogate)
            _putCodePoint(kReplacement);
        _highSurrogate = code;
        return;
    }
    if (code >= 0xDC00 && code <= 0xDFFF && _highSurrogate) {
        code = 0x10000 + ((_highSurrogate - 0xD800) << 10) + (code - 0xDC00);
        _highSurrogate = 0;
    } else if (_highSurrogate) {
        _highSurrogate = 0;
        _putCodePoint(kReplacement);
    }
    std::string utf8;
    _appendUTF8(utf8, code);
    _putUTF8(utf8, 1);
}

void RTFReader::_putUTF8(const std::string& text, uint64_t characters) {
    if (characters == 0)
        return;
    _runs.push_back(RawRun{_characters, characters, _state.chp});
    _text += text;
    _characters += characters;
}

int RTFReader::_currentCodePage() {
    auto font = _fontCodePages.find(_state.font);
    return font != _fontCodePages.end() ? font->second : _documentCodePage;
}
